// The window tests (user32, comdlg32) run headless on a small display, whatever the
// machine offers; set before the layer first looks. A child run of a test
// gets exactly what its parent passes.
#include <cstdlib>

namespace {
const bool headless = [] {
    if (getenv("W32_TEST_CHILD"))
        return false;
    setenv("W32_PRESENTER", "headless", 1);
    setenv("W32_DISPLAY", "640x480x32", 1);
    unsetenv("W32_KEYS");
    unsetenv("W32_MSGBOX_ANSWER");
    return true;
}();
}  // namespace
