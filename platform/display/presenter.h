// What shows the virtual display and feeds input back. Two kinds: headless
// (nothing shown; input from the registered input source) and X11 (one X window;
// input from the server). Both push their events into the one InputSink;
// the rest of the layer never asks which kind runs.
#pragma once
#include "display/damage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace w32 {
struct Surface;
}

namespace w32::display {

class Presenter {
public:
    virtual ~Presenter() = default;

    // "headless" or "x11"; "headless" too once the X server has gone away.
    virtual const char* name() const = 0;

    // The caption of the top-level window, for a presenter that shows one.
    virtual void set_title(const char* title) = 0;

    // The asynchronous key state: whether a key is down now.
    virtual bool key_down(int vk) const = 0;

    // Brings the key state up to date now, for a reading that must not miss
    // a key that went down a moment ago (by default it already is).
    virtual void refresh_keys() {}

    // The program waits for input with nothing queued: a presenter may send
    // some now. False when no input can ever come from it.
    virtual bool program_waits() = 0;

    // Runs swap (which gives the screen surface another size, format and
    // pixels) while nothing of the presenter reads the framebuffer.
    virtual void replace_screen(const std::function<void()>& swap) = 0;

    // Memory for a framebuffer of height rows `stride` bytes apart that the
    // presenter shows without copying it first (X: a shared segment the
    // server reads), or null where it cannot (then ordinary memory serves).
    // The presenter keeps it for as long as it is the screen's. Called on
    // the program's thread before replace_screen puts the screen over it.
    virtual uint8_t* framebuffer_memory(int /*width*/, int /*height*/, int /*bits*/, ptrdiff_t /*stride*/)
    {
        return nullptr;
    }
};

std::unique_ptr<Presenter> make_headless_presenter();

// Connects to the X server ($DISPLAY), opens the window and starts the
// scan-out. Null when no server answers or it cannot show the screen; `why`
// then says why (for the message when x11 was asked for).
std::unique_ptr<Presenter> open_x11_presenter(const Surface& screen, DamageBox& damage, const char** why);

}  // namespace w32::display
