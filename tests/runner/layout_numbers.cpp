// The layout arithmetic, the random tables and the palette, checked against
// worked figures for the screens the runner meets most.
#include <gtest/gtest.h>
#include "runner.h"

namespace {

// Sets the screen globals by hand in place of a real display, then lays out. The margins must be
// set before SetUpLayout, whose rectangles build on them: at 640 x 480 they are 32 and 60, and the
// top left area starts 14 further in, at 46, 74.
void Measure(int width, int height, int bits)
{
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenBits = bits;
    MarginX = width / 20;
    MarginY = height / 8;
    SetUpLayout();
}

// Holds the edges in the same order as RECT, but as plain ints that the tables can list in braces.
struct Box { int left, top, right, bottom; };

::testing::AssertionResult Same(const char* what, const RECT& actual, Box expected)
{
    if (actual.left == expected.left && actual.top == expected.top && actual.right == expected.right &&
        actual.bottom == expected.bottom)
        return ::testing::AssertionSuccess();
    // All four edges of both rectangles go into the message, so one failure shows whether an area
    // has moved or changed size.
    return ::testing::AssertionFailure()
           << what << " is " << actual.left << ", " << actual.top << ", " << actual.right << ", "
           << actual.bottom << "; expected " << expected.left << ", " << expected.top << ", "
           << expected.right << ", " << expected.bottom;
}

struct LayoutCase {
    int width, height, bits;
    Box topLeft, grid, status, band;
};

// The band keeps equal distances from both sides: at 640 wide it runs from 46 to 594, which is 640
// - 46.
const LayoutCase layoutCases[] = {
    {640, 480, 8, {46, 74, 178, 166}, {256, 305, 384, 407}, {227, 30, 443, 50}, {46, 210, 594, 256}},
    {800, 600, 16, {54, 89, 226, 211}, {321, 386, 479, 512}, {292, 37, 508, 65}, {54, 262, 746, 324}},
    {1024, 768, 32, {65, 110, 293, 274}, {403, 485, 621, 659}, {374, 48, 650, 86}, {65, 336, 959, 418}},
};

TEST(Layout, ExampleScreens)
{
    for (const LayoutCase& c : layoutCases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        Measure(c.width, c.height, c.bits);
        EXPECT_TRUE(Same("RectTopLeft", RectTopLeft, c.topLeft));
        EXPECT_TRUE(Same("RectEllipseGrid", RectEllipseGrid, c.grid));
        EXPECT_TRUE(Same("RectStatus", RectStatus, c.status));
        EXPECT_TRUE(Same("RectMiddleBand", RectMiddleBand, c.band));
    }
}

TEST(Layout, AllAreasAt1024x768)
{
    Measure(1024, 768, 32);
    EXPECT_EQ(MarginX, 51);
    EXPECT_EQ(MarginY, 96);
    // A quarter of the height less 16, split into 8 cells: (192 - 16) / 8 = 22.
    EXPECT_EQ(EllipseCell, 22);
    EXPECT_EQ(GridColumns, 10);
    // Half the width of a corner area with both edges counted: (293 - 65 + 1) / 2 = 114. The top
    // centre area then reaches 114 either side of 512, from 398 to 626.
    EXPECT_EQ(CentreHalfWidth, 114);
    // The other corners mirror the top left one: 1024 - 293 = 731 and 1024 - 65 = 959 across, 768
    // - 274 = 494 and 768 - 110 = 658 down.
    EXPECT_TRUE(Same("RectBottomLeft", RectBottomLeft, {65, 494, 293, 658}));
    EXPECT_TRUE(Same("RectTopRight", RectTopRight, {731, 110, 959, 274}));
    EXPECT_TRUE(Same("RectBottomRight", RectBottomRight, {731, 494, 959, 658}));
    EXPECT_TRUE(Same("RectTopCentre", RectTopCentre, {398, 110, 626, 274}));
}

// The status line's widening: 30 on the right below 800 pixels, 30 on both
// sides from 8 bits per pixel on.
TEST(Layout, StatusWidening)
{
    // At 640 wide and 4 bits the line would run from 257 to 383 around the centre, and the right
    // side gains 30 to reach 413. At 8 bits both sides gain 30 more, giving 227 and 443. The 799
    // and 800 rows pin the limit: only 799 gets the extra 30 on the right.
    struct { int width, height, bits; Box status; } cases[] = {
        {640, 480, 4, {257, 30, 413, 50}},
        {640, 480, 8, {227, 30, 443, 50}},
        {800, 600, 4, {322, 37, 478, 65}},
        {800, 600, 8, {292, 37, 508, 65}},
        {799, 600, 4, {321, 37, 507, 65}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height << " x " << c.bits);
        Measure(c.width, c.height, c.bits);
        EXPECT_TRUE(Same("RectStatus", RectStatus, c.status));
    }
}

// Odd sizes, where truncation toward zero decides each edge.
TEST(Layout, TruncatingDivision)
{
    Measure(1023, 767, 16);
    EXPECT_EQ(MarginX, 51);
    EXPECT_EQ(MarginY, 95);
    EXPECT_EQ(EllipseCell, (767 / 4 - 16) / 8);  // 21
    EXPECT_TRUE(Same("RectTopLeft", RectTopLeft, {65, 109, 292, 272}));
    // The centre is 1023 / 2 = 511, and 105 is half of ten columns of 21. The height term 168 is
    // eight cells of 21.
    EXPECT_TRUE(Same("RectEllipseGrid", RectEllipseGrid, {511 - 105 + 1, 767 - 95 - 168 - 11, 511 + 105 - 1, 767 - 95 - 13}));
    EXPECT_EQ(CentreHalfWidth, (292 - 65 + 1) / 2);
}

TEST(RandomTables, FirstValues)
{
    SeedRandom(123);
    int first = NextRandom();
    // state = 123 * 1103515245 + 12345 mod 2^32
    unsigned int state = 123u * 1103515245u + 12345u;
    // The result is bits 16 to 30 of the state, so it lies in 0 to 32767; for seed 123 it is 6727.
    // The unsigned arithmetic supplies the wrap at 2^32.
    EXPECT_EQ(first, (int)((state >> 16) & 0x7FFF));

    Measure(1024, 768, 32);
    const int colours[] = {46, 152, 171, 89, 118};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(RandomColours[i], colours[i]) << "entry " << i;
    const int points[3][2] = {{119, 415}, {613, 178}, {739, 668}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(RandomPointX[k], points[k][0]) << "point " << k;
        EXPECT_EQ(RandomPointY[k], points[k][1]) << "point " << k;
    }
}

TEST(RandomTables, RangesAndRepeatability)
{
    for (auto size : {std::pair{640, 480}, {1024, 768}, {2048, 1536}}) {
        Measure(size.first, size.second, 32);
        // Both start outside the expected range of 1 to 220, so the first entry replaces them.
        int minColour = 1000, maxColour = -1;
        for (int c : RandomColours) {
            minColour = std::min(minColour, c);
            maxColour = std::max(maxColour, c);
        }
        // Equality, not a bound: the table has to reach both ends of its range.
        EXPECT_EQ(minColour, 1);
        EXPECT_EQ(maxColour, 220);
        // ASSERT stops at the first bad point instead of reporting up to 10000 of them.
        for (int k = 0; k < 10000; ++k) {
            ASSERT_GE(RandomPointX[k], 0);
            ASSERT_LT(RandomPointX[k], size.first);
            ASSERT_GE(RandomPointY[k], 10);
            ASSERT_LT(RandomPointY[k], size.second);
        }
        const int lastX = RandomPointX[9999], lastY = RandomPointY[9999], colour = RandomColours[511];
        // The second call must fill the tables from the same generator state as the first. If it
        // carried on from where the first left off, the last entries would differ.
        Measure(size.first, size.second, 32);
        EXPECT_EQ(RandomPointX[9999], lastX);
        EXPECT_EQ(RandomPointY[9999], lastY);
        EXPECT_EQ(RandomColours[511], colour);
    }
}

TEST(TestPaletteEntries, StandardColoursOverTheCube)
{
    PALETTEENTRY entries[256];
    FillTestPaletteEntries(entries);
    // In entries 1 to 6 the number's bits pick the channels at 128: 1 is blue, 2 green, 4 red, so
    // 6 is red with green. Entries 9 to 15 repeat this at 255, counting from 8.
    const BYTE standard[16][3] = {
        {0, 0, 0}, {0, 0, 128}, {0, 128, 0}, {0, 128, 128}, {128, 0, 0}, {128, 0, 128},
        {128, 128, 0}, {192, 192, 192}, {128, 128, 128}, {0, 0, 255}, {0, 255, 0},
        {0, 255, 255}, {255, 0, 0}, {255, 0, 255}, {255, 255, 0}, {255, 255, 255},
    };
    for (int n = 0; n < 16; ++n) {
        EXPECT_EQ(entries[n].peRed, standard[n][0]) << "entry " << n;
        EXPECT_EQ(entries[n].peGreen, standard[n][1]) << "entry " << n;
        EXPECT_EQ(entries[n].peBlue, standard[n][2]) << "entry " << n;
    }
    // From 16 on the entry number packs three bits of red, three of green and two of blue, scaled
    // by 36, 36 and 85. Entry 170 is 101 010 10 in binary: 5 * 36 = 180, 2 * 36 = 72, 2 * 85 =
    // 170.
    struct { int n; BYTE r, g, b; } cube[] = {
        {16, 0, 144, 0}, {17, 0, 144, 85}, {31, 0, 252, 255}, {32, 36, 0, 0},
        {170, 180, 72, 170}, {180, 180, 180, 0}, {224, 252, 0, 0}, {255, 252, 252, 255},
    };
    for (const auto& c : cube) {
        EXPECT_EQ(entries[c.n].peRed, c.r) << "entry " << c.n;
        EXPECT_EQ(entries[c.n].peGreen, c.g) << "entry " << c.n;
        EXPECT_EQ(entries[c.n].peBlue, c.b) << "entry " << c.n;
    }
    // The flag has to be on the sixteen standard entries too, since AnimatePalette changes only
    // entries marked PC_RESERVED.
    for (int n = 0; n < 256; ++n)
        EXPECT_EQ(entries[n].peFlags, PC_RESERVED) << "entry " << n;
}

}  // namespace
