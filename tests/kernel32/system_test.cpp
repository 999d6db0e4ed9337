#include <windows.h>
#include <gtest/gtest.h>

#include <sys/utsname.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

TEST(Version, DescribesTheLinuxKernel)
{
    OSVERSIONINFOA info;
    std::memset(&info, 0xCC, sizeof info);
    info.dwOSVersionInfoSize = 148;
    ASSERT_TRUE(GetVersionExA(&info));
    utsname names;
    ASSERT_EQ(uname(&names), 0);
    unsigned major = 0, minor = 0;
    ASSERT_EQ(std::sscanf(names.release, "%u.%u", &major, &minor), 2);
    EXPECT_EQ(info.dwPlatformId, DWORD(VER_PLATFORM_LINUX));
    EXPECT_EQ(info.dwMajorVersion, major);
    EXPECT_EQ(info.dwMinorVersion, minor);
    EXPECT_EQ(std::string(info.szCSDVersion), std::string("Linux ") + names.release);

    // The runner's OS line from these fields.
    char text[200];
    std::snprintf(text, sizeof text, "%s Version %d.%d, %s %s", "OS?", int(info.dwMajorVersion),
                  int(info.dwMinorVersion), "", info.szCSDVersion);
    EXPECT_EQ(std::string(text), "OS? Version " + std::to_string(major) + "." + std::to_string(minor) +
                                     ",  Linux " + names.release);
}

TEST(Version, RefusesAShortRecord)
{
    OSVERSIONINFOA info{};
    info.dwOSVersionInfoSize = 20;
    EXPECT_FALSE(GetVersionExA(&info));
    EXPECT_EQ(GetLastError(), 122u);
}

TEST(SystemInfo, IsTheRealMachine)
{
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    EXPECT_EQ(info.dwPageSize, DWORD(sysconf(_SC_PAGESIZE)));
    EXPECT_EQ(info.dwNumberOfProcessors, DWORD(sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__)
    EXPECT_EQ(info.dwProcessorType, DWORD(PROCESSOR_AMD_X8664));
    EXPECT_EQ(info.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64);
#elif defined(__i386__)
    EXPECT_EQ(info.dwProcessorType, DWORD(PROCESSOR_INTEL_PENTIUM));
#endif
    EXPECT_LT(info.lpMinimumApplicationAddress, info.lpMaximumApplicationAddress);
}

// Kilobytes of a /proc/meminfo line.
long long meminfo_kb(const char* key)
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    char line[256];
    long long kb = -1;
    while (file && std::fgets(line, sizeof line, file))
        if (std::strncmp(line, key, std::strlen(key)) == 0)
            std::sscanf(line + std::strlen(key), ": %lld", &kb);
    if (file)
        std::fclose(file);
    return kb;
}

TEST(Memory, FiguresMatchProcMeminfo)
{
    MEMORYSTATUS status{};
    status.dwLength = 32;
    GlobalMemoryStatus(&status);
    long long total_kb = meminfo_kb("MemTotal");
    long long avail_kb = meminfo_kb("MemAvailable");
    ASSERT_GT(total_kb, 0);
    EXPECT_EQ((long long)(status.dwTotalPhys >> 10), total_kb);
    // Available memory moves while we look; allow 5% of the total.
    EXPECT_NEAR(double(status.dwAvailPhys >> 10), double(avail_kb), total_kb * 0.05);
    EXPECT_LE(status.dwAvailPhys, status.dwTotalPhys);
    EXPECT_LE(status.dwMemoryLoad, 100u);
    EXPECT_GE(status.dwTotalPageFile, status.dwTotalPhys);
    EXPECT_GE(status.dwAvailPageFile, status.dwAvailPhys);
    EXPECT_GT(status.dwTotalVirtual, status.dwAvailVirtual);
    EXPECT_GT(status.dwAvailVirtual, 0u);
}

TEST(Module, ProgramInstance)
{
    HMODULE self = GetModuleHandleA(nullptr);
    EXPECT_NE(self, nullptr);
    EXPECT_EQ(GetModuleHandleA(nullptr), self);
    EXPECT_EQ(GetModuleHandleA("test_kernel32.exe"), self);
    EXPECT_EQ(GetModuleHandleA("no-such-module.dll"), nullptr);
    EXPECT_EQ(GetLastError(), 126u);
}

}  // namespace
