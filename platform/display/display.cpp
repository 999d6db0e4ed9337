// The virtual display: the framebuffer of the setting in force, the record
// of what changed on it, the presenter, and the snapshots.
#include "display/display.h"
#include "display/damage.h"
#include "display/png_writer.h"
#include "display/settings.h"
#include "display/x11_presenter.h"
#include "surface/surface.h"

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace w32::display {

DamageBox screen_damage;
std::atomic<bool> screen_changed{false};

namespace {

// What queue_looked_at() needs to write DIR/0001.png, 0002.png, ...
struct Snapshots {
    std::string dir;
    unsigned next = 1;
    uint32_t generation = 0;      // of the system palette at the last look
    std::vector<uint8_t> last;    // RGB of the last snapshot written
    std::vector<uint8_t> now;
    bool warned = false;
};

void screen_to_rgb(const Surface& s, std::vector<uint8_t>& rgb)
{
    const size_t row = size_t(s.width) * 3;
    rgb.resize(row * size_t(s.height));
    for (int y = 0; y < s.height; ++y) surface_to_rgb24(s, 0, y, s.width, rgb.data() + row * size_t(y));
}

// The setting in force; set_mode changes it.
Mode& mode_in_force()
{
    static Mode in_force = choose_mode(std::getenv("W32_DISPLAY"), config_dir());
    return in_force;
}

struct State {
    // DCs keep a pointer to the screen surface, so it stays one object whose
    // fields a change of setting replaces; `owned` holds its pixels.
    std::unique_ptr<Surface, void (*)(Surface*)> owned{nullptr, nullptr};
    Surface shown;
    Surface* screen = &shown;
    Snapshots shots;
    std::unique_ptr<X11Presenter> x11;

    State()
    {
        const Mode& m = mode();
        owned = create_surface(m.width, m.height, m.bits);
        if (owned) shown = *owned;
        else std::fprintf(stderr, "w32: no framebuffer for %dx%dx%d\n", m.width, m.height, m.bits);
        screen->is_screen = true;
        if (const char* dir = std::getenv("W32_SNAPSHOT_DIR"); dir && *dir) {
            shots.dir = dir;
            // The first snapshot is the first picture unlike the blank screen.
            shots.generation = screen->bits == 8 ? system_palette_generation() : 0;
            screen_to_rgb(*screen, shots.last);
        }
        choose_presenter();
    }

    void choose_presenter()
    {
        const char* asked = std::getenv("W32_PRESENTER");
        const bool want_x11 = asked && std::strcmp(asked, "x11") == 0;
        if (asked && *asked && !want_x11 && std::strcmp(asked, "headless") != 0)
            std::fprintf(stderr, "w32: W32_PRESENTER=%.20s is not headless or x11; choosing as if unset\n", asked);
        if (asked && std::strcmp(asked, "headless") == 0) return;
        if (!screen->pixels) return;
        if (!want_x11) {
            const char* x_display = std::getenv("DISPLAY");
            if (!x_display || !*x_display) return;
        }
        const char* why = nullptr;
        x11 = X11Presenter::open(*screen, screen_damage, &why);
        if (!x11 && want_x11) std::fprintf(stderr, "w32: W32_PRESENTER=x11: %s; running headless\n", why ? why : "no X server");
    }
};

State& state()
{
    static State s;
    return s;
}

void take_snapshot(State& st)
{
    Snapshots& shots = st.shots;
    const Surface& s = *st.screen;
    if (!s.pixels) return;
    const uint32_t generation = s.bits == 8 ? system_palette_generation() : 0;
    const bool changed = screen_changed.exchange(false, std::memory_order_relaxed);
    if (!changed && generation == shots.generation) return;
    shots.generation = generation;

    // Damage says where drawing went, not that the picture differs: only a
    // picture unlike the last one is a new snapshot.
    screen_to_rgb(s, shots.now);
    if (shots.now == shots.last) return;

    if (shots.next == 1) mkdir(shots.dir.c_str(), 0700);
    char name[24];
    std::snprintf(name, sizeof name, "/%04u.png", shots.next);
    const std::string path = shots.dir + name;
    if (!write_rgb_png(path.c_str(), s.width, s.height, shots.now.data())) {
        if (!shots.warned) std::fprintf(stderr, "w32: cannot write the snapshot %s\n", path.c_str());
        shots.warned = true;
        return;
    }
    ++shots.next;
    shots.last.swap(shots.now);
}

}  // namespace

const Mode& mode() { return mode_in_force(); }

Surface& screen() { return *state().screen; }

bool set_mode(const Mode& wanted)
{
    State& st = state();
    auto fresh = create_surface(wanted.width, wanted.height, wanted.bits);
    if (!fresh) return false;
    auto swap = [&] {
        st.shown = *fresh;
        st.shown.is_screen = true;
        st.owned.swap(fresh);
    };
    if (st.x11) st.x11->replace_screen(swap);
    else swap();
    fresh.reset();  // the old pixels, which nothing reads any more
    mode_in_force() = wanted;
    damage_inside(0, 0, wanted.width, wanted.height);
    return true;
}

void damage(int left, int top, int right, int bottom)
{
    State& st = state();
    const Surface& s = *st.screen;
    if (left < 0) left = 0;
    if (top < 0) top = 0;
    if (right > s.width) right = s.width;
    if (bottom > s.height) bottom = s.height;
    if (left >= right || top >= bottom) return;
    damage_inside(left, top, right, bottom);
}

void queue_looked_at()
{
    State& st = state();
    if (!st.shots.dir.empty()) take_snapshot(st);
}

void set_title(const char* title)
{
    if (State& st = state(); st.x11) st.x11->set_title(title ? title : "");
}

bool presenting_on_x11()
{
    const State& st = state();
    return st.x11 && !st.x11->lost();
}

bool x11_key_down(int vk)
{
    const State& st = state();
    return st.x11 && st.x11->key_down(vk);
}

}  // namespace w32::display
