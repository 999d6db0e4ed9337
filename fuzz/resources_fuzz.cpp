// The reader of compiled resources over any bytes: every entry it accepts
// lies inside the blob, a registered blob finds each of its entries by type
// and name, and the images and menus found decode without reading past their
// own data.
// Seeds: fuzz/seeds/resources
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include <windows.h>

#include "user32/icons.h"
#include "user32/menus.h"
#include "user32/resources.h"

namespace {

// The lookup's argument for an id: an ordinal as MAKEINTRESOURCE gives it, or the text.
const char* Wanted(const w32::ResourceId& id)
{
    return id.is_ordinal ? MAKEINTRESOURCEA(id.ordinal) : id.text.c_str();
}

bool SameId(const w32::ResourceId& a, const w32::ResourceId& b)
{
    return a.is_ordinal == b.is_ordinal && a.ordinal == b.ordinal && a.text == b.text;
}

// A lookup cannot name ordinal 0 (a null pointer), and "#12" names the ordinal 12.
bool Findable(const w32::ResourceId& id)
{
    return id.is_ordinal ? id.ordinal != 0 : id.text.empty() || id.text[0] != '#';
}

// An exact-size copy, so that reading one byte past the data is caught.
std::unique_ptr<unsigned char[]> Copy(const void* data, size_t size)
{
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size)
        memcpy(copy.get(), data, size);
    return copy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<unsigned char[]> blob = Copy(data, size);
    const unsigned char* end = blob.get() + size;
    std::vector<w32::ResourceEntry> entries;
    if (!w32::parse_resources(blob.get(), size, entries)) {
        if (!entries.empty())
            __builtin_trap();
        return 0;
    }
    for (const w32::ResourceEntry& e : entries) {
        if (e.data < blob.get() + 64 || e.data > end || e.size > size_t(end - e.data))
            __builtin_trap();
        for (const w32::ResourceId* id : {&e.type, &e.name})
            for (char c : id->text)
                if (c == 0 || (c >= 'a' && c <= 'z'))
                    __builtin_trap();
    }

    w32::ResourceRegistration registration(blob.get(), size);
    if (!registration.valid())
        __builtin_trap();
    const size_t looked_up = entries.size() < 128 ? entries.size() : 128;
    for (size_t i = 0; i < looked_up; ++i) {
        const w32::ResourceEntry& e = entries[i];
        if (!Findable(e.type) || !Findable(e.name))
            continue;
        // The first entry of that type and name answers, from this blob.
        size_t first = 0;
        while (!SameId(entries[first].type, e.type) || !SameId(entries[first].name, e.name))
            ++first;
        size_t found_size = 1;
        const void* found = w32::find_resource(Wanted(e.type), Wanted(e.name), &found_size);
        if (found != entries[first].data || found_size != entries[first].size)
            __builtin_trap();
        const void* beside = w32::find_resource_beside(found, Wanted(e.type), Wanted(e.name), &found_size);
        if (beside != found || found_size != entries[first].size)
            __builtin_trap();
    }

    // What the layer reads out of resources, each from its own exact copy.
    for (size_t i = 0; i < looked_up; ++i) {
        const w32::ResourceEntry& e = entries[i];
        if (!e.type.is_ordinal)
            continue;
        if (e.type.ordinal == 4) {  // RT_MENU
            auto copy = Copy(e.data, e.size);
            if (HMENU menu = w32::user::load_menu_template(copy.get(), e.size))
                DestroyMenu(menu);
        } else if (e.type.ordinal == 3) {  // RT_ICON
            auto copy = Copy(e.data, e.size);
            w32::user::IconImage image;
            w32::user::decode_icon_dib(copy.get(), e.size, image);
        } else if (e.type.ordinal == 14) {  // RT_GROUP_ICON, and the image it chooses
            auto copy = Copy(e.data, e.size);
            unsigned id = w32::user::choose_group_icon(copy.get(), e.size, 32);
            size_t image_size = 0;
            const void* image_data =
                id ? w32::find_resource_beside(e.data, MAKEINTRESOURCEA(3), MAKEINTRESOURCEA(id), &image_size)
                   : nullptr;
            if (image_data) {
                auto image_copy = Copy(image_data, image_size);
                w32::user::IconImage image;
                w32::user::decode_icon_dib(image_copy.get(), image_size, image);
            }
        }
    }
    return 0;
}
