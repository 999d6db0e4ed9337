// The six progress screens drawn from a known state, and where their texts
// fall, measured with the DC's own font, measured with the DC's own font:
// the one part of the screen that differs between GDIs, since each draws its
// own system font. The pixel tests leave these boxes out on both sides.
// Uses only the runner's state and the Win32 API (the reference generator
// builds it with MinGW too).
#pragma once
#include "runner.h"

// Boxes (right and bottom exclusive) of the texts ProgressRedraw draws at
// the current TestStep; returns how many (at most 8).
inline int ProgressTextBoxes(HDC dc, RECT boxes[8])
{
    struct Text { int x, y; const char* text; int count; const RECT* clip; };
    char line[512];
    int length = snprintf(line, sizeof line,
                          "Log %s, Test seconds %d, Auto Save. Hold down ESC to kill on running. ",
                          LogName, TestSeconds);
    Text texts[8] = {
        {RectStatus.left, MarginY / 2, StatusText, StatusLength, &RectStatus},
        {MarginX, MarginY / 2 - 25, line, length, &RectClient},
        {MarginX, MarginY / 2, ProgressText, 24, &RectClient},
    };
    int n = 3;
    if (TestStep >= 2)
        texts[n++] = {RectTopLeft.left - 12, RectTopLeft.bottom + 15, TestLabel[1], 24, &RectClient};
    if (TestStep >= 3)
        texts[n++] = {RectEllipseGrid.left - 12, RectEllipseGrid.top - 30, TestLabel[2], 24, &RectClient};
    if (TestStep >= 4)
        texts[n++] = {RectBottomLeft.left - 12, RectBottomLeft.top - 30, TestLabel[3], 24, &RectClient};
    if (TestStep >= 5)
        texts[n++] = {RectTopRight.left - 12, RectTopRight.bottom + 15, TestLabel[4], 25, &RectClient};
    if (TestStep >= 6)
        texts[n++] = {RectBottomRight.left - 12, RectBottomRight.top - 30, TestLabel[5], 24, &RectClient};
    for (int i = 0; i < n; ++i) {
        SIZE size = {0, 0};
        GetTextExtentPoint32A(dc, texts[i].text, texts[i].count, &size);
        RECT box = {texts[i].x, texts[i].y, texts[i].x + size.cx, texts[i].y + size.cy};
        IntersectRect(&boxes[i], &box, texts[i].clip);
    }
    return n;
}

// Draws the screens of TestStep 1 to 6 after SetUpPicture, in the state the
// tests leave (grid places from test 2, the snapshot test 4 takes after the
// redraw that closes its last segment), with placeholder labels, calling
// shot(n) after screen n.
template <class Shot>
void DrawProgressScreens(HDC dc, Shot shot)
{
    EscapeKeyState = (SHORT)GetAsyncKeyState(VK_ESCAPE);
    SetBatchCounts();
    TestElapsed = 0;
    for (int k = 1; k <= 6; ++k)
        snprintf(TestLabel[k], sizeof TestLabel[k], "Label %d                                 ", k);
    for (int step = 1; step <= 6; ++step) {
        TestStep = step;
        if (step == 3)
            EllipseTest.prepare(dc);
        if (step == 5) {
            TestStep = 4;
            SetPixelTest.prepare(dc);
            ProgressRedraw(dc);
            SetPixelTest.finish(dc, true);
            TestStep = 5;
        }
        ProgressRedraw(dc);
        shot(step);
    }
}
