// Where the display's stored setting lives, and the rule that picks the
// setting in force. Kept apart from mode() so tests can run the rule on
// chosen inputs without touching the process's own setting.
#pragma once
#include "display/display.h"
#include <string>

namespace w32::display {

// W32_CONFIG_DIR, else $XDG_CONFIG_HOME/w32layer, else ~/.config/w32layer;
// empty when none of them is known.
std::string config_dir();

// The stored setting in dir; false when there is none or it is not a mode.
bool read_stored_mode(const std::string& dir, Mode& mode);
bool write_stored_mode(const std::string& dir, const Mode& mode);

// display_text (W32_DISPLAY, may be null), else the stored setting in dir,
// else the default setting.
Mode choose_mode(const char* display_text, const std::string& dir);

}  // namespace w32::display
