// The virtual display: one framebuffer per process in the pixel format of the
// display setting in force, and the presenter that shows it.
#pragma once
#include <windows.h>

namespace w32 {
struct Surface;

namespace display {

struct Mode {
    int width = 1024;
    int height = 768;
    int bits = 32;
    int hz = 60;
};

// Parses "WIDTHxHEIGHTxBITS[@HZ]"; false when the text is not one.
bool parse_mode(const char* text, Mode& mode);

// The setting in force for this process: W32_DISPLAY, else the stored
// setting, else 1024 x 768 x 32 at 60 Hz.
const Mode& mode();

// The screen's framebuffer, made on first use in mode()'s format.
Surface& screen();

// Marks an area of the screen as changed (screen coordinates, right and
// bottom exclusive). Cheap: drawing calls it once per primitive.
void damage(int left, int top, int right, int bottom);

// Called each time the program looks at its message queue: lets the
// presenter deliver input, and writes a snapshot when W32_SNAPSHOT_DIR is set
// and the screen changed since the last one.
void queue_looked_at();

// The title of the top-level window, shown as the X window's title.
void set_title(const char* title);

// True when the X11 presenter shows the display.
bool presenting_on_x11();

// Key state from the X server's keymap (only when presenting on X11).
bool x11_key_down(int vk);

}  // namespace display
}  // namespace w32
