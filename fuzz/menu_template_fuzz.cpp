// The menu template reader over any bytes: a menu it builds holds no more
// items than the bytes can describe, its popups are menus themselves, and it
// is destroyed whole.
// Seeds: fuzz/seeds/menu
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>
#include <vector>

#include <windows.h>

#include "user32/menus.h"

namespace {

// Items in the menu and its popups; traps on a popup that is not a menu.
size_t CountItems(HMENU menu, int depth, std::vector<HMENU>& all)
{
    const std::vector<w32::user::MenuItem>* items = w32::user::menu_items(menu);
    if (!items || depth > 17)
        __builtin_trap();
    all.push_back(menu);
    size_t count = items->size();
    for (const w32::user::MenuItem& item : *items) {
        if (item.text.find('\0') != std::string::npos)
            __builtin_trap();
        w32::user::access_key(item.text);
        if ((item.flags & MF_POPUP) != 0) {
            if (!item.popup)
                __builtin_trap();
            count += CountItems(item.popup, depth + 1, all);
        } else if (item.popup) {
            __builtin_trap();
        }
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that reading one byte past the template is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size)
        memcpy(copy.get(), data, size);
    HMENU menu = w32::user::load_menu_template(copy.get(), size);
    if (!menu)
        return 0;
    std::vector<HMENU> all;
    // The header takes 4 bytes and every item at least 4 (flags, an empty text).
    if (size < 4 || CountItems(menu, 0, all) > (size - 4) / 4)
        __builtin_trap();
    if (!DestroyMenu(menu))
        __builtin_trap();
    for (HMENU gone : all)
        if (IsMenu(gone))
            __builtin_trap();
    return 0;
}
