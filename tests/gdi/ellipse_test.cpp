// Ellipse: the shape fills its box (right and bottom exclusive), is symmetric,
// has a closed one-pixel outline in the pen and the inside in the brush.
#include "canvas.h"
#include <gtest/gtest.h>

using gdi_test::Canvas;
using gdi_test::rows;
using gdi_test::Selected;

// Draws ellipses on small in-memory canvases and checks the resulting pixels, once for each pixel
// format in gdi_test::kAllBits. Several tests go through ellipse(), which draws one shape on a
// fresh canvas and hands it to shape(), and then reason about the returned text by index. In that
// text a row takes the canvas width plus one character for the line break, so offsets must use
// that stride. The remaining tests draw directly, either against a literal picture or against a
// second canvas.
class EllipseTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, EllipseTest, testing::ValuesIn(gdi_test::kAllBits));

namespace {

// '#' pen (white), 'o' brush (red), '.' untouched (black).
std::string shape(Canvas& c)
{
    std::string p = c.picture(RGB(0, 0, 0), RGB(255, 255, 255));
    // picture() knows only black and white here, so the red brush comes back as '?' and is read
    // again to confirm it. Any other colour keeps its '?' and fails the comparisons. The line
    // break is never '?', so GetPixel is not asked for the column past the edge.
    for (size_t i = 0; i < p.size(); ++i)
        if (p[i] == '?' && GetPixel(c.dc(), int(i % size_t(c.width() + 1)), int(i / size_t(c.width() + 1))) == RGB(255, 0, 0))
            p[i] = 'o';
    return p;
}

std::string ellipse(int bits, int w, int h, int pen_width = 1)
{
    // Eight spare pixels on every side leave room for a wide pen and let callers look at
    // neighbours without leaving the text.
    Canvas c(w + 16, h + 16, bits);
    Selected brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    Selected pen(c.dc(), CreatePen(PS_SOLID, pen_width, RGB(255, 255, 255)));
    Ellipse(c.dc(), 8, 8, 8 + w, 8 + h);
    return shape(c);
}

}  // namespace

TEST_P(EllipseTest, SmallEllipses)
{
    Canvas c(15, 7, GetParam());
    Selected brush(c.dc(), CreateSolidBrush(RGB(255, 0, 0)));
    Selected pen(c.dc(), CreatePen(PS_SOLID, 0, RGB(255, 255, 255)));
    Ellipse(c.dc(), 0, 0, 4, 4);
    Ellipse(c.dc(), 5, 0, 10, 5);
    Ellipse(c.dc(), 11, 0, 13, 2);
    // Only two rows high, so both rows are outline and no brush shows.
    Ellipse(c.dc(), 0, 5, 7, 7);
    EXPECT_EQ(shape(c), rows({
        ".##...###..##..",
        "#oo#.#ooo#.##..",
        "#oo#.#ooo#.....",
        ".##..#ooo#.....",
        "......###......",
        "#######........",
        "#######........",
    }));
}

TEST_P(EllipseTest, FillsItsBoxAndIsSymmetric)
{
    for (int w = 1; w <= 24; w += 3) {
        for (int h = 2; h <= 24; h += 3) {
            const std::string p = ellipse(GetParam(), w, h);
            const int stride = w + 17;
            // The mirrored column is w + 15 - x, which stays within 0 to w + 15 and so never lands
            // on a line break. For w = 4, column 8 pairs with 11.
            auto at = [&](int x, int y) { return p[size_t(y) * size_t(stride) + size_t(x)]; };
            // If nothing is drawn these start values survive and the box checks below fail.
            int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
            for (int y = 0; y < h + 16; ++y)
                for (int x = 0; x < w + 16; ++x) {
                    if (at(x, y) == '.') continue;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                    ASSERT_EQ(at(x, y), at(2 * 8 + w - 1 - x, y)) << w << "x" << h;
                    ASSERT_EQ(at(x, y), at(x, 2 * 8 + h - 1 - y)) << w << "x" << h;
                }
            EXPECT_EQ(left, 8) << w << "x" << h;
            EXPECT_EQ(right, 8 + w - 1) << w << "x" << h;
            EXPECT_EQ(top, 8) << w << "x" << h;
            EXPECT_EQ(bottom, 8 + h - 1) << w << "x" << h;
        }
    }
}

TEST_P(EllipseTest, OutlineSeparatesTheInsideFromTheOutside)
{
    // No brush pixel touches an untouched pixel, in any of the four directions.
    for (int size : {5, 8, 13, 22, 31}) {
        const std::string p = ellipse(GetParam(), size, size * 2 / 3 + 2);
        const size_t stride = size_t(size) + 17;
        // Skipping the first and last rows keeps i - stride and i + stride inside the string.
        for (size_t i = stride; i + stride < p.size(); ++i) {
            if (p[i] != 'o') continue;
            for (size_t j : {i - 1, i + 1, i - stride, i + stride}) ASSERT_NE(p[j], '.') << size << " at " << i;
        }
    }
}

TEST_P(EllipseTest, NullPenFillsTheShapeOfTheOutline)
{
    // Pen and brush are both white, so the pictures compare outlines of the whole shape, not
    // colours.
    Canvas with_pen(20, 20, GetParam()), without(20, 20, GetParam());
    {
        Selected brush(with_pen.dc(), CreateSolidBrush(RGB(255, 255, 255)));
        Selected pen(with_pen.dc(), CreatePen(PS_SOLID, 1, RGB(255, 255, 255)));
        Ellipse(with_pen.dc(), 2, 3, 13, 17);
    }
    {
        Selected brush(without.dc(), CreateSolidBrush(RGB(255, 255, 255)));
        SelectObject(without.dc(), GetStockObject(NULL_PEN));
        Ellipse(without.dc(), 2, 3, 13, 17);  // unlike Rectangle, not one pixel short
    }
    EXPECT_EQ(with_pen.picture(), without.picture());
}

TEST_P(EllipseTest, WidePenReachesHalfItsWidthOutside)
{
    const int w = 22, h = 16;
    const std::string p = ellipse(GetParam(), w, h, 6);
    const size_t stride = size_t(w) + 17;
    // Drops the line break, leaving w + 16 = 38 characters.
    auto row = [&](int y) { return p.substr(size_t(y) * stride, stride - 1); };
    // The outline runs through columns 8 and 29, rows 8 and 23; the band
    // starts 3 before it and is 6 wide.
    EXPECT_EQ(row(8 + h / 2), std::string(5, '.') + std::string(6, '#') + std::string(15, 'o') + std::string(6, '#') +
                                  std::string(6, '.'));
    // Dividing an index by the stride gives its row: the band spans 8 - 3 = 5 to 23 + 2 = 25, one
    // pixel less on the far side because the width is even.
    EXPECT_EQ(p.find('#') / stride, 5u) << p;
    EXPECT_EQ(p.rfind('#') / stride, 25u) << p;
}

TEST_P(EllipseTest, ClippedLikeTheSameShapeOnALargerSurface)
{
    struct Case { int l, t, r, b; };
    // In turn: cut at the left and top, cut at the right and bottom, larger than the small canvas
    // on all sides, and a two-row shape cut at both ends.
    for (const Case k : {Case{-6, -4, 9, 7}, Case{5, 3, 20, 14}, Case{-20, -20, 40, 40}, Case{-3, 2, 13, 4}}) {
        Canvas small(10, 8, GetParam()), large(70, 68, GetParam());
        Ellipse(small.dc(), k.l, k.t, k.r, k.b);
        // Moving the box by 30 puts the small canvas's area at (30, 30), away from the large
        // canvas's edges.
        Ellipse(large.dc(), k.l + 30, k.t + 30, k.r + 30, k.b + 30);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(GetPixel(small.dc(), x, y), GetPixel(large.dc(), x + 30, y + 30)) << k.l << "," << k.t;
    }
}

TEST_P(EllipseTest, EightPixelPenOnASmallCircle)
{
    // The runner's stepped shapes: a 12 x 12 box and an 8-pixel pen, with the
    // default white brush inside. The pen also covers a band along each
    // diagonal step of the outline, so the lower half comes out fuller.
    Canvas c(23, 23, GetParam());
    Selected pen(c.dc(), CreatePen(PS_SOLID, 8, RGB(255, 0, 0)));
    Ellipse(c.dc(), 5, 5, 17, 17);
    // Red prints as '?'. The band runs from 5 - 4 = 1 to 16 + 3 = 19 both ways, leaving five white
    // brush pixels around (10, 10).
    EXPECT_EQ(c.picture(RGB(0, 0, 0), RGB(255, 255, 255)), rows({
        ".......................",
        ".......???????.........",
        ".....???????????.......",
        "....?????????????......",
        "...???????????????.....",
        "..?????????????????....",
        "..?????????????????....",
        ".???????????????????...",
        ".???????????????????...",
        ".?????????#?????????...",
        ".????????###????????...",
        ".?????????#?????????...",
        ".???????????????????...",
        ".???????????????????...",
        "..?????????????????....",
        "..?????????????????....",
        "...???????????????.....",
        "...???????????????.....",
        ".....???????????.......",
        ".......???????.........",
        ".......................",
        ".......................",
        ".......................",
    }));
}
