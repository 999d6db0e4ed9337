// Placeholders for the input seam until the window manager lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "user32/input.h"

namespace w32::input {
void post_close_request() {}
void post_mouse(UINT message, int x, int y) {}
void post_key(UINT message, int vk) {}
}  // namespace w32::input
