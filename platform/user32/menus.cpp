// Menus: not yet built.
#include "user32/window_manager.h"

namespace w32::user {

bool menu_next_click(UINT, POINT&) { return false; }

}  // namespace w32::user
