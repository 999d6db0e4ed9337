// The modes the virtual display offers, in the order it enumerates them:
// by default what a good monitor of the day offers, or the list W32_MODES
// gives ("WxHxBITS@HZ" separated by commas, each optionally marked !restart
// or !fail, which is how the answers of a test of that mode are chosen).
#pragma once
#include "display/display.h"

#include <string>
#include <vector>

namespace w32::display {

// The smallest setting the display offers: the programs lay out their
// screens for at least this much room.
constexpr int kMinWidth = 640, kMinHeight = 480;

enum class ModeMark { none, restart, fail };

struct OfferedMode {
    Mode mode;
    ModeMark mark = ModeMark::none;
};

inline bool same_mode(const Mode& a, const Mode& b)
{
    return a.width == b.width && a.height == b.height && a.bits == b.bits && a.hz == b.hz;
}

// True when a setting leaves the room the programs need.
inline bool large_enough(const Mode& m) { return m.width >= kMinWidth && m.height >= kMinHeight; }

// Parses a W32_MODES list. On failure, `error` says what is wrong (and
// where) and `modes` is left alone. An empty list is an error: a display
// offers at least one mode.
bool parse_mode_list(const char* text, std::vector<OfferedMode>& modes, std::string& error);

// The default list: the 9 x 4 grid from 640 x 480 to 2048 x 1536 at 8, 16,
// 24 and 32 bits, each at 60, 75 and 85 Hz, and some wide modes at 60 Hz;
// depths outer, sizes and then rates inner.
std::vector<OfferedMode> default_mode_list();

// The offered mode that a request names, or nullptr when none is offered.
// A rate above 1 must be one the list offers for that size and depth; a
// rate of 0 or 1 asks for the default rate, the first one the list offers
// for that size and depth.
const OfferedMode* find_offered(const std::vector<OfferedMode>& modes, const Mode& wanted);

// This process's list: W32_MODES when set, else the default. A bad
// W32_MODES ends the process with a message (exit status 2).
const std::vector<OfferedMode>& offered_modes();

}  // namespace w32::display
