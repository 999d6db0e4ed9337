// Placeholders for the display until the real one lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "display/display.h"
#include "gdi32/surface.h"

namespace w32::display {
bool parse_mode(const char* text, Mode& mode) { return false; }
const Mode& mode() { static Mode m; return m; }
Surface& screen() { static Surface s; return s; }
void damage(int left, int top, int right, int bottom) {}
void queue_looked_at() {}
void set_title(const char* title) {}
bool presenting_on_x11() { return false; }
bool x11_key_down(int vk) { return false; }
}  // namespace w32::display
