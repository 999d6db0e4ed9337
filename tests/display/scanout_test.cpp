// The scan-out's pixel work: framebuffer formats into X image layouts, the
// nearest-pixel scaling, and the keys, without an X server.
#include <gtest/gtest.h>
#include "display/scanout.h"
#include "display/x11_keys.h"
#include "surface/surface.h"

#include <X11/keysym.h>

#include <cstring>
#include <vector>

using w32::display::Box;
using w32::display::PixelLayout;
using w32::display::Scanout;

namespace {

PixelLayout Layout(unsigned long r, unsigned long g, unsigned long b, int bytes, uint32_t opaque = 0)
{
    PixelLayout l;
    EXPECT_TRUE(l.set_masks(r, g, b));
    l.bytes = bytes;
    l.opaque = opaque;
    return l;
}

TEST(PixelLayout, DescribesContiguousMasksOnly)
{
    PixelLayout l;
    ASSERT_TRUE(l.set_masks(0xF800, 0x07E0, 0x001F));
    EXPECT_EQ(l.shift[0], 11);
    EXPECT_EQ(l.width[0], 5);
    EXPECT_EQ(l.shift[1], 5);
    EXPECT_EQ(l.width[1], 6);
    EXPECT_EQ(l.width[2], 5);
    EXPECT_FALSE(l.set_masks(0xF0F000, 0xFF00, 0xFF));
    EXPECT_FALSE(l.set_masks(0, 0xFF00, 0xFF));
    EXPECT_FALSE(l.set_masks(0x3FF00000, 0xFFC00, 0x3FF));  // 10 bits a channel
}

void Put(w32::Surface& s, int x, int y, uint32_t v)
{
    uint8_t* p = s.pixels + s.stride * y + x * (s.bits / 8);
    for (int i = 0; i < s.bits / 8; ++i) p[i] = uint8_t(v >> (8 * i));
}

struct ConvertCase {
    const char* name;
    int bits;
    uint32_t source[3];
    PixelLayout layout;
    uint32_t shown[3];
};

TEST(Scanout, ConvertsEachFormatIntoEachLayout)
{
    const PixelLayout rgb888 = Layout(0xFF0000, 0xFF00, 0xFF, 4);
    const PixelLayout argb = Layout(0xFF0000, 0xFF00, 0xFF, 4, 0xFF000000);
    const PixelLayout rgb565 = Layout(0xF800, 0x07E0, 0x001F, 2);
    const PixelLayout bgr888 = Layout(0xFF, 0xFF00, 0xFF0000, 4);
    const ConvertCase cases[] = {
        {"32 to 24-bit X", 32, {0xFF0000, 0x123456, 0x0000FF}, rgb888, {0xFF0000, 0x123456, 0x0000FF}},
        {"32 to 32-bit X (opaque)", 32, {0xFF0000, 0x123456, 0}, argb, {0xFFFF0000, 0xFF123456, 0xFF000000}},
        {"32 to BGR X", 32, {0xFF0000, 0x123456, 0x0000FF}, bgr888, {0x0000FF, 0x563412, 0xFF0000}},
        {"32 to 16-bit X", 32, {0xFF0000, 0x123456, 0x0000FF}, rgb565, {0xF800, 0x11AA, 0x001F}},
        {"24 to 24-bit X", 24, {0xFF0000, 0x123456, 0x0000FF}, rgb888, {0xFF0000, 0x123456, 0x0000FF}},
        {"24 to 16-bit X", 24, {0xFF0000, 0x123456, 0x0000FF}, rgb565, {0xF800, 0x11AA, 0x001F}},
        {"16 to 24-bit X", 16, {0xF800, 0x8410, 0x001F}, rgb888, {0xFF0000, 0x848284, 0x0000FF}},
        {"16 to 16-bit X", 16, {0xF800, 0x8410, 0x001F}, rgb565, {0xF800, 0x8410, 0x001F}},
        {"8 to 24-bit X", 8, {249, 1, 9}, rgb888, {0xFF0000, 0x800000, 0xA6CAF0}},
        {"8 to 16-bit X", 8, {249, 1, 9}, rgb565, {0xF800, 0x8000, 0xA65E}},
    };
    for (const ConvertCase& c : cases) {
        auto s = w32::create_surface(3, 2, c.bits);
        ASSERT_TRUE(s);
        for (int x = 0; x < 3; ++x) Put(*s, x, 1, c.source[x]);
        Scanout out(*s, 3, 2, c.layout);
        out.follow_palette();
        uint8_t image[2][16];
        std::memset(image, 0xEE, sizeof image);
        const Box o = out.convert(Box{0, 1, 3, 2}, &image[0][0], 16);
        EXPECT_EQ(o.top, 1) << c.name;
        EXPECT_EQ(o.right, 3) << c.name;
        for (int x = 0; x < 3; ++x) {
            uint32_t got = 0;
            std::memcpy(&got, &image[1][x * c.layout.bytes], size_t(c.layout.bytes));
            EXPECT_EQ(got, c.shown[x]) << c.name << " pixel " << x;
        }
        EXPECT_EQ(image[0][0], 0xEE) << c.name << ": a row outside the box was written";
    }
}

// Rows a cache line longer than their pixels: every row of the image is
// its own row of the screen, in every format, into 4- and 2-byte X pixels.
// Long rows are written in whole aligned blocks: a box starting and ending
// off those blocks is written exactly, nothing beside it.
TEST(Scanout, ReadsRowsByTheSurfacesStride)
{
    constexpr int kWidth = 1024, kHeight = 3;
    struct Shown {
        PixelLayout layout;
        uint32_t white;
    };
    const Shown layouts[] = {{Layout(0xFF0000, 0xFF00, 0xFF, 4), 0xFFFFFF}, {Layout(0xF800, 0x07E0, 0x001F, 2), 0xFFFF}};
    const Box boxes[] = {{0, 0, kWidth, kHeight}, {3, 0, kWidth - 5, kHeight}, {101, 1, 397, 3}};
    for (const int bits : {8, 16, 24, 32}) {
        auto s = w32::create_surface(kWidth, kHeight, bits);
        ASSERT_TRUE(s);
        ASSERT_GT(s->stride, ptrdiff_t(kWidth) * (bits / 8)) << bits;
        // Black everywhere but two white pixels a row, at different places in each.
        const uint32_t white = bits == 8 ? 255 : bits == 16 ? 0xFFFF : 0xFFFFFF;
        auto lit = [](int x, int y) { return x == 100 + 300 * y || x == 396 - 150 * y; };
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (lit(x, y)) Put(*s, x, y, white);
        for (const Shown& shown : layouts) {
            const int bytes = shown.layout.bytes;
            Scanout out(*s, kWidth, kHeight, shown.layout);
            out.follow_palette();
            for (const Box& b : boxes) {
                std::vector<uint8_t> image(size_t(kWidth) * kHeight * size_t(bytes), 0xEE);
                const Box o = out.convert(b, image.data(), kWidth * bytes);
                EXPECT_EQ(o.left, b.left);
                EXPECT_EQ(o.right, b.right);
                EXPECT_EQ(o.bottom, b.bottom);
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t got = 0;
                        std::memcpy(&got, &image[(size_t(y) * kWidth + size_t(x)) * size_t(bytes)], size_t(bytes));
                        const bool inside = x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                        const uint32_t want = !inside ? (bytes == 4 ? 0xEEEEEEEEu : 0xEEEEu) : lit(x, y) ? shown.white : 0u;
                        ASSERT_EQ(got, want) << bits << " bits into " << bytes << "-byte pixels, box from " << b.left
                                             << "," << b.top << ", at " << x << "," << y;
                    }
            }
        }
    }
}

TEST(Scanout, FollowsThePaletteOnlyWhenItChanges)
{
    auto s8 = w32::create_surface(2, 2, 8);
    Scanout out(*s8, 2, 2, Layout(0xFF0000, 0xFF00, 0xFF, 4));
    EXPECT_TRUE(out.follow_palette()) << "the first look takes the palette";
    EXPECT_FALSE(out.follow_palette());
    auto s32 = w32::create_surface(2, 2, 32);
    EXPECT_FALSE(Scanout(*s32, 2, 2, Layout(0xFF0000, 0xFF00, 0xFF, 4)).follow_palette());
}

// 8 x 4 shown in 4 x 2: each output pixel shows the source pixel under its
// centre, and a change shows where some output pixel samples it.
TEST(Scanout, ScalesDownByNearestPixel)
{
    auto s = w32::create_surface(8, 4, 32);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) Put(*s, x, y, uint32_t(16 * y + x));
    Scanout out(*s, 4, 2, Layout(0xFF0000, 0xFF00, 0xFF, 4));
    uint32_t image[2][4];
    std::memset(image, 0, sizeof image);
    Box o = out.convert(Box{0, 0, 8, 4}, reinterpret_cast<uint8_t*>(image), sizeof image[0]);
    EXPECT_EQ(o.right, 4);
    EXPECT_EQ(o.bottom, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(image[y][x], uint32_t(16 * (2 * y + 1) + 2 * x + 1)) << x << "," << y;

    o = out.convert(Box{2, 0, 3, 4}, reinterpret_cast<uint8_t*>(image), sizeof image[0]);
    EXPECT_TRUE(o.empty()) << "column 2 is under no output pixel's centre";
    o = out.convert(Box{3, 1, 6, 2}, reinterpret_cast<uint8_t*>(image), sizeof image[0]);
    EXPECT_EQ(o.left, 1);
    EXPECT_EQ(o.top, 0);
    EXPECT_EQ(o.right, 3);
    EXPECT_EQ(o.bottom, 1);

    int sx, sy;
    out.to_screen(2, 1, sx, sy);
    EXPECT_EQ(sx, 5);
    EXPECT_EQ(sy, 3);
    out.to_screen(-7, 99, sx, sy);  // a grabbed pointer off the window
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 3);
}

TEST(Keys, KeysymsAndVirtualKeys)
{
    const struct {
        unsigned long sym;
        int vk;
    } cases[] = {
        {XK_Escape, 0x1B}, {XK_q, 'Q'},      {XK_Q, 'Q'},         {XK_7, '7'},         {XK_KP_5, 0x65},
        {XK_F1, 0x70},     {XK_F10, 0x79},   {XK_Shift_R, 0x10},  {XK_Control_L, 0x11}, {XK_Alt_R, 0x12},
        {XK_Return, 0x0D}, {XK_KP_Enter, 0x0D}, {XK_space, 0x20}, {XK_Left, 0x25},     {XK_Delete, 0x2E},
        {XK_Multi_key, 0}, {XK_dead_acute, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(w32::display::vk_of_keysym(c.sym), c.vk) << std::hex << c.sym;
    for (int vk = 1; vk < 256; ++vk)
        for (unsigned long sym : w32::display::keysyms_of_vk(vk))
            EXPECT_EQ(w32::display::vk_of_keysym(sym), vk) << "vk " << vk;
    EXPECT_EQ(w32::display::keysyms_of_vk(0x10).size(), 2u) << "either Shift key";
}

}  // namespace
