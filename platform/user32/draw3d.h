// The classic 3-D look shared by frames, buttons, message boxes and dialogs.
#pragma once
#include <windows.h>

namespace w32::user {

// A one-pixel outline: top and left in one system colour, bottom and right
// in another (indices COLOR_...).
void draw_edge(HDC dc, const RECT& rect, int top_left, int bottom_right);

// A raised box in the button face colour (sunken when pushed).
void draw_raised_box(HDC dc, const RECT& rect, bool pushed);

// The dotted focus rectangle, one pixel wide, every other pixel.
void draw_focus_rect(HDC dc, const RECT& rect);

}  // namespace w32::user
