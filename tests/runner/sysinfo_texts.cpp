// The system description's texts from fixed machine values, and the clock
// rate measured on this machine.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "runner.h"

namespace {

OSVERSIONINFOA Version(DWORD platform, DWORD major, DWORD minor, DWORD build, const char* csd)
{
    OSVERSIONINFOA v;
    memset(&v, 0, sizeof v);
    v.dwOSVersionInfoSize = sizeof v;
    v.dwPlatformId = platform;
    v.dwMajorVersion = major;
    v.dwMinorVersion = minor;
    v.dwBuildNumber = build;
    strncpy(v.szCSDVersion, csd, sizeof v.szCSDVersion);
    return v;
}

TEST(SystemTexts, OperatingSystem)
{
    struct {
        OSVERSIONINFOA version;
        const char* text;
    } cases[] = {
        {Version(1, 4, 0, 0x040003B6, " C"), " Windows 95 Version 4.0, build 950,  C"},
        {Version(1, 4, 10, 0x040A08AE, " A "), " Windows 98 Version 4.10, build 2222,  A "},
        {Version(1, 4, 90, 0x045A0BB8, " "), " Windows 98 Version 4.90, build 3000,  "},  // Me
        {Version(2, 5, 1, 2600, "Service Pack 2"), " Windows NT Version 5.1, build 2600, Service Pack 2"},
        {Version(2, 10, 0, 19045, ""), " Windows NT Version 10.0, build 19045, "},
        {Version(0, 3, 11, 1234, "x"), " Windows 3.1 Version 3.11,  x"},
        {Version(VER_PLATFORM_LINUX, 6, 1, 7, "Linux 6.1.0-18-amd64"), "OS? Version 6.1,  Linux 6.1.0-18-amd64"},
        {Version(3, 0, 0, 0, ""), "OS? Version 0.0,  "},
    };
    for (const auto& c : cases) {
        char text[200];
        FormatOsText(text, sizeof text, &c.version);
        EXPECT_STREQ(text, c.text);
    }
}

TEST(SystemTexts, ServicePackTextFillingItsWholeFieldStaysInside)
{
    OSVERSIONINFOA v = Version(2, 4294967295u, 4294967295u, 4294967295u, "");
    memset(v.szCSDVersion, 'S', sizeof v.szCSDVersion);  // no terminator
    char text[200];
    FormatOsText(text, sizeof text, &v);
    EXPECT_EQ(std::string(text), " Windows NT Version -1.-1, build -1, " + std::string(128, 'S'));
    char small[20];
    FormatOsText(small, sizeof small, &v);
    EXPECT_EQ(strlen(small), 19u);
}

TEST(SystemTexts, Processor)
{
    char text[200];
    FormatCpuText(text, sizeof text, PROCESSOR_INTEL_386, "ignored", 1, 2, 3);
    EXPECT_STREQ(text, " CPU Type 80386");
    FormatCpuText(text, sizeof text, PROCESSOR_INTEL_486, "ignored", 1, 2, 3);
    EXPECT_STREQ(text, " CPU Type 80486");
    FormatCpuText(text, sizeof text, PROCESSOR_INTEL_PENTIUM, "GenuineIntel", 0x0383FBFF, 0x686, 733);
    EXPECT_STREQ(text, " CPU GenuineIntel, Features Code 0383FBFF, Model Code 00000686, 733 MHz");
    FormatCpuText(text, sizeof text, PROCESSOR_AMD_X8664, "AuthenticAMD", 0xFFFFFFFF, 0, 0);
    EXPECT_STREQ(text, " CPU AuthenticAMD, Features Code FFFFFFFF, Model Code 00000000, 0 MHz");
}

TEST(SystemTexts, MemoryInWholeKilobytes)
{
    MEMORYSTATUS m;
    memset(&m, 0, sizeof m);
    m.dwTotalPhys = 268435456 + 1023;
    m.dwAvailPhys = 1023;
    char text[200];
    FormatMemoryText(text, sizeof text, &m);
    EXPECT_STREQ(text, " Memory 262144 KB, Free 0 KB");
    if (sizeof(SIZE_T) == 8) {
        m.dwTotalPhys = (SIZE_T)64 << 30;  // 64 GB: more than 32 bits of bytes
        m.dwAvailPhys = ((SIZE_T)3 << 32) + 2048;
        FormatMemoryText(text, sizeof text, &m);
        EXPECT_STREQ(text, " Memory 67108864 KB, Free 12582914 KB");
    }
}

TEST(ClockRate, TrialValue)
{
    // 733 ticks per microsecond over 0.01 s, rounded half up.
    EXPECT_EQ(ClockTrialValue(1000, 1000 + 7330000, 0.01), 733u);
    EXPECT_EQ(ClockTrialValue(0, 7336000, 0.01), 734u);
    EXPECT_EQ(ClockTrialValue(0, 7334000, 0.01), 733u);
    // The counter wrapped between the two readings.
    EXPECT_EQ(ClockTrialValue(0xFFFFFF00u, 7330000 - 0x100, 0.01), 733u);
    // No usable seconds: no figure.
    EXPECT_EQ(ClockTrialValue(0, 100, 0.0), 0u);
    EXPECT_EQ(ClockTrialValue(0, 0, 0.0), 0u);
    EXPECT_EQ(ClockTrialValue(0, 100, -1.0), 0u);
}

#if defined(__i386__) || defined(__x86_64__)
TEST(ClockRate, MeasuredRateIsPlausible)
{
    ClockMHz = 0;
    MeasureClockRate();
    // The time-stamp counter of any x86 this runs on ticks at 100 MHz to 10 GHz.
    EXPECT_GE(ClockMHz, 100u);
    EXPECT_LE(ClockMHz, 10000u);
    EXPECT_GE(LastElapsed, 0.01);
}
#endif

TEST(SystemTexts, DescribeSystemFormsAllThree)
{
    DescribeSystem();
    EXPECT_EQ(strncmp(MemoryText, " Memory ", 8), 0) << MemoryText;
    EXPECT_EQ(strncmp(CpuText, " CPU ", 5), 0) << CpuText;
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_EQ(strlen(CpuVendor), 12u);
#endif
    EXPECT_TRUE(strncmp(OsText, "OS? Version ", 12) == 0 || strncmp(OsText, " Windows", 8) == 0) << OsText;
}

}  // namespace
