// The X11 presenter: one X window that shows the framebuffer the way a
// monitor shows it, refreshed by its own scan-out thread, and the X input
// turned into the layer's input events.
#pragma once
#include "display/damage.h"
#include "display/display.h"
#include <memory>

namespace w32 {
struct Surface;
}

namespace w32::display {

class X11Presenter {
public:
    // Connects to the X server ($DISPLAY), opens the window and starts the
    // scan-out. Null when no server answers or it cannot show the screen;
    // `why` then says why (for the message when x11 was asked for).
    static std::unique_ptr<X11Presenter> open(const Surface& screen, DamageBox& damage, const char** why);
    virtual ~X11Presenter() = default;

    // Both are called from the program's thread and never wait for the X
    // server: the scan-out thread applies the title and keeps the keymap.
    virtual void set_title(const char* title) = 0;
    virtual bool key_down(int vk) const = 0;

    // True once the X server has gone away: the display is headless from then on.
    virtual bool lost() const = 0;
};

}  // namespace w32::display
