// The process clock shared by the performance counter and the scripted
// keyboard: nanoseconds since process start, scaled by W32_CLOCK_SCALE.
#pragma once
#include <cstdint>

namespace w32::kernel {

// Scaled nanoseconds since the process started (monotonic).
int64_t scaled_nanoseconds();

// The scale in force (W32_CLOCK_SCALE, default 1; read once).
double clock_scale();

// The range of W32_CLOCK_SCALE: past the top the counter's steps grow
// coarser than the programs' shortest timings; below the bottom a
// one-second run takes longer than a quarter of an hour.
constexpr double kMinClockScale = 1e-3, kMaxClockScale = 1e6;

// W32_CLOCK_SCALE's text: a decimal number from kMinClockScale to
// kMaxClockScale (null or empty: 1). False for anything else.
bool parse_clock_scale(const char* text, double& scale);

// Real, unscaled milliseconds of CLOCK_MONOTONIC (GetTickCount's base).
uint64_t monotonic_milliseconds();

}  // namespace w32::kernel
