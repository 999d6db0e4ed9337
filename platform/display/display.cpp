// The virtual display: the framebuffer of the setting in force, the record
// of what changed on it, and the presenter.
#include "display/display.h"
#include "display/damage.h"
#include "display/input_sink.h"
#include "display/presenter.h"
#include "display/settings.h"
#include "surface/surface.h"

#include <unistd.h>

#include <algorithm>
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

// A stored setting's folder named relative to where the program starts
// stays there when the program changes its current folder (the open-file
// dialog does), and the programs it starts get the same one.
bool anchor_config_dir()
{
    const char* dir = std::getenv("W32_CONFIG_DIR");
    if (!dir || !*dir || dir[0] == '/') return true;
    char here[4096];
    if (getcwd(here, sizeof here)) setenv("W32_CONFIG_DIR", (std::string(here) + "/" + dir).c_str(), 1);
    return true;
}

[[maybe_unused]] const bool config_dir_anchored = anchor_config_dir();

std::atomic<uint32_t> generation_of_screen{0};

// What follow_screen_changes registered, in order.
std::vector<void (*)()>& followers()
{
    static std::vector<void (*)()> list;
    return list;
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
    std::unique_ptr<Presenter> presenter;

    State()
    {
        const Mode& m = mode();
        owned = create_surface(m.width, m.height, m.bits);
        if (owned) shown = *owned;
        else std::fprintf(stderr, "w32: no framebuffer for %dx%dx%d\n", m.width, m.height, m.bits);
        screen->is_screen = true;
        presenter = choose_presenter();
        if (!presenter) presenter = make_headless_presenter();
        // Nothing has drawn yet: the first framebuffer moves to where the
        // presenter reads it directly, if it offers such memory.
        if (uint8_t* memory = owned ? presenter->framebuffer_memory(m.width, m.height, m.bits, owned->stride) : nullptr) {
            if (auto direct = create_surface_over(m.width, m.height, m.bits, memory))
                presenter->replace_screen([&] {
                    shown = *direct;
                    shown.is_screen = true;
                    owned.swap(direct);
                });
        }
    }

    // A framebuffer in the presenter's memory where it has some for the
    // setting, else in ordinary memory.
    std::unique_ptr<Surface, void (*)(Surface*)> surface_for(int width, int height, int bits)
    {
        if (uint8_t* memory = presenter->framebuffer_memory(width, height, bits, row_stride(width, bits)))
            if (auto over = create_surface_over(width, height, bits, memory)) return over;
        return create_surface(width, height, bits);
    }

    // W32_PRESENTER (a scripted run sets headless: a script must play the
    // same wherever it runs), else X11 when a server answers.
    std::unique_ptr<Presenter> choose_presenter()
    {
        const char* asked = std::getenv("W32_PRESENTER");
        const bool want_x11 = asked && std::strcmp(asked, "x11") == 0;
        if (asked && *asked && !want_x11 && std::strcmp(asked, "headless") != 0)
            std::fprintf(stderr, "w32: W32_PRESENTER=%.20s is not headless or x11; choosing as if unset\n", asked);
        if (asked && std::strcmp(asked, "headless") == 0) return nullptr;
        if (!screen->pixels) return nullptr;
        if (!want_x11) {
            const char* x_display = std::getenv("DISPLAY");
            if (!x_display || !*x_display) return nullptr;
        }
        const char* why = nullptr;
        auto x11 = open_x11_presenter(*screen, screen_damage, &why);
        if (!x11 && want_x11) std::fprintf(stderr, "w32: W32_PRESENTER=x11: %s; running headless\n", why ? why : "no X server");
        return x11;
    }
};

bool state_made = false;

State& state()
{
    static State s;
    state_made = true;
    return s;
}

}  // namespace

const Mode& mode() { return mode_in_force(); }

uint32_t screen_generation() { return generation_of_screen.load(std::memory_order_relaxed); }

Surface& screen() { return *state().screen; }

bool set_mode(const Mode& wanted)
{
    State& st = state();
    auto fresh = st.surface_for(wanted.width, wanted.height, wanted.bits);
    if (!fresh) return false;
    auto swap = [&] {
        st.shown = *fresh;
        st.shown.is_screen = true;
        st.owned.swap(fresh);
    };
    st.presenter->replace_screen(swap);
    fresh.reset();  // the old pixels, which nothing reads any more
    mode_in_force() = wanted;
    generation_of_screen.fetch_add(1, std::memory_order_relaxed);
    damage_inside(0, 0, wanted.width, wanted.height);
    for (void (*follow)() : followers()) follow();
    return true;
}

void follow_screen_changes(void (*follow)())
{
    auto& list = followers();
    if (follow && std::find(list.begin(), list.end(), follow) == list.end()) list.push_back(follow);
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

bool screen_made() { return state_made; }

bool program_waits() { return state().presenter->program_waits(); }

bool key_down(int vk) { return state().presenter->key_down(vk); }

void refresh_keys()
{
    if (state_made) state().presenter->refresh_keys();  // no display: no keyboard to read
}

const char* presenter_name() { return state().presenter->name(); }

bool presenter_delivers_input()
{
    return std::strcmp(presenter_name(), "x11") == 0 || input_source() != nullptr;
}

void set_title(const char* title) { state().presenter->set_title(title ? title : ""); }

}  // namespace w32::display
