// The check a program's W32_DISPLAY value passes before the program starts,
// over any text: it accepts exactly nothing given or a setting of at least
// 640 x 480, an accepted setting formats back to itself, and a refusal says
// why.
// Seeds: fuzz/seeds/display_text
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "display/modes.h"
#include "display/settings.h"

using namespace w32::display;

namespace {

void check(bool fact)
{
    if (!fact)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool accepted = check_display_text(text.c_str(), error);
    Mode m;
    const bool setting = parse_mode(text.c_str(), m);
    if (text.c_str()[0] == '\0') {
        check(accepted);
        return 0;
    }
    check(accepted == (setting && large_enough(m)));
    if (!accepted) {
        check(!error.empty());
        return 0;
    }
    check(m.width >= kMinWidth && m.height >= kMinHeight && m.width <= 16384 && m.height <= 16384);
    check(m.bits == 8 || m.bits == 16 || m.bits == 24 || m.bits == 32);
    char again[64];
    format_mode(m, again, sizeof again);
    Mode back;
    check(check_display_text(again, error) && parse_mode(again, back) && same_mode(back, m));
    return 0;
}
