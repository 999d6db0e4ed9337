// Tests 2 to 5: filled ellipses, filled rectangles, single pixels and
// one-pixel lines. Every colour change makes a new brush or pen inside the
// timed interval, as a program drawing in many colours pays for it.
#include "runner.h"

// ---------------------------------------------------------------- 2: Ellipse

static void PrepareEllipse(HDC)
{
    GridX[0] = RectEllipseGrid.left - 1;
    GridY[0] = RectEllipseGrid.top - 1;
    for (int i = 1; i < GridColumns; ++i) {
        GridX[i] = GridX[i - 1] + EllipseCell;
        GridY[i] = GridY[i - 1] + EllipseCell;
    }
    // 80 circles of diameter EllipseCell.
    PassCredit[2] = EllipseCell * EllipseCell * (GridColumns * 8) * 0.25 * 3.142;
}

// The colours shift one table entry a pass: entries 0 to 103 over a batch.
static void EllipsePass(HDC dc, int p)
{
    for (int c = 0; c < GridColumns; ++c)
        for (int r = 0; r < 8; ++r) {
            HBRUSH brush = CreateSolidBrush(PALETTEINDEX(RandomColours[p + 8 * c + r]));
            HGDIOBJ previous = SelectObject(dc, brush);
            Ellipse(dc, GridX[c], GridY[r], GridX[c] + EllipseCell, GridY[r] + EllipseCell);
            SelectObject(dc, previous);
            DeleteObject(brush);
        }
}

static double EllipseRate()
{
    return PassTotal[2] * PassCredit[2] / TestElapsed * 0.000001;
}

// --------------------------------------------------------- 3: Fill rectangle

static void PrepareFillRectangle(HDC)
{
    const RECT& a = RectBottomLeft;
    PassCredit[3] = (double)(a.bottom - a.top + 1) * (a.right - a.left + 1);
}

// 86 colours, three areas each.
static void FillRectanglePass(HDC dc, int)
{
    for (int j = 0; j < 256; j += 3) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(RandomColours[j]));
        HGDIOBJ previous = SelectObject(dc, brush);
        const RECT* const areas[] = {&RectBottomLeft, &RectTopRight, &RectBottomRight};
        for (const RECT* a : areas)
            Rectangle(dc, a->left, a->top, a->right, a->bottom);
        SelectObject(dc, previous);
        DeleteObject(brush);
    }
}

// Credits 256 rectangles a pass, of (width + 1) x (height + 1) pixels.
static double FillRectangleRate()
{
    return PassTotal[3] * PassCredit[3] * 256 / TestElapsed * 0.000001;
}

// --------------------------------------------------------------- 4: SetPixel

static HBRUSH SetPixelBrush;
static HGDIOBJ BrushBeforeSetPixel;
static int ColourCounter;

// The index-14 brush stays selected for the whole test, redraws included.
static void PrepareSetPixel(HDC dc)
{
    SetPixelBrush = CreateSolidBrush(PALETTEINDEX(14));
    BrushBeforeSetPixel = SelectObject(dc, SetPixelBrush);
    const RECT& a = RectTopRight;
    PassCredit[4] = (a.right - a.left + 1) * 2.0 * (a.bottom - a.top + 1);
}

static void SetPixelColumn(HDC dc, int x, int top, int bottom)
{
    for (int y = top; y <= bottom; ++y) {
        SetPixel(dc, x, y, PALETTEINDEX(RandomColours[ColourCounter]));
        if (++ColourCounter > 500)
            ColourCounter = 0;
    }
}

// Both areas share their left and right edges; edges inclusive.
static void SetPixelPass(HDC dc, int p)
{
    if (p == 0)
        ColourCounter = 0;
    const RECT& top = RectTopRight;
    const RECT& bottom = RectBottomRight;
    Rectangle(dc, top.left, top.top, top.right, top.bottom);
    Rectangle(dc, bottom.left, bottom.top, bottom.right, bottom.bottom);
    for (int x = top.left; x <= top.right; ++x) {
        SetPixelColumn(dc, x, top.top, top.bottom);
        SetPixelColumn(dc, x, bottom.top, bottom.bottom);
    }
}

static double SetPixelRate()
{
    return PassTotal[4] * PassCredit[4] / TestElapsed * 0.000001;
}

static void FinishSetPixel(HDC dc, bool completed)
{
    SelectObject(dc, BrushBeforeSetPixel);
    DeleteObject(SetPixelBrush);
    SetPixelBrush = NULL;
    if (completed)
        TakeSnapshot(dc);
}

// ----------------------------------------------------------------- 5: LineTo

static int LineStep, HalfStep;
static int FirstWidth, FirstHeight, FirstX, FirstY;
static int LineColour;

static void PrepareLineTo(HDC)
{
    LineStep = ScreenWidth > 800 ? 16 : ScreenWidth == 800 ? 12 : 8;
    HalfStep = LineStep / 2;
    LinePixels = 0.0;
    const RECT& r = RectBottomRight;
    FirstWidth = r.right - r.left - LineStep;
    FirstHeight = r.bottom - r.top - LineStep;
    FirstX = r.left + HalfStep;
    FirstY = r.top + HalfStep;
    LineColour = 1;
}

// Nine nested outlines as one path. Each ends t down the next one's top
// line, so that line is t longer than the a credited for it.
static void LineToPass(HDC dc, int)
{
    const int s = LineStep, t = HalfStep;
    int a = FirstWidth, v = FirstHeight, x = FirstX, y = FirstY;
    MoveToEx(dc, x, y, NULL);
    HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(LineColour));
    HGDIOBJ previous = SelectObject(dc, pen);
    for (int outline = 0; outline < 9; ++outline) {
        LineTo(dc, x + a, y);
        LineTo(dc, x + a, y + v);
        LineTo(dc, x, y + v);
        LineTo(dc, x, y + t);
        LinePixels += 2 * a + 2 * v - t;
        y += t;
        x += t;
        a -= s;
        v -= s;
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
    if (++LineColour > 15)
        LineColour = 1;
}

static double LineToRate()
{
    return LinePixels / TestElapsed * 0.000001;
}

// ------------------------------------------------------------------- table

const PixelRateTest EllipseTest = {
    2, "Ellipse                          ", PrepareEllipse, nullptr,
    &RectEllipseGrid, false, 24, EllipsePass, EllipseRate, "Ellipse %8.2f MP/sec      ", nullptr,
};
const PixelRateTest FillRectangleTest = {
    3, "Fill rectangle                    ", PrepareFillRectangle, nullptr,
    &RectBottomLeft, false, 24, FillRectanglePass, FillRectangleRate, "Fill %8.1f MP/sec          ",
    nullptr,
};
const PixelRateTest SetPixelTest = {
    4, "SetPixel                                  ", PrepareSetPixel, nullptr,
    &RectTopRight, true, 25, SetPixelPass, SetPixelRate, "SetPixel %8.3f MP/sec          ",
    FinishSetPixel,
};
const PixelRateTest LineToTest = {
    5, "LineTo                                  ", PrepareLineTo, nullptr,
    &RectBottomRight, false, 24, LineToPass, LineToRate, "LineTo %8.2f MP/sec          ", nullptr,
};

void TestEllipse(HDC dc) { RunPixelRateTest(dc, EllipseTest); }
void TestFillRectangle(HDC dc) { RunPixelRateTest(dc, FillRectangleTest); }
void TestSetPixel(HDC dc) { RunPixelRateTest(dc, SetPixelTest); }
void TestLineTo(HDC dc) { RunPixelRateTest(dc, LineToTest); }
