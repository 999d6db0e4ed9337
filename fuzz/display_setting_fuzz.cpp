// The W32_DISPLAY setting's parser over any text: a setting it accepts is
// one the display can make, and formats back to the same setting.
// Seeds: fuzz/seeds/setting
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "display/display.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    w32::display::Mode mode;
    if (!w32::display::parse_mode(text.c_str(), mode))
        return 0;
    if (mode.width <= 0 || mode.height <= 0 || mode.width > 16384 || mode.height > 16384)
        __builtin_trap();
    if (mode.bits != 8 && mode.bits != 16 && mode.bits != 24 && mode.bits != 32)
        __builtin_trap();
    char again[64];
    w32::display::format_mode(mode, again, sizeof again);
    w32::display::Mode back;
    if (!w32::display::parse_mode(again, back) || back.width != mode.width || back.height != mode.height ||
        back.bits != mode.bits || back.hz != mode.hz)
        __builtin_trap();
    return 0;
}
