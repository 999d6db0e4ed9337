// BitBlt SRCCOPY: copies between DCs, overlapping copies on one surface in
// both directions, and clipping to both the source and the destination.
#include "canvas.h"
#include <gtest/gtest.h>
#include <vector>

using gdi_test::Canvas;

// The parameter is the depth in bits of the surface under test; each TEST_P runs once per value.
class BlitTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, BlitTest, testing::ValuesIn(gdi_test::kAllBits));

namespace {

// A colour per pixel that every format keeps exactly (static colours).
COLORREF pattern(int x, int y)
{
    static const COLORREF colours[] = {RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255),
                                       RGB(255, 255, 0), RGB(0, 255, 255), RGB(255, 0, 255), RGB(255, 255, 255)};
    // The product makes the step along a row 3 + y, so it changes from one row to the next. At (3,
    // 2) the index is (9 + 10 + 6) % 8 = 1, red.
    return colours[(x * 3 + y * 5 + x * y) % 8];
}

void paint(Canvas& c)
{
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) SetPixel(c.dc(), x, y, pattern(x, y));
}

// Row by row, so pixel (x, y) is at y * width + x, the index the tests use.
std::vector<COLORREF> read(const Canvas& c)
{
    std::vector<COLORREF> out;
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x) out.push_back(GetPixel(c.dc(), x, y));
    return out;
}

}  // namespace

TEST_P(BlitTest, OverlappingCopiesOnOneSurfaceInEveryDirection)
{
    struct Case { int dx, dy; };
    // Each shift is smaller than the 9 by 6 block, so source and target overlap, and each target
    // stays within the canvas, so clipping plays no part.
    for (const Case k : {Case{3, 2}, Case{-3, -2}, Case{4, 0}, Case{-4, 0}, Case{0, 3}, Case{0, -3}, Case{2, -1}, Case{-2, 1}}) {
        Canvas c(20, 14, GetParam());
        paint(c);
        // Taken before the copy, since the copy overwrites part of its own source.
        const std::vector<COLORREF> before = read(c);
        BitBlt(c.dc(), 5 + k.dx, 4 + k.dy, 9, 6, c.dc(), 5, 4, SRCCOPY);
        const std::vector<COLORREF> after = read(c);
        for (int y = 0; y < 14; ++y)
            for (int x = 0; x < 20; ++x) {
                const int sx = x - k.dx, sy = y - k.dy;
                const bool inside = x >= 5 + k.dx && x < 14 + k.dx && y >= 4 + k.dy && y < 10 + k.dy;
                // For the shift (3, 2), pixel (8, 6) must hold what (5, 4) held. The shifted index
                // is used just inside the target; elsewhere it could be negative.
                ASSERT_EQ(after[size_t(y * 20 + x)], inside ? before[size_t(sy * 20 + sx)] : before[size_t(y * 20 + x)])
                    << k.dx << "," << k.dy << " at " << x << "," << y;
            }
    }
}

TEST_P(BlitTest, ClippedToSourceAndDestination)
{
    Canvas src(6, 5, GetParam()), dst(10, 8, GetParam());
    paint(src);
    dst.clear(RGB(0, 0, 255));
    // The source runs out after 4 columns and 3 rows, the destination at its edge.
    BitBlt(dst.dc(), -1, 6, 8, 8, src.dc(), 2, 2, SRCCOPY);
    // Columns 7 to 9 fit of the six the source offers. The two rows above the edge are lost, so
    // destination row 0 shows source row 2.
    BitBlt(dst.dc(), 7, -2, 8, 4, src.dc(), 0, 0, SRCCOPY);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x) {
            COLORREF expected = RGB(0, 0, 255);
            if (x < 3 && y >= 6) expected = pattern(x + 3, y - 4);  // source from (3, 2): x + 1 + 2
            if (x >= 7 && y < 2) expected = pattern(x - 7, y + 2);
            ASSERT_EQ(GetPixel(dst.dc(), x, y), expected) << x << "," << y;
        }
}

TEST_P(BlitTest, CopiesBetweenFormatsKeepStaticColours)
{
    // Covers each ordered pair of depths, equal ones included.
    for (int other : gdi_test::kAllBits) {
        Canvas src(7, 5, other), dst(7, 5, GetParam());
        paint(src);
        BitBlt(dst.dc(), 0, 0, 7, 5, src.dc(), 0, 0, SRCCOPY);
        EXPECT_EQ(read(dst), read(src)) << other << " to " << GetParam();
    }
}

TEST_P(BlitTest, FillOnlyRasterOperations)
{
    Canvas c(4, 3, GetParam());
    // These operations read no source, so the source DC may be null.
    BitBlt(c.dc(), 0, 0, 2, 3, nullptr, 0, 0, WHITENESS);
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(GRAY_BRUSH));
    // Clipped to column 3, rows 1 and 2. Gray is neither ink nor background, so picture shows it
    // as '?'.
    BitBlt(c.dc(), 3, 1, 5, 5, nullptr, 0, 0, PATCOPY);
    SelectObject(c.dc(), old);
    BitBlt(c.dc(), 1, 0, 1, 1, nullptr, 0, 0, BLACKNESS);
    // Column 2 is not drawn on, so the expected picture also needs a new bitmap to start out
    // black.
    EXPECT_EQ(c.picture(RGB(0, 0, 0), RGB(255, 255, 255)), gdi_test::rows({"#...", "##.?", "##.?"}));
}
