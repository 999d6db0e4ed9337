// Tests 7 and 8: whole frames per second over the whole client area, timed
// from one clock start with no segments and no progress redraw; the running
// rate is shown after every frame.
#include "runner.h"
#include <limits.h>

static void ShowFrameRate(HDC dc, const char* format, double rate)
{
    snprintf(ProgressText, sizeof ProgressText, format, rate);
    ExtTextOutA(dc, RectTopCentre.left, 1, ETO_CLIPPED, &RectClient, ProgressText, 45, NULL);
}

static bool EscapeAfterFrame()
{
    if (!EscapeRequested())
        return false;
    EscapeFlag = 1;
    TestStep = 9;
    return true;
}

// 10000 points in table order as one path, 50 lines to a colour. The
// position is set once, so each frame starts where the last one ended.
static void DrawLinesFrame(HDC dc)
{
    int i = 0, k = 1;
    for (int colour = 0; colour < 200; ++colour) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(k));
        HGDIOBJ previous = SelectObject(dc, pen);
        for (int line = 0; line < 50; ++line, ++i)
            LineTo(dc, RandomPointX[i], RandomPointY[i]);
        SelectObject(dc, previous);
        DeleteObject(pen);
        if (++k > 220)
            k = 1;
    }
}

void TestTenThousandLines(HDC dc)
{
    FillArea(dc, 0, RectClient);
    snprintf(ProgressText, sizeof ProgressText, " 10000 lines                        ");
    DrawClippedText(dc, MarginX, MarginY / 2, ProgressText, 24);
    PassTotal[7] = 0;
    MoveToEx(dc, 1, 1, NULL);
    StartClock();
    do {
        DrawLinesFrame(dc);
        PassTotal[7] += 1;
        ReadElapsed();
        ResultSet[7] = PassTotal[7] / LastElapsed;
        ShowFrameRate(dc, " 10000 Lines %6.2f Frames Per Second                   ", ResultSet[7]);
        if (EscapeAfterFrame())
            return;
    } while ((double)TestSeconds > LastElapsed);
}

// Two mirrored streams of 500 ellipses each, growing over 20 steps of 25
// moves; RepeatFactor draws each one that many times.
bool DrawEllipseFrame(HDC dc)
{
    const int W = ScreenWidth, H = ScreenHeight;
    const int a = (W - 60) / 30, b = (H - 60) / 30;
    const double dx = a * 0.04, dy = b * 0.04;
    int left = 0, top = 0, right = a, bottom = b;
    int k = 1;
    for (int step = 0; step < 20; ++step) {
        double fx = 0.0, fy = 0.0;
        for (int move = 0; move < 25; ++move) {
            fx = fx + dx;
            fy = fy + dy;
            const int ix = (int)fx, iy = (int)fy;
            for (int repeat = 0; repeat < RepeatFactor; ++repeat) {
                HBRUSH brush = CreateSolidBrush(PALETTEINDEX(k));
                HGDIOBJ previous = SelectObject(dc, brush);
                Ellipse(dc, left + ix, top + iy, right + ix, bottom + iy);
                Ellipse(dc, W - 1 - (right + ix), top + iy, W - (left + ix), bottom + iy);
                SelectObject(dc, previous);
                DeleteObject(brush);
            }
            if (++k > 220)
                k = 1;
        }
        left += a - W / 100;
        right += a + W / 100;
        top += b - H / 100;
        bottom += b + H / 100;
        if (EscapeRequested()) {
            EscapeFlag = 1;
            return false;
        }
    }
    return true;
}

void TestThousandEllipses(HDC dc)
{
    FillArea(dc, 0, RectClient);
    PassTotal[8] = 0;
    RepeatFactor = 1;
    StartClock();
    // An uncounted frame finds how many repeats make a frame last a second.
    if (!DrawEllipseFrame(dc))
        return;
    ReadElapsed();
    if (LastElapsed < 1.0 && LastElapsed > 0.0)
        RepeatFactor = 1.0 / LastElapsed < (double)INT_MAX ? (int)(1.0 / LastElapsed) : INT_MAX;
    StartClock();
    do {
        if (!DrawEllipseFrame(dc))
            return;
        PassTotal[8] += RepeatFactor;
        ReadElapsed();
        ResultSet[8] = PassTotal[8] / LastElapsed;
        ShowFrameRate(dc, " 1000 Ellipses %6.2f Frames Per Second                   ", ResultSet[8]);
        if (EscapeAfterFrame())
            return;
    } while (TestSeconds > LastElapsed);
}
