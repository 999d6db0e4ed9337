// The window manager's tests run headless on a small display, whatever the
// machine offers; set before the layer first looks.
#include <cstdlib>

namespace {
const bool headless = [] {
    setenv("W32_PRESENTER", "headless", 1);
    setenv("W32_DISPLAY", "640x480x32", 1);
    unsetenv("W32_KEYS");
    return true;
}();
}  // namespace
