// The virtual display: one framebuffer per process in the pixel format of the
// display setting in force, and the presenter that shows it.
#pragma once
#include <windows.h>

#include <atomic>

#include "display/damage.h"
#include <cstddef>
#include <cstdint>
#include <string>

namespace w32 {
struct Surface;

namespace display {

struct Mode {
    int width = 1024;
    int height = 768;
    int bits = 32;
    int hz = 60;
};

// Parses "WIDTHxHEIGHTxBITS[@HZ]" (Hz 60 when left out); false when the
// text is not one: bits other than 8/16/24/32, a side past 16384, a rate
// past 1000 Hz, anything before, between or after the numbers.
bool parse_mode(const char* text, Mode& mode);

// "WIDTHxHEIGHTxBITS@HZ", cut to fit size.
void format_mode(const Mode& mode, char* out, size_t size);

// The stored setting (a one-line file in W32_CONFIG_DIR, else
// $XDG_CONFIG_HOME/w32layer, else ~/.config/w32layer). stored_mode is false
// when there is none; store_mode is false when it cannot be written.
bool stored_mode(Mode& mode);
bool store_mode(const Mode& mode);

// The setting in force for this process: W32_DISPLAY, else the stored
// setting, else 1024 x 768 x 32 at 60 Hz.
const Mode& mode();

// The screen's framebuffer, made on first use in mode()'s format.
Surface& screen();

// Switches the virtual display to another setting in place: a new
// framebuffer in the new format (cleared), the presenter follows (the X
// window takes the new size, scaled down when larger than the X screen),
// mode() returns it, the whole screen counts as changed, and the system
// palette stays. The screen() object stays the same, so DCs keep pointing at
// it, and the functions given to follow_screen_changes run before set_mode
// returns (GDI cuts every screen DC's clip to the new screen and takes its
// format there). False when no framebuffer of that size can be made (the
// old setting then stays, and nothing is called).
bool set_mode(const Mode& mode);

// Registers a function for set_mode to call after each change of setting,
// on the thread that changed it; registering one again adds nothing. The
// modules above the display (GDI's screen DCs) keep what they derive from
// the screen current this way, at no cost to their drawing calls.
void follow_screen_changes(void (*follow)());

// Grows by one with each change of setting.
uint32_t screen_generation();

// Marks an area of the screen as changed (screen coordinates, right and
// bottom exclusive). Cheap: drawing calls it once per primitive.
void damage(int left, int top, int right, int bottom);

// What changed since the presenter's last scan-out, and whether anything
// changed since the last snapshot look.
extern DamageBox screen_damage;
extern std::atomic<bool> screen_changed;

// damage() for an area already inside the screen and not empty: inline,
// because GDI calls it for every primitive, single pixels included.
inline __attribute__((always_inline)) void damage_inside(int left, int top, int right, int bottom)
{
    screen_damage.add(left, top, right, bottom);
    if (!screen_changed.load(std::memory_order_relaxed))
        screen_changed.store(true, std::memory_order_relaxed);
}

// damage_inside() for one pixel.
inline __attribute__((always_inline)) void damage_point(int x, int y)
{
    screen_damage.add_point(x, y);
    if (!screen_changed.load(std::memory_order_relaxed))
        screen_changed.store(true, std::memory_order_relaxed);
}

// Whether the screen changed since the last call (the snapshot look), and
// from now on it counts as unchanged.
inline bool take_screen_changed()
{
    const bool changed = screen_changed.exchange(false, std::memory_order_relaxed);
    screen_damage.forget_covers();  // damage_known() now answers false
    return changed;
}

// True when damage_inside() of the area would change nothing: the box
// covers it and the screen is marked changed. Lets the hottest calls keep
// the marking out of line.
inline __attribute__((always_inline)) bool damage_known(int left, int top, int right, int bottom)
{
    return screen_damage.covers(left, top, right, bottom) && screen_changed.load(std::memory_order_relaxed);
}

// The program waits for input with nothing queued (GetMessage,
// WaitMessage): the presenter may send input now (headless: the next event
// of the input script). False when no input can ever arrive from it.
bool program_waits();

// The asynchronous key state of the presenter: the X server's keymap, or
// the keys the input script holds down.
bool key_down(int vk);

// Waits until key_down answers from the keyboard as it stands now (under
// X11 the keymap is otherwise read once a frame).
void refresh_keys();

// Whether the screen (and its presenter) exists yet: screen() makes it.
bool screen_made();

// "headless" or "x11" (for messages and benchmarks' labels).
const char* presenter_name();

// Whether input can reach the program through the presenter: an X server
// is connected, or an input source is registered (the input script).
// Headless without one nothing ever comes, so whoever needs an answer then
// has to ask elsewhere (the terminal).
bool presenter_delivers_input();

// The title of the top-level window, shown as the X window's title.
void set_title(const char* title);

}  // namespace display
}  // namespace w32
