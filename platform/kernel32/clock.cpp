// The performance counter, tick count, local time and Sleep.
#include <windows.h>
#include "kernel32/clock.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>

namespace w32::kernel {

bool parse_clock_scale(const char* text, double& scale)
{
    if (!text || !*text) {
        scale = 1.0;  // not given
        return true;
    }
    // Plain decimal numbers only: strtod would also take hex, "inf", "nan"
    // and leading blanks.
    for (const char* p = text; *p; ++p)
        if (!((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '+' || *p == '-'))
            return false;
    char* end = nullptr;
    double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || !std::isfinite(value) || !(value >= kMinClockScale) || value > kMaxClockScale)
        return false;
    scale = value;
    return true;
}

namespace {

// The counter's frequency: 10 MHz, as current Windows reports it.
constexpr int64_t counter_hz = 10'000'000;
constexpr int64_t ns_per_count = 1'000'000'000 / counter_hz;

int64_t monotonic_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A scale the counter cannot run at ends the process with a message: a
// huge one stops the program's clock at its end, and a scale quietly
// ignored gives figures of the wrong speed.
double read_scale()
{
    const char* text = std::getenv("W32_CLOCK_SCALE");
    double scale = 1.0;
    if (text && !parse_clock_scale(text, scale)) {
        char shown[48];
        size_t n = 0;
        for (const char* p = text; *p && n < 40; ++p)
            shown[n++] = (*p >= 0x20 && *p < 0x7F) ? *p : '?';
        shown[n] = '\0';
        std::fprintf(stderr, "w32: W32_CLOCK_SCALE=%s refused: it is not a number from 0.001 to 1e6\n", shown);
        std::exit(2);
    }
    return scale;
}

struct ProcessClock {
    int64_t start_ns = monotonic_ns();
    double scale = read_scale();
};

// Taken while the program loads, before WinMain: "process start".
ProcessClock& process_clock()
{
    static ProcessClock clock;
    return clock;
}
[[maybe_unused]] const ProcessClock& clock_at_load = process_clock();

}  // namespace

double clock_scale()
{
    return process_clock().scale;
}

int64_t scaled_nanoseconds()
{
    const ProcessClock& clock = process_clock();
    int64_t elapsed = monotonic_ns() - clock.start_ns;
    if (clock.scale == 1.0)
        return elapsed;
    // A huge scale stops the counter at its end instead of wrapping it.
    double scaled = double(elapsed) * clock.scale;
    return scaled < 9.2e18 ? int64_t(scaled) : int64_t(9.2e18);
}

uint64_t monotonic_milliseconds()
{
    return uint64_t(monotonic_ns() / 1'000'000);
}

}  // namespace w32::kernel

BOOL QueryPerformanceCounter(LARGE_INTEGER* count)
{
    if (!count)
        return FALSE;
    count->QuadPart = w32::kernel::scaled_nanoseconds() / w32::kernel::ns_per_count;
    return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    if (!frequency)
        return FALSE;
    frequency->QuadPart = w32::kernel::counter_hz;
    return TRUE;
}

DWORD GetTickCount(void)
{
    return DWORD(w32::kernel::monotonic_milliseconds());
}

void GetLocalTime(LPSYSTEMTIME time)
{
    if (!time)
        return;
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local;
    localtime_r(&ts.tv_sec, &local);
    time->wYear = WORD(local.tm_year + 1900);
    time->wMonth = WORD(local.tm_mon + 1);
    time->wDayOfWeek = WORD(local.tm_wday);
    time->wDay = WORD(local.tm_mday);
    time->wHour = WORD(local.tm_hour);
    time->wMinute = WORD(local.tm_min);
    time->wSecond = WORD(local.tm_sec > 59 ? 59 : local.tm_sec);  // no leap second
    time->wMilliseconds = WORD(ts.tv_nsec / 1'000'000);
}

void Sleep(DWORD milliseconds)
{
    timespec left{time_t(milliseconds / 1000), long(milliseconds % 1000) * 1'000'000};
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}
