// Rectangle and FillRect: right and bottom exclusive, the outline in the pen
// and the inside in the brush, a wide pen centred on the outline, clipping.
#include "canvas.h"
#include <gtest/gtest.h>

using gdi_test::Canvas;
using gdi_test::rows;
using gdi_test::Selected;

class RectangleTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, RectangleTest, testing::ValuesIn(gdi_test::kAllBits));

TEST_P(RectangleTest, DefaultPenAndBrushOutlineBlackFillWhite)
{
    Canvas c(7, 6, GetParam());
    c.clear(RGB(255, 0, 0));
    Rectangle(c.dc(), 1, 1, 6, 5);
    // '#' white inside, '.' black outline, '?' the red background.
    EXPECT_EQ(c.picture(RGB(0, 0, 0), RGB(255, 255, 255)), rows({
        "???????",
        "?.....?",
        "?.###.?",
        "?.###.?",
        "?.....?",
        "???????",
    }));
}

TEST_P(RectangleTest, NullPenFillsOnePixelShortOnRightAndBottom)
{
    Canvas c(6, 5, GetParam());
    Selected pen(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 1, 1, 5, 4);
    EXPECT_EQ(c.picture(), rows({
        "......",
        ".###..",
        ".###..",
        "......",
        "......",
    }));
}

TEST_P(RectangleTest, NewPenOnlyIsFilledWithTheDefaultWhiteBrush)
{
    Canvas c(5, 5, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(255, 0, 0)));
    Rectangle(c.dc(), 0, 0, 5, 5);
    EXPECT_EQ(c.picture(RGB(255, 0, 0), RGB(255, 255, 255)), rows({
        ".....",
        ".###.",
        ".###.",
        ".###.",
        ".....",
    }));
}

TEST_P(RectangleTest, ReversedCornersDrawTheSameRectangle)
{
    Canvas a(8, 8, GetParam()), b(8, 8, GetParam());
    Rectangle(a.dc(), 1, 2, 6, 7);
    Rectangle(b.dc(), 6, 7, 1, 2);
    EXPECT_EQ(a.picture(RGB(0, 0, 0), RGB(255, 255, 255)), b.picture(RGB(0, 0, 0), RGB(255, 255, 255)));
}

TEST_P(RectangleTest, WidePenIsCentredOnTheOutline)
{
    // An 8-pixel pen reaches 4 pixels outside the outline and 4 inside it,
    // corners rounded outside; the brush fills what is left inside.
    Canvas c(24, 22, GetParam());
    Selected brush(c.dc(), CreateSolidBrush(RGB(0, 0, 255)));
    Selected pen(c.dc(), CreatePen(PS_SOLID, 8, RGB(255, 255, 255)));
    Rectangle(c.dc(), 5, 5, 19, 17);  // outline through columns 5..18, rows 5..16
    const std::string p = c.picture();
    auto at = [&](int x, int y) { return p[size_t(y) * 25 + size_t(x)]; };
    for (int y = 5; y <= 16; ++y) {
        EXPECT_EQ(at(0, y), '.') << y;
        EXPECT_EQ(at(1, y), '#') << y;   // 5 - 4
        EXPECT_EQ(at(8, y), '#') << y;   // 5 + 3
        EXPECT_EQ(at(14, y), '#') << y;  // 18 - 4
        EXPECT_EQ(at(21, y), '#') << y;  // 18 + 3
        EXPECT_EQ(at(22, y), '.') << y;
    }
    EXPECT_EQ(at(12, 1), '#');
    EXPECT_EQ(at(12, 0), '.');
    EXPECT_EQ(at(12, 8), '#');
    EXPECT_EQ(at(12, 9), '?');  // the blue inside
    EXPECT_EQ(at(1, 1), '.');   // round outer corner
    EXPECT_EQ(at(9, 9), '?');
    EXPECT_EQ(at(13, 11), '?');  // the bottom band starts at 16 - 4
    EXPECT_EQ(at(14, 11), '#');
    EXPECT_EQ(at(10, 12), '#');
}

TEST_P(RectangleTest, ClippedAtTheSurfaceEdgesLikeTheSameShapeOnALargerSurface)
{
    struct Case { int l, t, r, b; };
    const Case cases[] = {{-3, -2, 4, 3}, {3, 2, 12, 9}, {-5, 1, 15, 3}, {-2, -2, 12, 10}};
    for (const Case& k : cases) {
        Canvas small(8, 6, GetParam()), large(28, 26, GetParam());
        Rectangle(small.dc(), k.l, k.t, k.r, k.b);
        Rectangle(large.dc(), k.l + 10, k.t + 10, k.r + 10, k.b + 10);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(GetPixel(small.dc(), x, y), GetPixel(large.dc(), x + 10, y + 10)) << k.l << "," << k.t << " at " << x << "," << y;
    }
}

TEST_P(RectangleTest, FillRectCoversLeftTopInclusiveRightBottomExclusive)
{
    Canvas c(6, 5, GetParam());
    HBRUSH white = HBRUSH(GetStockObject(WHITE_BRUSH));
    const RECT r{1, 1, 4, 3};
    EXPECT_TRUE(FillRect(c.dc(), &r, white));
    const RECT outside{-10, 4, 100, 100};  // clipped to the last row
    EXPECT_TRUE(FillRect(c.dc(), &outside, white));
    EXPECT_EQ(c.picture(), rows({
        "......",
        ".###..",
        ".###..",
        "......",
        "######",
    }));
}

TEST_P(RectangleTest, SpansOfEveryLengthAndOffset)
{
    // Runs long and short, at every phase of the wide stores.
    Canvas c(80, 4, GetParam());
    HBRUSH brush = CreateSolidBrush(RGB(255, 255, 255));
    for (int x = 0; x < 4; ++x)
        for (int n = 1; n <= 76; ++n) {
            c.clear(RGB(0, 0, 0));
            const RECT r{x, 1, x + n, 3};
            FillRect(c.dc(), &r, brush);
            for (int y = 0; y < 4; ++y)
                for (int i = 0; i < 80; ++i)
                    ASSERT_EQ(GetPixel(c.dc(), i, y), (y >= 1 && y < 3 && i >= x && i < x + n) ? RGB(255, 255, 255) : RGB(0, 0, 0))
                        << "x " << x << " n " << n << " at " << i << "," << y;
        }
    DeleteObject(brush);
}

TEST_P(RectangleTest, DegenerateBoxes)
{
    // The outline is a closed path through the corner pixels: a lone pixel
    // has no length and shows nothing, a one-pixel-wide box is a line.
    struct Case { int l, t, r, b; const char* picture; };
    const Case cases[] = {
        {2, 1, 3, 2, "......\n......\n......\n......\n"},
        {2, 0, 3, 3, "..#...\n..#...\n..#...\n......\n"},
        {1, 2, 5, 3, "......\n......\n.####.\n......\n"},
        {2, 0, 2, 4, "......\n......\n......\n......\n"},
        {1, 1, 5, 1, "......\n......\n......\n......\n"},
    };
    for (const Case& k : cases) {
        Canvas c(6, 4, GetParam());
        Selected pen(c.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        Rectangle(c.dc(), k.l, k.t, k.r, k.b);
        EXPECT_EQ(c.picture(), k.picture) << k.l << "," << k.t << "," << k.r << "," << k.b;
    }
    // A wide pen leaves its round mark even on a lone pixel.
    Canvas c(12, 12, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 4, RGB(255, 255, 255)));
    Rectangle(c.dc(), 5, 5, 6, 6);
    EXPECT_EQ(c.picture(), rows({
        "............",
        "............",
        "............",
        "....##......",
        "...####.....",
        "...####.....",
        "....##......",
        "............",
        "............",
        "............",
        "............",
        "............",
    }));
}

TEST_P(RectangleTest, FillRectTakesSystemColourBrushes)
{
    Canvas c(3, 2, GetParam());
    const RECT r{0, 0, 3, 2};
    EXPECT_TRUE(FillRect(c.dc(), &r, HBRUSH(uintptr_t(COLOR_WINDOW + 1))));
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    Canvas expected(3, 2, GetParam());
    expected.clear(window);
    EXPECT_EQ(GetPixel(c.dc(), 2, 1), GetPixel(expected.dc(), 2, 1));
    EXPECT_EQ(FillRect(c.dc(), &r, HBRUSH(uintptr_t(0x7FFF))), 0);  // not a brush
}
