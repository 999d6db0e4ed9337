// Colours per format: what SetPixel stores and GetPixel reads back, palette
// indices through the selected palette, and realisation at 8 bits.
#include "canvas.h"
#include "gdi32/palette.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <vector>

using gdi_test::Canvas;

namespace {

struct RoundTrip {
    int bits;
    COLORREF set, read;
};

// 16 bits keeps 5-6-5 and widens each field by its top bits; 8 bits takes
// the nearest of the 20 static colours.
const RoundTrip kRoundTrips[] = {
    {32, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
    {24, RGB(0x12, 0x34, 0x56), RGB(0x12, 0x34, 0x56)},
    {16, RGB(0x12, 0x34, 0x56), RGB(0x10, 0x34, 0x52)},
    {16, RGB(255, 255, 255), RGB(255, 255, 255)},
    {16, RGB(7, 3, 7), RGB(0, 0, 0)},
    {16, RGB(8, 4, 8), RGB(8, 4, 8)},
    {8, RGB(250, 10, 10), RGB(255, 0, 0)},
    {8, RGB(100, 100, 100), RGB(128, 128, 128)},
    {8, RGB(0, 0, 0), RGB(0, 0, 0)},
    {8, RGB(192, 220, 192), RGB(192, 220, 192)},
};

// The runner's palette: a colour cube, all entries PC_RESERVED.
HPALETTE cube_palette()
{
    std::vector<unsigned char> record(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    auto* lp = reinterpret_cast<LOGPALETTE*>(record.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = 256;
    for (int n = 0; n < 256; ++n)
        lp->palPalEntry[n] = PALETTEENTRY{BYTE(36 * (n / 32)), BYTE(36 * ((n / 4) % 8)), BYTE(85 * (n % 4)), PC_RESERVED};
    lp->palPalEntry[3] = PALETTEENTRY{0, 128, 128, PC_RESERVED};
    return CreatePalette(lp);
}

}  // namespace

TEST(ColourTest, RoundTripPerFormat)
{
    for (const RoundTrip& k : kRoundTrips) {
        Canvas c(3, 3, k.bits);
        EXPECT_EQ(SetPixel(c.dc(), 1, 1, k.set), k.read) << k.bits << " bits, " << std::hex << k.set;
        EXPECT_EQ(GetPixel(c.dc(), 1, 1), k.read) << k.bits << " bits, " << std::hex << k.set;
    }
}

TEST(ColourTest, OutsideTheSurfaceIsInvalid)
{
    for (int bits : gdi_test::kAllBits) {
        Canvas c(4, 3, bits);
        for (POINT p : {POINT{-1, 0}, POINT{4, 0}, POINT{0, 3}, POINT{0, -1}, POINT{100000, 5}}) {
            EXPECT_EQ(GetPixel(c.dc(), p.x, p.y), CLR_INVALID) << bits;
            EXPECT_EQ(SetPixel(c.dc(), p.x, p.y, RGB(1, 2, 3)), CLR_INVALID) << bits;
        }
        EXPECT_EQ(GetPixel(c.dc(), 3, 2), RGB(0, 0, 0));
    }
    HDC bare = CreateCompatibleDC(nullptr);  // only the empty default bitmap
    EXPECT_EQ(GetPixel(bare, 0, 0), CLR_INVALID);
    DeleteDC(bare);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST(ColourTest, PaletteIndexIsTheEntrysColourOnDirectFormats)
{
    HPALETTE palette = cube_palette();
    for (int bits : {16, 24, 32}) {
        Canvas c(2, 1, bits);
        HPALETTE old = SelectPalette(c.dc(), palette, FALSE);
        RealizePalette(c.dc());
        SetPixel(c.dc(), 0, 0, PALETTEINDEX(3));
        EXPECT_EQ(GetPixel(c.dc(), 0, 0), bits == 16 ? RGB(0, 130, 132) : RGB(0, 128, 128)) << bits;
        // One past the end reads as entry 0.
        SetPixel(c.dc(), 1, 0, RGB(255, 255, 255));
        SetPixel(c.dc(), 1, 0, PALETTEINDEX(256));
        EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(0, 0, 0)) << bits;
        SelectPalette(c.dc(), old, FALSE);
    }
    EXPECT_TRUE(DeleteObject(palette));
}

// A palette selected and realised after many pixels of the old one: the
// next palette index is the new palette's entry at every depth, the short
// path of SetPixel included.
TEST(ColourTest, PaletteIndexFollowsAPaletteSelectedLater)
{
    HPALETTE palette = cube_palette();
    for (int bits : {8, 16, 24, 32}) {
        Canvas c(40, 40, bits);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) SetPixel(c.dc(), x, y, PALETTEINDEX(3));
        const COLORREF before = GetPixel(c.dc(), 7, 7);
        HPALETTE old = SelectPalette(c.dc(), palette, FALSE);
        RealizePalette(c.dc());
        const COLORREF shown = SetPixel(c.dc(), 7, 7, PALETTEINDEX(3));
        EXPECT_EQ(GetPixel(c.dc(), 7, 7), shown) << bits;
        EXPECT_NE(shown, before) << bits << " bits: still the old palette's entry";
        EXPECT_EQ(GetGValue(shown) > 120 && GetBValue(shown) > 120 && GetRValue(shown) < 8, true)
            << bits << " bits: " << std::hex << shown;
        SelectPalette(c.dc(), old, FALSE);
        RealizePalette(c.dc());
        EXPECT_EQ(SetPixel(c.dc(), 8, 8, PALETTEINDEX(3)), before) << bits << " bits: back to the old palette";
    }
    EXPECT_TRUE(DeleteObject(palette));
}

TEST(ColourTest, ReservedEntriesTakeFreeSlotsAtEightBits)
{
    w32::gdi::reset_system_palette();
    HPALETTE palette = cube_palette();
    Canvas c(3, 1, 8);
    HPALETTE old = SelectPalette(c.dc(), palette, FALSE);
    const uint32_t generation = w32::system_palette_generation();
    // 236 slots lie between the static colours; the last 20 entries share.
    EXPECT_EQ(RealizePalette(c.dc()), 236u);
    EXPECT_NE(w32::system_palette_generation(), generation);
    const PALETTEENTRY* sys = w32::system_palette();
    EXPECT_EQ(sys[13].peGreen, 128);  // entry 3 in slot 10 + 3
    EXPECT_EQ(sys[13].peBlue, 128);
    EXPECT_EQ(sys[0].peRed, 0);
    EXPECT_EQ(sys[255].peRed, 255);   // static colours stay
    EXPECT_EQ(sys[249].peRed, 255);

    SetPixel(c.dc(), 0, 0, PALETTEINDEX(3));
    SetPixel(c.dc(), 1, 0, PALETTEINDEX(200));
    SetPixel(c.dc(), 2, 0, PALETTEINDEX(255));  // (252, 252, 255): the nearest shared colour, white
    EXPECT_EQ(GetPixel(c.dc(), 0, 0), RGB(0, 128, 128));
    EXPECT_EQ(GetPixel(c.dc(), 1, 0), RGB(216, 72, 0));
    EXPECT_EQ(GetPixel(c.dc(), 2, 0), RGB(255, 255, 255));
    uint8_t rgb[9];
    // Realising the same palette again changes nothing.
    const uint32_t again = w32::system_palette_generation();
    RealizePalette(c.dc());
    EXPECT_EQ(w32::system_palette_generation(), again);
    // The screen conversion goes through the same slots.
    auto surface = w32::create_surface(3, 1, 8);
    surface->pixels[0] = 13;
    surface->pixels[1] = 249;
    surface->pixels[2] = 0;
    w32::surface_to_rgb24(*surface, 0, 0, 3, rgb);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 9), (std::vector<int>{0, 128, 128, 255, 0, 0, 0, 0, 0}));
    SelectPalette(c.dc(), old, FALSE);
    DeleteObject(palette);
    w32::gdi::reset_system_palette();
}

TEST(ColourTest, PlainRgbOnEightBitsIgnoresThePalette)
{
    w32::gdi::reset_system_palette();
    HPALETTE palette = cube_palette();
    Canvas c(1, 1, 8);
    HPALETTE old = SelectPalette(c.dc(), palette, FALSE);
    RealizePalette(c.dc());
    // (216, 36, 0) is in the palette, but a plain colour uses the static ones.
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, RGB(216, 36, 0)), RGB(255, 0, 0));
    EXPECT_EQ(SetPixel(c.dc(), 0, 0, PALETTERGB(216, 40, 0)), RGB(216, 36, 0));
    SelectPalette(c.dc(), old, FALSE);
    DeleteObject(palette);
    w32::gdi::reset_system_palette();
}

TEST(SurfaceTest, RowsAndConversionPerFormat)
{
    struct Case { int bits; ptrdiff_t stride; std::vector<uint8_t> bytes; };
    const Case cases[] = {
        {16, 8, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00}},  // red, green, blue
        {24, 12, {0, 0, 255, 0, 255, 0, 255, 0, 0}},
        {32, 12, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}},
        {8, 4, {249, 250, 252}},
    };
    for (const Case& k : cases) {
        auto s = w32::create_surface(3, 2, k.bits);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->stride, k.stride) << k.bits;
        EXPECT_EQ(s->bits, k.bits);
        EXPECT_EQ(s->pixels[s->stride], 0);  // zero-filled
        std::copy(k.bytes.begin(), k.bytes.end(), s->pixels);
        uint8_t rgb[9];
        w32::surface_to_rgb24(*s, 0, 0, 3, rgb);
        EXPECT_EQ(std::vector<int>(rgb, rgb + 9), (std::vector<int>{255, 0, 0, 0, 255, 0, 0, 0, 255})) << k.bits;
    }
    EXPECT_FALSE(w32::create_surface(0, 5, 32));
    EXPECT_FALSE(w32::create_surface(5, 5, 15));
}

// Rows of a multiple of 256 bytes get one cache line more, so that a
// column's pixels spread over the cache; others keep their 4-byte rounding.
TEST(SurfaceTest, RowsThatWouldShareCacheSetsAreOneLineLonger)
{
    struct Case { int width, bits; ptrdiff_t stride; };
    const Case cases[] = {
        {1024, 32, 4160}, {1024, 16, 2112}, {1024, 8, 1088}, {1024, 24, 3136}, {640, 32, 2624},
        {640, 16, 1344},  {640, 8, 640},    {800, 32, 3200}, {800, 16, 1600},  {228, 32, 912},
        {64, 32, 320},    {63, 32, 252},    {33, 16, 68},    {1280, 32, 5184}, {2048, 32, 8256},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(w32::row_stride(k.width, k.bits), k.stride) << k.width << " x " << k.bits;
        auto s = w32::create_surface(k.width, 2, k.bits);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->stride, k.stride) << k.width << " x " << k.bits;
    }
}
