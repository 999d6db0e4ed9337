// The window manager's tests run headless on a small display, whatever the
// machine offers; set before the layer first looks.
#include <cstdlib>

namespace {
const bool headless = [] {
    setenv("W32_PRESENTER", "headless", 1);
    setenv("W32_DISPLAY", "640x480x32", 1);
    if (!getenv("W32_TEST_CHILD")) {  // a child gets its own
        unsetenv("W32_KEYS");
        unsetenv("W32_MSGBOX_ANSWER");
    }
    return true;
}();
}  // namespace
