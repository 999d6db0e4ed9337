// One pass of each pixel-rate test drawn by the layer at 640 x 480 x 32,
// checked pixel by pixel where the pass decides the colour: the SetPixel
// colour counter, the fill's last colour, the ellipse colours shifting by
// pass, the LineTo pen colours, and the strips of both BitBlt tests.
#include <gtest/gtest.h>
#include "runner.h"
#include "picture_png.h"
#include "timed_child.h"

#include <cstdlib>
#include <unistd.h>

namespace {

RgbImage ReadArea(HDC dc, int width, int height)
{
    RgbImage image;
    image.width = width;
    image.height = height;
    image.rgb.resize(size_t(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            uint8_t* p = image.at(x, y);
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
        }
    return image;
}

void PassesScenario()
{
    HWND window = OpenTestWindow();
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);
    const std::string prefix = std::getenv("RUNNER_OUT");
    const int w = RectClient.right, h = RectClient.bottom;
    auto shot = [&](const char* name) { WritePpm(prefix + "-" + name + ".ppm", ReadArea(dc, w, h)); };

    SetPixelTest.prepare(dc);
    SetPixelTest.pass(dc, 0);
    shot("setpixel");
    SetPixelTest.finish(dc, false);

    FillRectangleTest.prepare(dc);
    FillRectangleTest.pass(dc, 0);
    shot("fill");

    EllipseTest.prepare(dc);
    EllipseTest.pass(dc, 0);
    shot("ellipse0");
    EllipseTest.pass(dc, 7);
    shot("ellipse7");

    LineToTest.prepare(dc);
    LineToTest.pass(dc, 0);
    shot("line1");
    for (int k = 1; k < 15; ++k)
        LineToTest.pass(dc, k);
    shot("line15");
    LineToTest.pass(dc, 15);
    shot("line16");

    BitBltFromMemoryTest.prepare(dc);
    BitBltFromMemoryTest.pass(dc, 0);
    shot("frommemory");
    WritePpm(prefix + "-picturedc.ppm", ReadArea(PictureDC, ScreenWidth / 4 - 28, ScreenHeight / 4 - 28));

    BitBltFromScreenTest.prepare(dc);
    BitBltFromScreenTest.segmentStart(dc);
    shot("screenstart");
    BitBltFromScreenTest.pass(dc, 0);
    shot("fromscreen");

    // One frame: the clock runs fast enough that the first frame ends it.
    EscapeKeyState = (SHORT)GetAsyncKeyState(VK_ESCAPE);
    TestTenThousandLines(dc);
    shot("lines");
    Report("frames", PassTotal[7]);
}

const ChildScenario passes("passes", PassesScenario);

class OnePass : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = MakeTempFolder("runner-passes");
        prefix_ = folder_ + "/p";
        report_ = new ChildReport(RunChildScenario(
            {"RUNNER_SCENARIO=passes", "RUNNER_OUT=" + prefix_, "W32_DISPLAY=640x480x32",
             "W32_CLOCK_SCALE=1e6"}));
        // The same tables and layout here, to know what each pixel should be.
        ScreenWidth = 640, ScreenHeight = 480, ScreenBits = 32, MarginX = 32, MarginY = 60;
        SetUpLayout();
        FillTestPaletteEntries(palette_);
    }
    static void TearDownTestSuite()
    {
        delete report_;
        if (!::testing::UnitTest::GetInstance()->current_test_suite()->Failed())
            RemoveFolder(folder_);
    }

    RgbImage Shot(const char* name)
    {
        RgbImage image;
        EXPECT_TRUE(ReadPpm(prefix_ + "-" + name + ".ppm", image)) << report_->output;
        return image;
    }
    static bool IsIndex(const RgbImage& image, int x, int y, int index)
    {
        const uint8_t* p = image.at(x, y);
        const PALETTEENTRY& e = palette_[index];
        return p[0] == e.peRed && p[1] == e.peGreen && p[2] == e.peBlue;
    }

    static std::string folder_, prefix_;
    static ChildReport* report_;
    static PALETTEENTRY palette_[256];
};
std::string OnePass::folder_;
std::string OnePass::prefix_;
ChildReport* OnePass::report_;
PALETTEENTRY OnePass::palette_[256];

// Column by column, edges included, the upper area's pixels then the lower
// one's, through table entries 0 to 500 and round again.
TEST_F(OnePass, SetPixelColourCounter)
{
    RgbImage image = Shot("setpixel");
    ASSERT_GT(image.height, 0);
    const RECT& top = RectTopRight;
    const RECT& bottom = RectBottomRight;
    const int perColumn = (top.bottom - top.top + 1) + (bottom.bottom - bottom.top + 1);
    long wrong = 0, q = 0;
    for (int x = top.left; x <= top.right; ++x) {
        for (int y = top.top; y <= top.bottom; ++y, q = (q + 1) % 501)
            wrong += !IsIndex(image, x, y, RandomColours[q]);
        for (int y = bottom.top; y <= bottom.bottom; ++y, q = (q + 1) % 501)
            wrong += !IsIndex(image, x, y, RandomColours[q]);
    }
    EXPECT_EQ(q, (long)(top.right - top.left + 1) * perColumn % 501);
    EXPECT_EQ(wrong, 0);
}

// 86 colours over three areas; the last, entry 255, stays inside the
// default black pen's outline.
TEST_F(OnePass, FillEndsInEntry255)
{
    RgbImage image = Shot("fill");
    ASSERT_GT(image.height, 0);
    for (const RECT* a : {&RectBottomLeft, &RectTopRight, &RectBottomRight}) {
        EXPECT_TRUE(IsIndex(image, a->left, a->top, 0));
        EXPECT_TRUE(IsIndex(image, a->right - 1, a->bottom - 1, 0));
        EXPECT_TRUE(IsIndex(image, (a->left + a->right) / 2, (a->top + a->bottom) / 2, RandomColours[255]));
        EXPECT_TRUE(IsIndex(image, a->left + 1, a->top + 1, RandomColours[255]));
        EXPECT_TRUE(IsIndex(image, a->right - 2, a->bottom - 2, RandomColours[255]));
    }
}

// The centre of ellipse (column c, row r) in pass p is entry p + 8c + r.
TEST_F(OnePass, EllipseColoursShiftByPass)
{
    for (int p : {0, 7}) {
        SCOPED_TRACE(::testing::Message() << "pass " << p);
        RgbImage image = Shot(p ? "ellipse7" : "ellipse0");
        ASSERT_GT(image.height, 0);
        const int cell = EllipseCell;
        for (int c = 0; c < 10; ++c)
            for (int r = 0; r < 8; ++r) {
                const int x = RectEllipseGrid.left - 1 + c * cell + cell / 2;
                const int y = RectEllipseGrid.top - 1 + r * cell + cell / 2;
                EXPECT_TRUE(IsIndex(image, x, y, RandomColours[p + 8 * c + r])) << "column " << c << " row " << r;
            }
    }
}

// Pens 1 to 15, one a pass, then 1 again; all nine outlines in one pen.
TEST_F(OnePass, LineToPenColours)
{
    struct { const char* shot; int index; } cases[] = {{"line1", 1}, {"line15", 15}, {"line16", 1}};
    const RECT& r = RectBottomRight;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        RgbImage image = Shot(c.shot);
        ASSERT_GT(image.height, 0);
        // s = 8 at 640 pixels: outline k's top line runs at r.top + 4 + 4k.
        for (int k = 0; k < 9; ++k) {
            const int y = r.top + 4 + 4 * k, x = r.left + 4 + 4 * k + 2;
            EXPECT_TRUE(IsIndex(image, x, y, c.index)) << "outline " << k;
        }
        // Inside the innermost outline the fill before is untouched.
        EXPECT_TRUE(IsIndex(image, (r.left + r.right) / 2, (r.top + r.bottom) / 2, RandomColours[255]));
    }
}

// After a pass each corner area shows, from its second column on, what the
// source showed from its first: the last strip is the widest.
TEST_F(OnePass, StripsCopyTheSource)
{
    RgbImage memory = Shot("frommemory"), picture = Shot("picturedc");
    RgbImage start = Shot("screenstart"), screen = Shot("fromscreen");
    ASSERT_GT(memory.height, 0);
    ASSERT_GT(screen.height, 0);
    const int n = RectTopLeft.right - RectTopLeft.left - 1, rows = RectTopLeft.bottom - RectTopLeft.top;
    long fromMemory = 0, fromScreen = 0, centre = 0, firstColumn = 0;
    for (const RECT* a : {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight}) {
        for (int r = 0; r < rows; ++r) {
            for (int j = 0; j < n; ++j) {
                fromMemory += !SameColour(memory.at(a->left + 1 + j, a->top + r), picture.at(j, r), ColourMatch::Exact);
                fromScreen += !SameColour(screen.at(a->left + 1 + j, a->top + r),
                                          start.at(RectTopCentre.left + j, RectTopCentre.top + r), ColourMatch::Exact);
            }
            firstColumn += !IsIndex(memory, a->left, a->top + r, 0);
        }
    }
    // Test 6's source is the upper left area copied to the centre at the
    // segment start.
    for (int r = 0; r < rows; ++r)
        for (int j = 0; j <= n; ++j)
            centre += !SameColour(start.at(RectTopCentre.left + j, RectTopCentre.top + r),
                                  memory.at(RectTopLeft.left + j, RectTopLeft.top + r), ColourMatch::Exact);
    EXPECT_EQ(fromMemory, 0);
    EXPECT_EQ(fromScreen, 0);
    EXPECT_EQ(centre, 0);
    EXPECT_EQ(firstColumn, 0) << "column left of the strips is the black outline";
}

// A frame is one path from (1, 1) through the 10000 points in table order:
// every point but the last starts a line, so none stays black (no pen of
// the frame is index 0), except under the frame text at the top.
TEST_F(OnePass, TenThousandLinesFollowTheTable)
{
    RgbImage image = Shot("lines");
    ASSERT_GT(image.height, 0);
    EXPECT_EQ(report_->number("frames"), 1);
    EXPECT_TRUE(IsIndex(image, 1, 1, 1)) << "the first line starts at (1, 1) in pen 1";
    long black = 0, seen = 0;
    for (int k = 0; k < 9999; ++k) {
        const int x = RandomPointX[k], y = RandomPointY[k];
        if (y < 20 || y >= image.height)
            continue;
        ++seen;
        black += IsIndex(image, x, y, 0);
    }
    EXPECT_GT(seen, 9000);
    EXPECT_EQ(black, 0);
}

}  // namespace
