// Input from the presenter to the window manager. The presenter may run on
// its own thread: every call here is thread-safe and only queues the event;
// the program's thread takes it the next time it looks at its message queue.
#pragma once
#include <windows.h>

namespace w32::input {

// The X window's close button: WM_CLOSE to the active top-level window.
void post_close_request();

// Mouse: WM_MOUSEMOVE, WM_LBUTTONDOWN or WM_LBUTTONUP at a screen point.
void post_mouse(UINT message, int x, int y);

// Keyboard: WM_KEYDOWN or WM_KEYUP for a virtual key.
void post_key(UINT message, int vk);

}  // namespace w32::input
