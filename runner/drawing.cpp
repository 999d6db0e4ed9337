// The drawing conventions every part of the run keeps: a brush or pen is
// made for each colour and deleted after its call; texts are clipped to the
// client area with a fixed count of characters.
#include "runner.h"

void FillArea(HDC dc, int index, const RECT& area)
{
    HBRUSH brush = CreateSolidBrush(PALETTEINDEX(index));
    HGDIOBJ previous = SelectObject(dc, brush);
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    SelectObject(dc, previous);
    DeleteObject(brush);
}

void DrawClippedText(HDC dc, int x, int y, const char* text, int count)
{
    ExtTextOutA(dc, x, y, ETO_CLIPPED, &RectClient, text, count, NULL);
}
