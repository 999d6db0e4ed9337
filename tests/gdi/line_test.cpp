// LineTo: Bresenham lines without their last pixel, the same pixels whichever
// way a line is drawn, and clipping that never moves a pixel.
#include "canvas.h"
#include <gtest/gtest.h>
#include <random>

using gdi_test::Canvas;
using gdi_test::rows;
using gdi_test::Selected;

namespace {

void line(HDC dc, int x0, int y0, int x1, int y1)
{
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

}  // namespace

class LineTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, LineTest, testing::ValuesIn(gdi_test::kAllBits));

TEST_P(LineTest, LeavesOutTheLastPixel)
{
    Canvas c(7, 5, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    line(c.dc(), 1, 0, 5, 0);  // right
    line(c.dc(), 6, 0, 6, 4);  // down
    line(c.dc(), 5, 4, 1, 4);  // left
    line(c.dc(), 0, 4, 0, 1);  // up
    line(c.dc(), 2, 2, 2, 2);  // nothing
    EXPECT_EQ(c.picture(), rows({
        ".####.#",
        "......#",
        "#.....#",
        "#.....#",
        "#.####.",
    }));
}

TEST_P(LineTest, ShallowLineStepsAtGdisTies)
{
    // Slope 1/2 meets exact ties: going right-down GDI stays on the row.
    Canvas c(9, 5, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    line(c.dc(), 0, 0, 8, 4);
    EXPECT_EQ(c.picture(), rows({
        "##.......",
        "..##.....",
        "....##...",
        "......##.",
        ".........",
    }));
}

TEST_P(LineTest, CurrentPositionMovesToTheEnd)
{
    Canvas c(4, 4, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
    POINT previous{-1, -1};
    MoveToEx(c.dc(), 0, 0, &previous);
    EXPECT_EQ(previous.x, 0);
    LineTo(c.dc(), 3, 0);
    LineTo(c.dc(), 3, 3);
    MoveToEx(c.dc(), 0, 0, &previous);
    EXPECT_EQ(previous.x, 3);
    EXPECT_EQ(previous.y, 3);
    // The second line starts where the first one stopped short.
    EXPECT_EQ(c.picture(), rows({"####", "...#", "...#", "...."}));
}

TEST(LineProperty, TheSamePixelsInBothDirections)
{
    // A line plus its end pixel covers the same pixels drawn either way.
    std::mt19937 random(7);
    std::uniform_int_distribution<int> coord(0, 30);
    for (int n = 0; n < 400; ++n) {
        const int x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
        Canvas a(31, 31, 32), b(31, 31, 32);
        Selected pa(a.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        Selected pb(b.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        line(a.dc(), x0, y0, x1, y1);
        SetPixel(a.dc(), x1, y1, RGB(255, 255, 255));
        line(b.dc(), x1, y1, x0, y0);
        SetPixel(b.dc(), x0, y0, RGB(255, 255, 255));
        ASSERT_EQ(a.picture(), b.picture()) << x0 << "," << y0 << " - " << x1 << "," << y1;
    }
}

TEST(LineProperty, ClippingKeepsEveryPixelWhereItWas)
{
    // Lines running off a small surface match the same lines on a large one.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> coord(-40, 60);
    for (int n = 0; n < 400; ++n) {
        const int x0 = coord(random), y0 = coord(random), x1 = coord(random), y1 = coord(random);
        Canvas small(21, 17, 32), large(121, 117, 32);
        Selected ps(small.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        Selected pl(large.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        line(small.dc(), x0, y0, x1, y1);
        line(large.dc(), x0 + 50, y0 + 50, x1 + 50, y1 + 50);
        for (int y = 0; y < 17; ++y)
            for (int x = 0; x < 21; ++x)
                ASSERT_EQ(GetPixel(small.dc(), x, y), GetPixel(large.dc(), x + 50, y + 50))
                    << x0 << "," << y0 << " - " << x1 << "," << y1 << " at " << x << "," << y;
    }
}

TEST_P(LineTest, WidePenIsCentredOnTheLine)
{
    Canvas c(20, 12, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 5, RGB(255, 255, 255)));
    line(c.dc(), 5, 6, 15, 6);
    // Rows 4..8 are covered in the middle of the line, round at the ends.
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(GetPixel(c.dc(), 10, y), (y >= 4 && y <= 8) ? RGB(255, 255, 255) : RGB(0, 0, 0)) << y;
    EXPECT_EQ(GetPixel(c.dc(), 3, 6), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(c.dc(), 3, 4), RGB(0, 0, 0));
}

// GDI's coordinates reach 2^27 either way: a line with an end on that edge
// draws the part of it inside the canvas, one with an end past it nothing,
// whichever path draws it (a palette pen's straight lines take a short
// one); the position moves to the end either way.
TEST_P(LineTest, EndsPastTheCoordinateRangeDrawNothing)
{
    constexpr int kEdge = 1 << 27;
    struct Case {
        int x0, y0, x1, y1;
        bool draws;
    };
    const Case cases[] = {
        {0, 2, kEdge, 2, true},       {0, 2, kEdge + 1, 2, false},  {-kEdge, 2, 5, 2, true},
        {-kEdge - 1, 2, 5, 2, false}, {3, 0, 3, kEdge, true},       {3, 0, 3, kEdge + 1, false},
        {3, -kEdge, 3, 4, true},      {3, -kEdge - 1, 3, 4, false}, {0, 0, kEdge, kEdge, true},
        {0, 0, kEdge + 1, kEdge + 1, false},
    };
    for (const bool palette : {true, false})
        for (const Case& k : cases) {
            Canvas c(6, 5, GetParam());
            c.clear(RGB(0, 0, 0));
            // A palette colour used once, so the DC's table of them is
            // ready and the short path can take the palette pen's lines.
            SetPixel(c.dc(), 0, 0, PALETTEINDEX(15));
            SetPixel(c.dc(), 0, 0, RGB(0, 0, 0));
            const std::string blank = c.picture();
            Selected pen(c.dc(), CreatePen(PS_SOLID, 0, palette ? PALETTEINDEX(15) : RGB(255, 255, 255)));
            line(c.dc(), k.x0, k.y0, k.x1, k.y1);
            POINT at{};
            MoveToEx(c.dc(), 0, 0, &at);
            EXPECT_EQ(at.x, k.x1);
            EXPECT_EQ(at.y, k.y1);
            EXPECT_EQ(c.picture() != blank, k.draws)
                << GetParam() << " bits, " << (palette ? "palette" : "RGB") << " pen: (" << k.x0 << "," << k.y0
                << ") to (" << k.x1 << "," << k.y1 << ")";
        }
}
