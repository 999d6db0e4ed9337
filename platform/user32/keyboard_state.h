// What the input seam tells the key state (thread-safe: the presenter's
// thread calls these).
#pragma once

namespace w32::user {

void note_presenter_key(int vk, bool down);
void note_mouse_button(int button, bool down);  // 0 left, 1 right, 2 middle

}  // namespace w32::user
