// W32_CLOCK_SCALE's parser over any text: it accepts only plain decimal
// numbers from 0.001 to 1e6 (nothing given is 1), an accepted value is the
// number the text writes and reads back from its shortest exact form, and a
// refusal leaves the scale alone.
// Seeds: fuzz/seeds/clock_scale
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "kernel32/clock.h"

using namespace w32::kernel;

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
    const char* c = text.c_str();
    double scale = -7.0;
    if (!parse_clock_scale(c, scale)) {
        check(scale == -7.0);
        return 0;
    }
    if (*c == '\0') {
        check(scale == 1.0);
        return 0;
    }
    check(isfinite(scale) && scale >= kMinClockScale && scale <= kMaxClockScale);
    check(strspn(c, "0123456789.eE+-") == strlen(c));
    check(scale == strtod(c, nullptr));
    char again[40];
    snprintf(again, sizeof again, "%.17g", scale);
    double back = 0;
    check(parse_clock_scale(again, back) && back == scale);
    return 0;
}
