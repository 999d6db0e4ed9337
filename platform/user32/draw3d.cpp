// The classic 3-D look: outlines in system colours and raised boxes.
#include "user32/draw3d.h"

namespace w32::user {

void draw_edge(HDC dc, const RECT& r, int top_left, int bottom_right)
{
    if (r.right - r.left < 1 || r.bottom - r.top < 1)
        return;
    HBRUSH light = GetSysColorBrush(top_left);
    HBRUSH dark = GetSysColorBrush(bottom_right);
    RECT top{r.left, r.top, r.right - 1, r.top + 1};
    RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
    RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    FillRect(dc, &bottom, dark);
    FillRect(dc, &right, dark);
}

void draw_raised_box(HDC dc, const RECT& rect, bool pushed)
{
    RECT inner = rect;
    if (pushed) {
        draw_edge(dc, inner, COLOR_3DSHADOW, COLOR_3DSHADOW);
        InflateRect(&inner, -1, -1);
    } else {
        draw_edge(dc, inner, COLOR_3DHILIGHT, COLOR_3DDKSHADOW);
        InflateRect(&inner, -1, -1);
        draw_edge(dc, inner, COLOR_3DLIGHT, COLOR_3DSHADOW);
        InflateRect(&inner, -1, -1);
    }
    FillRect(dc, &inner, GetSysColorBrush(COLOR_3DFACE));
}

void draw_focus_rect(HDC dc, const RECT& r)
{
    COLORREF black = RGB(0, 0, 0);
    for (int x = r.left; x < r.right; x += 2) {
        SetPixel(dc, x, r.top, black);
        SetPixel(dc, x, r.bottom - 1, black);
    }
    for (int y = r.top; y < r.bottom; y += 2) {
        SetPixel(dc, r.left, y, black);
        SetPixel(dc, r.right - 1, y, black);
    }
}

}  // namespace w32::user
