// Icons and cursors: the program's from its resources, the stock ones drawn
// by the layer. An icon is kept as 32-bit pixels with a transparency mask.
#pragma once
#include <windows.h>

#include <cstdint>
#include <vector>

namespace w32::user {

struct IconImage {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom; alpha 0: transparent
};

// The image behind an icon or cursor handle, or nullptr.
const IconImage* icon_image(HICON icon);

// Decodes an icon image as resources keep it: a DIB (BITMAPINFOHEADER with
// the height doubled, colours, then the XOR rows and the AND mask rows).
// False when the data is not one we can read.
bool decode_icon_dib(const unsigned char* data, size_t size, IconImage& image);

// The RT_ICON ordinal that an icon group (GRPICONDIR) offers for a size:
// an entry of that size with the most colours, else the nearest size.
// 0 when the group is malformed or empty.
unsigned choose_group_icon(const unsigned char* group, size_t size, int wanted);

// Draws an icon at its own size, or scaled to size x size.
void draw_icon(HDC dc, int x, int y, HICON icon);
void draw_icon_scaled(HDC dc, int x, int y, HICON icon, int size);

}  // namespace w32::user
