// Tests 1 and 6: BitBlt from a memory DC holding the picture, and from one
// screen area to the others. A pass paints every corner area with a run of
// shrinking strips, then a run of growing ones, all flush with its right edge.
#include "runner.h"

static int StripWidth;   // w: width of a corner area
static int StripRows;    // h: height of every copy
static int StripCount;   // n = w - 1 strips per run
static HDC StripSource;
static int SourceX, SourceY;

static void MeasureStrips(int test)
{
    StripWidth = RectTopLeft.right - RectTopLeft.left;
    StripRows = RectTopLeft.bottom - RectTopLeft.top;
    StripCount = StripWidth - 1;
    PassCredit[test] = StripWidth * 4.0 * 0.5 * (StripRows + 1);
}

static void StripPass(HDC dc, int)
{
    const RECT* const areas[4] = {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight};
    const int n = StripCount, h = StripRows;
    for (int i = 0; i < n; ++i)
        for (const RECT* a : areas)
            BitBlt(dc, a->left + 1 + i, a->top, n - i, h, StripSource, SourceX, SourceY, SRCCOPY);
    for (int i = 0; i < n; ++i)
        for (const RECT* a : areas)
            BitBlt(dc, a->left + n - i, a->top, i + 1, h, StripSource, SourceX, SourceY, SRCCOPY);
}

// Credits 4n(n + 1)(h + 1) pixels a pass: h + 1 rows where h are copied.
static double StripRate(int test)
{
    return PassTotal[test] * PassCredit[test] * (2.0 * StripCount) / TestElapsed * 0.000001;
}

static void PrepareFromMemory(HDC dc)
{
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(0));
    HGDIOBJ previous = SelectObject(dc, brush);
    const RECT* const areas[] = {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight,
                                 &RectEllipseGrid, &RectTopCentre};
    for (const RECT* a : areas)
        Rectangle(dc, a->left, a->top, a->right, a->bottom);
    SelectObject(dc, previous);
    DeleteObject(brush);
    MeasureStrips(1);
    StripSource = PictureDC;
    SourceX = SourceY = 0;
}

static void PrepareFromScreen(HDC dc)
{
    MeasureStrips(6);
    StripSource = dc;
    SourceX = RectTopCentre.left;
    SourceY = RectTopCentre.top;
}

// The progress screen has just put the picture into RectTopLeft.
static void CopyPictureToCentre(HDC dc)
{
    BitBlt(dc, RectTopCentre.left, RectTopCentre.top, StripWidth, StripRows, dc, RectTopLeft.left,
           RectTopLeft.top, SRCCOPY);
}

static double RateFromMemory() { return StripRate(1); }
static double RateFromScreen() { return StripRate(6); }

const PixelRateTest BitBltFromMemoryTest = {
    1, "BitBlt from memory                   ", PrepareFromMemory, nullptr,
    &RectTopLeft, true, 24, StripPass, RateFromMemory, "BitBlt %8.1f MP/sec       ", nullptr,
};

const PixelRateTest BitBltFromScreenTest = {
    6, "BitBlt from screen                           ", PrepareFromScreen, CopyPictureToCentre,
    &RectTopCentre, true, 24, StripPass, RateFromScreen, nullptr, nullptr,
};

void TestBitBltFromMemory(HDC dc) { RunPixelRateTest(dc, BitBltFromMemoryTest); }
void TestBitBltFromScreen(HDC dc) { RunPixelRateTest(dc, BitBltFromScreenTest); }
