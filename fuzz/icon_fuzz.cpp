// Icon decoding over any bytes, read both as an icon image (a DIB) and as an
// icon group: an image it accepts has a sensible size and every pixel, and a
// group's choice is one of the images the group names.
// Seeds: fuzz/seeds/icon
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <memory>

#include "user32/icons.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that reading one byte past the data is caught.
    std::unique_ptr<unsigned char[]> copy(new unsigned char[size]);
    if (size)
        memcpy(copy.get(), data, size);
    w32::user::IconImage image;
    if (w32::user::decode_icon_dib(copy.get(), size, image)) {
        if (image.width < 1 || image.width > 256 || image.height < 1 || image.height > 256 ||
            image.pixels.size() != size_t(image.width) * size_t(image.height))
            __builtin_trap();
    }
    for (int wanted : {16, 32, 48}) {
        unsigned id = w32::user::choose_group_icon(copy.get(), size, wanted);
        if (id == 0)
            continue;
        // The group is GRPICONDIR: 6 bytes, then 14-byte entries ending in the image's id.
        size_t count = size >= 6 ? size_t(copy[4] | copy[5] << 8) : 0;
        bool named = false;
        for (size_t i = 0; i < count && 6 + (i + 1) * 14 <= size && !named; ++i)
            named = unsigned(copy[6 + i * 14 + 12] | copy[6 + i * 14 + 13] << 8) == id;
        if (!named)
            __builtin_trap();
    }
    return 0;
}
