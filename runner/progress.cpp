// The progress screen: repainted before the first test, after every timing
// segment of tests 1 to 6 and after each of tests 1 to 5, always outside the
// timed intervals. Each finished test's area is shown in its finished state.
#include "runner.h"

static void FrameAreas(HDC dc)
{
    const RECT* const areas[] = {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight,
                                 &RectEllipseGrid, &RectTopCentre, &RectMiddleBand};
    for (int k = 0; k < 12; ++k) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(180 + 4 * k));
        HGDIOBJ previous = SelectObject(dc, pen);
        for (const RECT* a : areas)
            Rectangle(dc, a->left - 12 + k, a->top - 12 + k, a->right + 12 - k, a->bottom + 12 - k);
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
}

static void DrawTexts(HDC dc)
{
    ExtTextOutA(dc, RectStatus.left, MarginY / 2, ETO_CLIPPED, &RectStatus, StatusText, StatusLength, NULL);

    char line[512];
    int length = snprintf(line, sizeof line,
                          "Log %s, Test seconds %d, Auto Save. Hold down ESC to kill on running. ",
                          LogName, TestSeconds);
    if (length > (int)sizeof line - 1)
        length = (int)sizeof line - 1;
    SetBkColor(dc, PALETTEINDEX(7));
    SetTextColor(dc, PALETTEINDEX(1));
    DrawClippedText(dc, MarginX, MarginY / 2 - 25, line, length);
    // Black on white from here on, for this screen and every test's texts.
    SetBkColor(dc, PALETTEINDEX(15));
    SetTextColor(dc, PALETTEINDEX(0));

    snprintf(ProgressText, sizeof ProgressText, " %5.1f seconds                         ", TestElapsed);
    DrawClippedText(dc, MarginX, MarginY / 2, ProgressText, 24);
}

static void DrawEllipseGrid(HDC dc)
{
    for (int col = 0; col < GridColumns; ++col)
        for (int row = 0; row < 8; ++row) {
            HBRUSH brush = CreateSolidBrush(PALETTEINDEX(RandomColours[8 * col + row]));
            HGDIOBJ previous = SelectObject(dc, brush);
            Ellipse(dc, GridX[col], GridY[row], GridX[col] + EllipseCell, GridY[row] + EllipseCell);
            SelectObject(dc, previous);
            DeleteObject(brush);
        }
}

// Test 5's nine outlines as one square spiral, each lap h inside the last.
static void DrawSpiral(HDC dc)
{
    const RECT& r = RectBottomRight;
    const int s = ScreenWidth > 800 ? 16 : ScreenWidth == 800 ? 12 : 8;
    const int h = s / 2;
    int x = r.left + h, y = r.top + h, dx = (r.right - r.left) - s, dy = (r.bottom - r.top) - s;
    HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(10));
    HGDIOBJ previous = SelectObject(dc, pen);
    MoveToEx(dc, x, y, NULL);
    for (int lap = 0; lap < 9; ++lap) {
        LineTo(dc, x + dx, y);
        LineTo(dc, x + dx, y + dy);
        LineTo(dc, x, y + dy);
        y += h;
        LineTo(dc, x, y);
        dx -= s;
        dy -= s;
        x += h;
    }
    SelectObject(dc, previous);
    DeleteObject(pen);
}

int ProgressRedraw(HDC dc)
{
    if (EscapeRequested()) {
        EscapeFlag = 1;
        TestStep = 9;
        return 0;
    }

    FillArea(dc, 7, RectClient);
    FrameAreas(dc);
    if (TestStep == 1) {
        FillArea(dc, 0, RectEllipseGrid);
        FillArea(dc, 0, RectTopCentre);
    }
    DrawTexts(dc);
    const RECT& band = RectMiddleBand;
    BitBlt(dc, band.left, band.top, band.right - band.left, band.bottom - band.top, BandDC, 0, 0, SRCCOPY);

    if (TestStep >= 2) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(3));
        HGDIOBJ previous = SelectObject(dc, brush);
        const RECT* const areas[] = {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight,
                                     &RectTopCentre};
        for (const RECT* a : areas)
            Rectangle(dc, a->left, a->top, a->right, a->bottom);
        SelectObject(dc, previous);
        DeleteObject(brush);
        FillArea(dc, 7, RectEllipseGrid);
        const RECT& a = RectTopLeft;
        DrawClippedText(dc, a.left - 12, a.bottom + 15, TestLabel[1], 24);
        BitBlt(dc, a.left + 1, a.top, a.right - a.left + 1, a.bottom - a.top, PictureDC, 0, 0, SRCCOPY);
    }
    if (TestStep >= 3) {
        DrawEllipseGrid(dc);
        DrawClippedText(dc, RectEllipseGrid.left - 12, RectEllipseGrid.top - 30, TestLabel[2], 24);
    }
    if (TestStep >= 4) {
        FillArea(dc, 12, RectBottomLeft);
        DrawClippedText(dc, RectBottomLeft.left - 12, RectBottomLeft.top - 30, TestLabel[3], 24);
    }
    if (TestStep >= 5) {
        const RECT& a = RectTopRight;
        BitBlt(dc, a.left + 1, a.top, a.right - a.left + 1, a.bottom - a.top, SnapshotDC, 0, 0, SRCCOPY);
        FillArea(dc, 0, RectBottomRight);
        DrawClippedText(dc, a.left - 12, a.bottom + 15, TestLabel[4], 25);
    }
    if (TestStep >= 6) {
        DrawSpiral(dc);
        DrawClippedText(dc, RectBottomRight.left - 12, RectBottomRight.top - 30, TestLabel[5], 24);
    }
    return 1;
}
