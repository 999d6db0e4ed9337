// The random tables and the TestLayout: every rectangle the tests and the
// progress screen use, computed once from the screen size. Integer division
// truncates toward zero throughout, as the figures depend on it.
#include "runner.h"

static unsigned int RandomState;

void SeedRandom(unsigned int seed)
{
    RandomState = seed;
}

int NextRandom()
{
    RandomState = RandomState * 1103515245u + 12345u;
    return (int)((RandomState >> 16) & 0x7FFF);
}

static void FillRandomTables()
{
    SeedRandom(123);
    for (int i = 0; i < 512; ++i)
        RandomColours[i] = (int)(NextRandom() * (1.0 / 32768) * 220.0) + 1;
    for (int k = 0; k < 10000; ++k) {
        RandomPointX[k] = (int)(NextRandom() * (1.0 / 32768) * ScreenWidth);
        RandomPointY[k] = (int)(NextRandom() * (1.0 / 32768) * (ScreenHeight - 10)) + 10;
    }
}

static void ComputeLayout()
{
    const int W = ScreenWidth, H = ScreenHeight, B = ScreenBits;
    const int mx = MarginX, my = MarginY;

    SetRect(&RectTopLeft, mx + 14, my + 14, W / 4 + mx - 14, H / 4 + my - 14);
    CentreHalfWidth = (RectTopLeft.right - RectTopLeft.left + 1) / 2;
    SetRect(&RectBottomLeft, mx + 14, H - my - H / 4 + 14, W / 4 + mx - 14, H - my - 14);
    SetRect(&RectTopRight, W - mx - W / 4 + 14, my + 14, W - mx - 14, H / 4 + my - 14);
    SetRect(&RectBottomRight, W - mx - W / 4 + 14, H - my - H / 4 + 14, W - mx - 14, H - my - 14);

    EllipseCell = (H / 4 - 16) / 8;
    GridColumns = 10;
    const int c = EllipseCell;
    const int half = (10 * c) / 2;
    SetRect(&RectEllipseGrid, W / 2 - half + 1, H - my - 8 * c - 11, W / 2 + half - 1, H - my - 13);

    // The status line sits just inside the grid's width, widened for narrow
    // screens and for the longer depth texts.
    int left = W / 2 - half + 2, right = W / 2 + half - 2;
    if (W < 800)
        right += 30;
    if (B > 7) {
        left -= 30;
        right += 30;
    }
    SetRect(&RectStatus, left, my / 2, right, my - 10);

    SetRect(&RectTopCentre, W / 2 - CentreHalfWidth, my + 14, W / 2 + CentreHalfWidth, H / 4 + my - 14);
    SetRect(&RectMiddleBand, mx + 14, H / 4 + my + my / 2, W - mx - 14, H - my - H / 4 - my / 2 - 14);
}

void SetUpLayout()
{
    FillRandomTables();
    ComputeLayout();
}
