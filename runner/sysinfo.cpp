// The system description of the footer: operating system, processor with a
// measured clock rate, and memory. Also the time stamps of the run.
#include "runner.h"
#include "resultlog.h"
#include <string.h>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#include <x86intrin.h>
#define HAVE_X86 1
#endif

void TakeTimeStamp()
{
    SYSTEMTIME now;
    GetLocalTime(&now);
    FormatTimeStamp(TimeStamp, sizeof TimeStamp, &now);
}

void FormatOsText(char* out, size_t capacity, const OSVERSIONINFOA* version)
{
    const char* name = "OS?";
    char build[32] = "";
    switch (version->dwPlatformId) {
    case VER_PLATFORM_WIN32s:
        name = " Windows 3.1";
        break;
    case VER_PLATFORM_WIN32_WINDOWS:
        name = version->dwMinorVersion != 0 ? " Windows 98" : " Windows 95";
        snprintf(build, sizeof build, "build %d,", (int)(version->dwBuildNumber & 0xFFFF));
        break;
    case VER_PLATFORM_WIN32_NT:
        name = " Windows NT";
        snprintf(build, sizeof build, "build %d,", (int)version->dwBuildNumber);
        break;
    }
    // The service-pack text need not be terminated within its 128 bytes.
    snprintf(out, capacity, "%s Version %d.%d, %s %.128s", name, (int)version->dwMajorVersion,
             (int)version->dwMinorVersion, build, version->szCSDVersion);
}

void FormatCpuText(char* out, size_t capacity, DWORD processorType, const char* vendor,
                   unsigned int features, unsigned int model, unsigned int mhz)
{
    if (processorType == PROCESSOR_INTEL_386)
        snprintf(out, capacity, " CPU Type 80386");
    else if (processorType == PROCESSOR_INTEL_486)
        snprintf(out, capacity, " CPU Type 80486");
    else
        snprintf(out, capacity, " CPU %s, Features Code %8.8X, Model Code %8.8X, %d MHz", vendor,
                 features, model, (int)mhz);
}

void FormatMemoryText(char* out, size_t capacity, const MEMORYSTATUS* status)
{
    snprintf(out, capacity, " Memory %d KB, Free %d KB", (int)(status->dwTotalPhys >> 10),
             (int)(status->dwAvailPhys >> 10));
}

unsigned int ClockTrialValue(unsigned int startTicks, unsigned int endTicks, double seconds)
{
    unsigned int cycles = endTicks - startTicks;  // modulo 2^32
    double value = (double)cycles * 0.000001 / seconds + 0.5;
    // A clock without a frequency gives no figure rather than an undefined one.
    if (!(value >= 0.0 && value < 4294967296.0))
        return 0;
    return (unsigned int)value;
}

static unsigned int ReadTicks()
{
#ifdef HAVE_X86
    return (unsigned int)__rdtsc();
#else
    return 0;
#endif
}

static void ReadCpuId()
{
    unsigned int a = 0, b = 0, c = 0, d = 0;
#ifdef HAVE_X86
    __cpuid(0, a, b, c, d);
#endif
    memcpy(CpuVendor, &b, 4);
    memcpy(CpuVendor + 4, &d, 4);
    memcpy(CpuVendor + 8, &c, 4);
    CpuVendor[12] = 0;
#ifdef HAVE_X86
    __cpuid(1, a, b, c, d);
#endif
    ModelCode = a;
    FeaturesCode = d;
}

void MeasureClockRate()
{
    unsigned int best = 0;
    for (int trial = 0; trial < 10; ++trial) {
        StartClock();
        unsigned int start = ReadTicks();
        double t = ReadElapsed();
        unsigned int end = 0;
        if (t >= 0.01)
            end = ReadTicks();
        while (t < 0.01) {
            volatile int spin = 1000;  // volatile: the loop must really run
            while (spin > 0)
                spin = spin - 1;
            end = ReadTicks();
            t = ReadElapsed();
        }
        unsigned int value = ClockTrialValue(start, end, LastElapsed);
        if (value > best)
            best = value;
    }
    ClockMHz = best;
}

void DescribeSystem()
{
    OSVERSIONINFOA version;
    memset(&version, 0, sizeof version);
    version.dwOSVersionInfoSize = sizeof version;  // 148
    GetVersionExA(&version);
    FormatOsText(OsText, sizeof OsText, &version);

    SYSTEM_INFO system;
    memset(&system, 0, sizeof system);
    GetSystemInfo(&system);
    if (system.dwProcessorType != PROCESSOR_INTEL_386 &&
        system.dwProcessorType != PROCESSOR_INTEL_486) {
        ReadCpuId();
        MeasureClockRate();
    }
    FormatCpuText(CpuText, sizeof CpuText, system.dwProcessorType, CpuVendor, FeaturesCode,
                  ModelCode, ClockMHz);

    MEMORYSTATUS memory;
    memset(&memory, 0, sizeof memory);
    memory.dwLength = sizeof memory;  // 32 on the 32-bit target
    GlobalMemoryStatus(&memory);
    FormatMemoryText(MemoryText, sizeof MemoryText, &memory);
}
