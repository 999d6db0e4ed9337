// The process clock shared by the performance counter and the scripted
// keyboard: nanoseconds since process start, scaled by W32_CLOCK_SCALE.
#pragma once
#include <cstdint>

namespace w32::kernel {

// Scaled nanoseconds since the process started (monotonic).
int64_t scaled_nanoseconds();

// The scale in force (W32_CLOCK_SCALE, default 1; read once).
double clock_scale();

// Real, unscaled milliseconds of CLOCK_MONOTONIC (GetTickCount's base).
uint64_t monotonic_milliseconds();

}  // namespace w32::kernel
