// What the window manager (user32) needs from GDI: device contexts that draw
// into the screen at a window's client origin, clipped to its visible area.
#pragma once
#include <windows.h>

namespace w32 {
struct Surface;
}

namespace w32::gdi {

// A DC on the screen with its origin at (origin_x, origin_y) in screen
// coordinates and drawing clipped to clip (screen coordinates). Through a
// change of setting it takes the new format and its clip is cut to the new
// screen, until it is placed again.
HDC create_screen_dc(int origin_x, int origin_y, const RECT& clip);

// Moves an existing screen DC (a window moved or was resized).
void set_screen_dc_geometry(HDC dc, int origin_x, int origin_y, const RECT& clip);

// The same with holes: the DC draws in clip minus every hole (screen
// coordinates), such as the windows in front of the DC's window.
void set_screen_dc_geometry(HDC dc, int origin_x, int origin_y, const RECT& clip, const RECT* holes, int hole_count);

// The DC's clip as disjoint rectangles (surface coordinates), in bands from
// the top; returns how many there are, of which up to capacity are stored.
int screen_dc_clip(HDC dc, RECT* rects, int capacity);

// Puts a DC's attributes back to the defaults (for DCs that are not owned).
void reset_dc_state(HDC dc);

// A bitmap of the given bits per pixel (8, 16, 24, 32), whatever the
// display's format: lets tests draw in every format in one process.
HBITMAP create_bitmap_with_bits(int width, int height, int bits);

// The pixels of a bitmap (for benchmarks that compare with plain copies).
const Surface* bitmap_surface(HBITMAP bitmap);

// FillRect's drawing with a real brush (USER32 maps system-colour brushes).
int fill_rect(HDC dc, const RECT* rect, HBRUSH brush);

}  // namespace w32::gdi
