// Pixels credited per pass and the figure each test forms from them, at the
// screens the runner is usually run at.
#include <gtest/gtest.h>
#include "runner.h"

namespace {

void Measure(int width, int height)
{
    ScreenWidth = width;
    ScreenHeight = height;
    ScreenBits = 32;
    MarginX = width / 20;
    MarginY = height / 8;
    SetUpLayout();
}

// The figure a test forms when one pass took one microsecond: its credit.
double CreditPerPass(const PixelRateTest& test)
{
    PassTotal[test.number] = 1;
    TestElapsed = 1e-6;
    return test.rate();
}

struct CreditCase {
    int width, height;
    double bitBlt, ellipse, fill, setPixel, lineTo;  // pixels credited per pass
};

const CreditCase creditCases[] = {
    {640, 480, 4.0 * 131 * 132 * 93, 13 * 13 * 80 * 0.25 * 3.142, 93.0 * 133 * 256, 133 * 2.0 * 93,
     (2 * 124 + 2 * 84 - 4) * 9 - 32 * 36},
    {800, 600, 4.0 * 171 * 172 * 123, 16 * 16 * 80 * 0.25 * 3.142, 123.0 * 173 * 256, 173 * 2.0 * 123,
     (2 * 160 + 2 * 110 - 6) * 9 - 48 * 36},
    {1024, 768, 4.0 * 227 * 228 * 165, 22 * 22 * 80 * 0.25 * 3.142, 165.0 * 229 * 256, 229 * 2.0 * 165,
     (2 * 212 + 2 * 148 - 8) * 9 - 64 * 36},
    // Test 5's last two outlines are -6 and -22 high here, credited alike.
    {1024, 600, 4.0 * 227 * 228 * 123, 16 * 16 * 80 * 0.25 * 3.142, 123.0 * 229 * 256, 229 * 2.0 * 123,
     (2 * 212 + 2 * 106 - 8) * 9 - 64 * 36},
};

TEST(TestCredits, PerPass)
{
    for (const CreditCase& c : creditCases) {
        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        Measure(c.width, c.height);
        for (const PixelRateTest* test : {&BitBltFromMemoryTest, &BitBltFromScreenTest}) {
            test->prepare(nullptr);
            EXPECT_DOUBLE_EQ(CreditPerPass(*test), c.bitBlt) << "test " << test->number;
        }
        EllipseTest.prepare(nullptr);
        EXPECT_DOUBLE_EQ(CreditPerPass(EllipseTest), c.ellipse);
        FillRectangleTest.prepare(nullptr);
        EXPECT_DOUBLE_EQ(CreditPerPass(FillRectangleTest), c.fill);
        SetPixelTest.prepare(nullptr);
        EXPECT_DOUBLE_EQ(CreditPerPass(SetPixelTest), c.setPixel);
        SetPixelTest.finish(nullptr, false);
        LineToTest.prepare(nullptr);
        LineToTest.pass(nullptr, 0);
        EXPECT_EQ(LinePixels, c.lineTo);
        LineToTest.pass(nullptr, 1);
        EXPECT_EQ(LinePixels, 2 * c.lineTo);
    }
}

// Each figure is passes x credit / seconds x 1e-6, in double precision.
TEST(TestCredits, RateFormulas)
{
    Measure(1024, 768);
    for (const PixelRateTest* test : {&BitBltFromMemoryTest, &EllipseTest, &FillRectangleTest,
                                      &SetPixelTest, &BitBltFromScreenTest}) {
        test->prepare(nullptr);
        const double perPass = CreditPerPass(*test);
        PassTotal[test->number] = 123457;
        TestElapsed = 5.25;
        EXPECT_DOUBLE_EQ(test->rate(), 123457 * perPass / 5.25 * 1e-6) << "test " << test->number;
    }
    SetPixelTest.finish(nullptr, false);
    // Test 5 divides its running pixel count; its pass count plays no part.
    LineToTest.prepare(nullptr);
    LinePixels = 4104.0 * 50;
    PassTotal[5] = 7;
    TestElapsed = 2.0;
    EXPECT_DOUBLE_EQ(LineToTest.rate(), 4104.0 * 50 / 2.0 * 1e-6);
}

// Labels and places as the progress screen shows them: test 4 draws 25
// characters, the others 24; tests 1, 4, 6 below their area, 2, 3, 5 above.
TEST(TestCredits, LabelsAndPlaces)
{
    struct { const PixelRateTest* test; const RECT* area; bool below; int count; const char* name; } cases[] = {
        {&BitBltFromMemoryTest, &RectTopLeft, true, 24, "BitBlt from memory                   "},
        {&EllipseTest, &RectEllipseGrid, false, 24, "Ellipse                          "},
        {&FillRectangleTest, &RectBottomLeft, false, 24, "Fill rectangle                    "},
        {&SetPixelTest, &RectTopRight, true, 25, "SetPixel                                  "},
        {&LineToTest, &RectBottomRight, false, 24, "LineTo                                  "},
        {&BitBltFromScreenTest, &RectTopCentre, true, 24, "BitBlt from screen                           "},
    };
    int number = 1;
    for (const auto& c : cases) {
        EXPECT_EQ(c.test->number, number++);
        EXPECT_EQ(c.test->labelArea, c.area);
        EXPECT_EQ(c.test->labelBelow, c.below);
        EXPECT_EQ(c.test->labelCount, c.count);
        EXPECT_STREQ(c.test->name, c.name);
        EXPECT_GE(strlen(c.test->name), (size_t)c.count);
    }
    EXPECT_EQ(BitBltFromScreenTest.resultFormat, nullptr);
    EXPECT_NE(BitBltFromScreenTest.segmentStart, nullptr);
    EXPECT_EQ(BitBltFromMemoryTest.segmentStart, nullptr);
}

// The result texts as the progress screen draws them.
TEST(TestCredits, ResultTexts)
{
    struct { const PixelRateTest* test; double figure; const char* text; } cases[] = {
        {&BitBltFromMemoryTest, 1234.56, "BitBlt   1234.6 MP/sec       "},
        {&EllipseTest, 98.765, "Ellipse    98.77 MP/sec      "},
        {&FillRectangleTest, 5432.1, "Fill   5432.1 MP/sec          "},
        {&SetPixelTest, 12.3456, "SetPixel   12.346 MP/sec          "},
        {&LineToTest, 0.5, "LineTo     0.50 MP/sec          "},
    };
    for (const auto& c : cases) {
        char text[64];
        snprintf(text, sizeof text, c.test->resultFormat, c.figure);
        EXPECT_STREQ(text, c.text) << "test " << c.test->number;
        EXPECT_GE(strlen(text), (size_t)c.test->labelCount);
    }
}

}  // namespace
