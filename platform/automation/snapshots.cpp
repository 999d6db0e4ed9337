// W32_SNAPSHOT_DIR: DIR/0001.png and 0001.json, ... each time the program
// looks at its queue with every window painted and the screen or the window
// tree changed, and a last one at exit.
#include "automation/png_writer.h"
#include "automation/seams.h"
#include "automation/testing.h"
#include "automation/window_tree.h"
#include "display/display.h"
#include "surface/surface.h"
#include "user32/observers.h"

#include <sys/stat.h>
#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace w32::automation {
namespace {

struct Snapshots {
    std::string dir;
    unsigned next = 1;
    uint32_t generation = 0;      // of the system palette at the last look
    std::vector<uint8_t> last;    // RGB of the last snapshot written
    std::vector<uint8_t> now;
    int last_width = 0, last_height = 0;
    uint64_t stamp = 0;           // of the window tree at the last look
    std::string last_json;        // of the last snapshot written; empty: none yet
    bool exit_hooked = false;
    bool warned = false;
};

Snapshots& shots_state()
{
    static Snapshots shots;
    return shots;
}

void screen_to_rgb(const Surface& s, std::vector<uint8_t>& rgb)
{
    const size_t row = size_t(s.width) * 3;
    rgb.resize(row * size_t(s.height));
    for (int y = 0; y < s.height; ++y) surface_to_rgb24(s, 0, y, s.width, rgb.data() + row * size_t(y));
}

// Written aside and renamed over, so that a reader never sees half a file.
bool write_whole(const std::string& path, const std::string& text)
{
    const std::string temp = path + ".part";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0 || !written || std::rename(temp.c_str(), path.c_str()) != 0) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

std::string numbered(const Snapshots& shots)
{
    char name[24];
    std::snprintf(name, sizeof name, "/%04u", shots.next);
    return shots.dir + name;
}

// Puts a whole file at the first free number from shots.next on (base is
// that number's path without the extension). A link fails when the name is
// taken, so two programs never write one number; where the folder takes no
// links the file is renamed into place, as one program alone may.
bool claim_number(Snapshots& shots, const std::string& text, const char* ext, std::string& base)
{
    // Named so that no reader looking for pictures or trees takes it for one.
    const std::string part = shots.dir + "/.claim-" + std::to_string(getpid()) + "-" + (ext + 1);
    if (!write_whole(part, text)) return false;
    for (unsigned tries = 0; tries < 100000; ++tries, ++shots.next) {
        base = numbered(shots);
        const std::string path = base + ext;
        if (link(part.c_str(), path.c_str()) == 0) {
            std::remove(part.c_str());
            return true;
        }
        if (errno == EEXIST) continue;
        const bool moved = std::rename(part.c_str(), path.c_str()) == 0;
        if (!moved) std::remove(part.c_str());
        return moved;
    }
    std::remove(part.c_str());
    return false;
}

void take_snapshot(Snapshots& shots)
{
    const Surface& s = display::screen();
    if (!s.pixels) return;
    const uint32_t generation = s.bits == 8 ? system_palette_generation() : 0;
    const bool drawn =
        display::take_screen_changed() || generation != shots.generation;
    const uint64_t stamp = window_tree_stamp();
    if (!drawn && stamp == shots.stamp) return;
    shots.generation = generation;
    shots.stamp = stamp;

    // Damage says where drawing went, not that the picture differs: only a
    // picture or a window tree unlike the last one is a new snapshot.
    bool picture_differs = false;
    if (drawn) {
        screen_to_rgb(s, shots.now);
        picture_differs = shots.now != shots.last || s.width != shots.last_width || s.height != shots.last_height;
    }
    std::string json = window_tree_json();
    // Before the first snapshot, no window counts as the last tree.
    const bool tree_differs = shots.last_json.empty() ? !no_top_level_window() : json != shots.last_json;
    if (!picture_differs && !tree_differs) return;
    // Nothing drawn since the last look: the screen still shows its picture.
    if (!picture_differs) shots.now = shots.last;
    if (shots.now.size() != size_t(s.width) * size_t(s.height) * 3) screen_to_rgb(s, shots.now);

    if (shots.next == 1) mkdir(shots.dir.c_str(), 0700);
    // The tree first: whoever sees a picture finds its tree beside it. The
    // first file written claims the number, so that a program started from
    // this one with the same folder (Tarnel under Kelvara) takes the next
    // free numbers instead of writing over these.
    std::string base;
    const bool claimed = claim_number(shots, json, ".json", base);
    const std::string png = base + ".png", part = png + ".part";
    if (!claimed || !write_rgb_png(part.c_str(), s.width, s.height, shots.now.data()) ||
        std::rename(part.c_str(), png.c_str()) != 0) {
        std::remove(part.c_str());
        // Unclaimed, the number is not known: the folder is what is wrong.
        if (!shots.warned) {
            if (claimed) std::fprintf(stderr, "w32: cannot write the snapshot %s.png\n", base.c_str());
            else std::fprintf(stderr, "w32: cannot write snapshots in %s\n", shots.dir.c_str());
        }
        shots.warned = true;
        return;
    }
    ++shots.next;
    shots.last.swap(shots.now);
    shots.last_width = s.width, shots.last_height = s.height;
    shots.last_json = std::move(json);
}

// The state at the end, for checks from outside that read the last snapshot.
void snapshot_at_exit()
{
    Snapshots& shots = shots_state();
    if (!shots.dir.empty()) take_snapshot(shots);
}

// Hooked once the program runs, after the window manager's own state and the
// display's exist, so that both still exist when the hook runs.
void hook_exit()
{
    Snapshots& shots = shots_state();
    if (shots.dir.empty() || shots.exit_hooked) return;
    shots.exit_hooked = true;
    std::atexit(snapshot_at_exit);
}

class Watcher final : public user::QueueObserver {
public:
    void queue_looked_at() override
    {
        hook_exit();
        take_snapshot(shots_state());
    }
    void top_level_created() override { hook_exit(); }
};

Watcher watcher;

}  // namespace

void start_snapshots(const std::string& dir)
{
    Snapshots& shots = shots_state();
    shots.dir = dir;
    // The first snapshot is the first picture unlike the blank screen.
    const display::Mode& m = display::mode();
    shots.generation = m.bits == 8 ? system_palette_generation() : 0;
    // A new screen's pixels are all zero: one such pixel, repeated.
    uint8_t zero[3] = {0, 0, 0};
    if (auto pixel = create_surface(1, 1, m.bits)) surface_to_rgb24(*pixel, 0, 0, 1, zero);
    shots.last.resize(size_t(m.width) * size_t(m.height) * 3);
    for (size_t i = 0; i < shots.last.size(); i += 3) std::copy(zero, zero + 3, shots.last.begin() + ptrdiff_t(i));
    shots.last_width = m.width, shots.last_height = m.height;
    user::set_queue_observer(&watcher);
}

void snapshot_at_end()
{
    Snapshots& shots = shots_state();
    if (!shots.dir.empty() && display::screen_made()) take_snapshot(shots);
}

void snapshot_if_changed()
{
    Snapshots& shots = shots_state();
    if (!shots.dir.empty()) watcher.queue_looked_at();
}

}  // namespace w32::automation

namespace w32::testing {

void look_at_queue() { automation::snapshot_if_changed(); }

}  // namespace w32::testing
