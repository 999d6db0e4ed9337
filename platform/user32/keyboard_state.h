// What the input seam tells the key state (thread-safe: the presenter's
// thread calls these).
#pragma once
#include <windows.h>

namespace w32::user {

void note_presenter_key(int vk, bool down);
void note_mouse_button(int button, bool down);  // 0 left, 1 right, 2 middle

// A message the program took from its queue (program's thread): key and
// button messages move GetKeyState's keys.
void note_key_message(UINT message, int vk);

}  // namespace w32::user
