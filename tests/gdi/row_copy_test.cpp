// Same-format BitBlt row copies: every short width at every alignment of
// source and destination copies exactly the strip and nothing beside it,
// and copies within one surface that overlap themselves come out as if
// read whole before being written, whichever way they move.
#include "canvas.h"
#include "display/display.h"
#include "surface/row_copy.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <vector>

using gdi_test::Canvas;

namespace {

class RowCopyTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, RowCopyTest, testing::ValuesIn(gdi_test::kAllBits));

const w32::Surface& surface(const Canvas& c) { return *w32::gdi::bitmap_surface(c.bitmap()); }

// Distinct bytes everywhere, so a byte from the wrong place shows.
void fill_bytes(const Canvas& c, uint8_t seed)
{
    const w32::Surface& s = surface(c);
    for (int y = 0; y < s.height; ++y)
        for (ptrdiff_t i = 0; i < s.stride; ++i) s.pixels[y * s.stride + i] = uint8_t(seed + i * 7 + y * 131 + (i >> 8));
}

// Where a surface's bytes first differ from expect (expect.size(): nowhere).
size_t first_difference(const w32::Surface& s, const std::vector<uint8_t>& expect)
{
    if (std::memcmp(s.pixels, expect.data(), expect.size()) == 0) return expect.size();
    size_t i = 0;
    while (s.pixels[i] == expect[i]) ++i;
    return i;
}

std::vector<uint8_t> bytes_of(const Canvas& c)
{
    const w32::Surface& s = surface(c);
    return std::vector<uint8_t>(s.pixels, s.pixels + s.stride * s.height);
}

}  // namespace

// Widths 1 to 64 pixels, every destination and source offset within 32
// pixels: the strip lands exactly, and the bytes around it stay.
TEST_P(RowCopyTest, ShortWidthsAtEveryAlignment)
{
    const int bits = GetParam(), bytes = bits / 8;
    Canvas src(100, 3, bits), dst(100, 3, bits);
    fill_bytes(src, 11);
    fill_bytes(dst, 200);
    const std::vector<uint8_t> source = bytes_of(src), blank = bytes_of(dst);
    const w32::Surface& d = surface(dst);
    const w32::Surface& s = surface(src);
    std::vector<uint8_t> expect = blank;
    for (int width = 1; width <= 64; ++width)
        for (int dx = 0; dx < 32; ++dx)
            for (int sx = 0; sx < 32; ++sx) {
                BitBlt(dst.dc(), dx, 1, width, 2, src.dc(), sx, 0, SRCCOPY);
                for (int y = 1; y < 3; ++y)
                    std::memcpy(expect.data() + y * d.stride + dx * bytes, source.data() + (y - 1) * s.stride + sx * bytes,
                                size_t(width * bytes));
                const size_t wrong = first_difference(d, expect);
                ASSERT_EQ(wrong, expect.size()) << "width " << width << " from " << sx << " to " << dx << ": byte "
                                                << wrong % size_t(d.stride) << " of row " << wrong / size_t(d.stride);
                // Put the strip back as it was for the next case.
                for (int y = 1; y < 3; ++y) {
                    std::memcpy(d.pixels + y * d.stride + dx * bytes, blank.data() + y * d.stride + dx * bytes,
                                size_t(width * bytes));
                    std::memcpy(expect.data() + y * d.stride + dx * bytes, blank.data() + y * d.stride + dx * bytes,
                                size_t(width * bytes));
                }
            }
}

// Within one surface: every width up to 64 pixels (and some long rows),
// moved sideways, up, down and diagonally by small and large steps.
TEST_P(RowCopyTest, OverlappingCopiesWithinOneSurfaceBothWays)
{
    const int bits = GetParam(), bytes = bits / 8;
    struct Move {
        int dx, dy;
    };
    const Move moves[] = {{1, 0}, {-1, 0}, {2, 0}, {-3, 0}, {7, 0}, {-16, 0}, {33, 0}, {-40, 0}, {0, 1},
                          {0, -1}, {1, 1}, {-1, -1}, {5, -2}, {-6, 2}, {0, 3}, {31, -1}};
    Canvas c(300, 12, bits);
    const w32::Surface& s = surface(c);
    for (int width : {1, 2, 3, 4, 5, 7, 8, 9, 11, 15, 16, 17, 21, 31, 32, 33, 43, 47, 48, 63, 64, 100, 150, 200})
        for (const Move m : moves) {
            fill_bytes(c, uint8_t(width));
            const std::vector<uint8_t> before = bytes_of(c);
            const int sx = 45, sy = 4, h = 4;
            BitBlt(c.dc(), sx + m.dx, sy + m.dy, width, h, c.dc(), sx, sy, SRCCOPY);
            std::vector<uint8_t> expect = before;
            for (int y = sy + m.dy; y < sy + m.dy + h; ++y)
                std::memcpy(expect.data() + y * s.stride + (sx + m.dx) * bytes,
                            before.data() + (y - m.dy) * s.stride + sx * bytes, size_t(width * bytes));
            const size_t wrong = first_difference(s, expect);
            ASSERT_EQ(wrong, expect.size()) << "width " << width << " by " << m.dx << "," << m.dy << ": byte "
                                            << wrong % size_t(s.stride) << " of row " << wrong / size_t(s.stride);
        }
}

// The same on the screen, through a window DC, with the screen's stride.
TEST(RowCopyScreenTest, OverlappingCopiesOnTheScreen)
{
    setenv("W32_PRESENTER", "headless", 1);
    w32::Surface& screen = w32::display::screen();
    ASSERT_TRUE(screen.pixels);
    const int bytes = screen.bits / 8;
    HDC dc = w32::gdi::create_screen_dc(10, 20, RECT{10, 20, 400, 60});
    for (int width : {1, 3, 6, 13, 30, 31, 32, 33, 64, 65, 129, 300})
        for (int dx : {-9, -1, 1, 2, 17, 50})
            for (int dy : {-2, 0, 3}) {
                for (int y = 20; y < 60; ++y)
                    for (int i = 10 * bytes; i < 400 * bytes; ++i) screen.pixels[y * screen.stride + i] = uint8_t(i * 5 + y * 3);
                std::vector<uint8_t> before(screen.pixels, screen.pixels + screen.stride * 60);
                BitBlt(dc, 20 + dx, 10 + dy, width, 5, dc, 20, 10, SRCCOPY);
                std::vector<uint8_t> expect = before;
                for (int y = 30 + dy; y < 35 + dy; ++y)  // screen rows of the copy
                    std::memcpy(expect.data() + y * screen.stride + (30 + dx) * bytes,
                                before.data() + (y - dy) * screen.stride + 30 * bytes, size_t(width * bytes));
                const size_t wrong = first_difference(screen, expect);
                ASSERT_EQ(wrong, expect.size()) << "width " << width << " by " << dx << "," << dy << ": byte "
                                                << wrong % size_t(screen.stride) << " of row " << wrong / size_t(screen.stride);
            }
    DeleteDC(dc);
}

// The byte kernels themselves (with and without AVX2): each length up to
// 300 over a buffer that holds both ends, forwards and backwards, top down
// and bottom up.
TEST(RowCopyBytesTest, EveryLengthAndShiftAsMemmove)
{
    const ptrdiff_t shifts[] = {-65, -33, -32, -17, -16, -9, -8, -5, -4, -3, -2, -1, 1, 2,
                                3,   4,   5,   8,   9,   16, 17, 31, 32, 33, 64, 65, 500};
    std::vector<uint8_t> buffer(4096), expect;
    for (auto copy : {w32::copy_byte_rows, w32::copy_byte_rows_portable})
        for (size_t n = 1; n <= 300; ++n)
            for (ptrdiff_t shift : shifts)
                for (ptrdiff_t stride : {ptrdiff_t(700), ptrdiff_t(-700)}) {
                    for (size_t i = 0; i < buffer.size(); ++i) buffer[i] = uint8_t(i * 13 + n);
                    expect = buffer;
                    const int rows = 3;
                    for (int r = 0; r < rows; ++r)
                        std::memmove(expect.data() + 1500 + shift + r * stride, expect.data() + 1500 + r * stride, n);
                    uint8_t* src = buffer.data() + 1500;
                    copy(src + shift, stride, src, stride, n, rows);
                    ASSERT_EQ(buffer, expect) << "length " << n << " shift " << shift << " stride " << stride
                                              << (copy == w32::copy_byte_rows_portable ? " without AVX2" : "");
                }
}
