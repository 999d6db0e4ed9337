// What the machine is: version, processor and memory, told truthfully about
// the Linux host (the platform id says it is not Windows).
#include <windows.h>
#include "kernel32/last_error.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

// Answers three Windows system queries from Linux sources: uname for the version, sysconf and
// cpuid for the processor, sysinfo and /proc for memory. Each exported function fills the caller's
// structure independently and shares no state with the others, while the helpers in the unnamed
// namespace parse text or narrow numbers for them. A failed host query is not reported to the
// caller; GetVersionExA returns FALSE only for a null or undersized structure.
constexpr DWORD error_insufficient_buffer = 122;

// "6.18.44-foo" -> 6, 18, 44 (missing parts stay 0).
void parse_release(const char* release, DWORD numbers[3])
{
    const char* p = release;
    for (int i = 0; i < 3; ++i) {
        numbers[i] = 0;
        // strtoul would also accept leading spaces or a sign, so a digit is required before
        // calling it.
        if (*p < '0' || *p > '9')
            break;
        char* end = nullptr;
        unsigned long value = std::strtoul(p, &end, 10);
        numbers[i] = DWORD(value);
        p = end;
        // In "44-foo" strtoul stops at the dash, so a suffix ends the parse without disturbing the
        // number before it.
        if (*p != '.')
            break;
        ++p;
    }
}

// A value from /proc/meminfo in bytes, or -1 when the line is missing.
long long meminfo_bytes(const char* key)
{
    FILE* file = std::fopen("/proc/meminfo", "r");
    if (!file)
        return -1;
    char line[256];
    size_t key_length = std::strlen(key);
    long long result = -1;
    while (std::fgets(line, sizeof line, file)) {
        // The colon test demands the whole name: the key "Mem" must not match "MemTotal:".
        if (std::strncmp(line, key, key_length) == 0 && line[key_length] == ':') {
            long long kb = 0;
            if (std::sscanf(line + key_length + 1, "%lld", &kb) == 1)
                result = kb * 1024;
            break;
        }
    }
    std::fclose(file);
    return result;
}

// This process's mapped address space (VmSize) in bytes, or 0.
unsigned long long own_virtual_bytes()
{
    FILE* file = std::fopen("/proc/self/statm", "r");
    if (!file)
        return 0;
    unsigned long long pages = 0;
    // The first field of statm is the total program size, counted in pages rather than bytes.
    if (std::fscanf(file, "%llu", &pages) != 1)
        pages = 0;
    std::fclose(file);
    return pages * (unsigned long long)sysconf(_SC_PAGESIZE);
}

// Saturates instead of wrapping: with a 32-bit SIZE_T, 6 GiB becomes 0xFFFFFFFF, where a plain
// cast would give 2 GiB.
SIZE_T clamp_size(unsigned long long value)
{
    return value > (unsigned long long)SIZE_MAX ? SIZE_MAX : SIZE_T(value);
}

}  // namespace

BOOL GetVersionExA(LPOSVERSIONINFOA info)
{
    if (!info)
        return FALSE;
    // The caller sets the size beforehand. A larger structure is accepted too, but only the
    // OSVERSIONINFOA fields are written.
    if (info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
        w32::kernel::set_last_error(error_insufficient_buffer);
        return FALSE;
    }
    utsname names;
    if (uname(&names) != 0) {
        std::strcpy(names.sysname, "Linux");
        names.release[0] = '\0';
    }
    DWORD numbers[3];
    parse_release(names.release, numbers);
    info->dwMajorVersion = numbers[0];
    info->dwMinorVersion = numbers[1];
    info->dwBuildNumber = numbers[2];
    info->dwPlatformId = VER_PLATFORM_LINUX;
    std::snprintf(info->szCSDVersion, sizeof info->szCSDVersion, "%s %s", names.sysname, names.release);
    return TRUE;
}

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info)
        return;
    // Fields not assigned below, such as the processor level when cpuid gives no answer, read as
    // 0.
    std::memset(info, 0, sizeof *info);
    long page = sysconf(_SC_PAGESIZE);
    long cpus = sysconf(_SC_NPROCESSORS_ONLN);
    if (cpus < 1)
        cpus = 1;
    info->dwPageSize = DWORD(page > 0 ? page : 4096);
    info->dwAllocationGranularity = info->dwPageSize;  // mmap's granularity
    info->dwNumberOfProcessors = DWORD(cpus);
    int mask_bits = int(sizeof(DWORD_PTR) * 8);
    // One bit per online processor: 8 give 0xFF. Shifting by the full width of the type is
    // undefined, so that many or more take the all-ones branch.
    info->dwActiveProcessorMask = cpus >= mask_bits ? ~DWORD_PTR(0) : (DWORD_PTR(1) << cpus) - 1;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x10000));
#if defined(__x86_64__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_AMD64;
    info->dwProcessorType = PROCESSOR_AMD_X8664;
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0x7FFFFFFEFFFFull));
#elif defined(__i386__)
    info->wProcessorArchitecture = PROCESSOR_ARCHITECTURE_INTEL;
    info->dwProcessorType = PROCESSOR_INTEL_PENTIUM;
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(uintptr_t(0xBFFEFFFFu));
#else
    info->wProcessorArchitecture = 0xFFFF;  // unknown
    info->dwProcessorType = 0;
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(~uintptr_t(0) >> 1);
#endif
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
        unsigned family = (eax >> 8) & 0xF;
        unsigned model = (eax >> 4) & 0xF;
        // The extended family counts only when the base field is 15, and the model test relies on
        // the sum. For eax 0x00A20F12, family is 15 + 10 = 25, model 0x21 and stepping 2, giving
        // level 25 and revision 0x2102.
        if (family == 0xF)
            family += (eax >> 20) & 0xFF;
        if (family == 0x6 || family >= 0xF)
            model |= ((eax >> 16) & 0xF) << 4;
        info->wProcessorLevel = WORD(family);
        info->wProcessorRevision = WORD((model << 8) | (eax & 0xF));
    }
#endif
}

void GlobalMemoryStatus(LPMEMORYSTATUS status)
{
    if (!status)
        return;
    struct sysinfo si;
    if (sysinfo(&si) != 0)
        std::memset(&si, 0, sizeof si);
    unsigned long long unit = si.mem_unit ? si.mem_unit : 1;
    unsigned long long total = (unsigned long long)si.totalram * unit;
    long long available = meminfo_bytes("MemAvailable");
    unsigned long long avail = available >= 0 ? (unsigned long long)available
                                              : ((unsigned long long)si.freeram + si.bufferram) * unit;
    // The two figures may come from separate readings; without this cap, the unsigned total -
    // avail below could wrap.
    if (avail > total)
        avail = total;
    unsigned long long swap_total = (unsigned long long)si.totalswap * unit;
    unsigned long long swap_free = (unsigned long long)si.freeswap * unit;

    // These bounds repeat the application addresses in GetSystemInfo, so change both together. The
    // upper one is inclusive, hence the + 1.
    uintptr_t low = 0x10000;
#if defined(__x86_64__)
    unsigned long long address_space = 0x7FFFFFFEFFFFull - low + 1;
#elif defined(__i386__)
    unsigned long long address_space = 0xBFFEFFFFull - low + 1;
#else
    unsigned long long address_space = (~uintptr_t(0) >> 1) - low + 1;
#endif
    unsigned long long used_virtual = own_virtual_bytes();

    status->dwLength = sizeof(MEMORYSTATUS);
    // Percentage in use, rounded down: 16 GiB with 4 GiB available gives 75. A zero total, as
    // after a failed sysinfo, skips the division.
    status->dwMemoryLoad = total ? DWORD((total - avail) * 100 / total) : 0;
    status->dwTotalPhys = clamp_size(total);
    status->dwAvailPhys = clamp_size(avail);
    // The page file figures count RAM plus swap: 8 GiB and 2 GiB report 10 GiB.
    status->dwTotalPageFile = clamp_size(total + swap_total);
    status->dwAvailPageFile = clamp_size(avail + swap_free);
    status->dwTotalVirtual = clamp_size(address_space);
    status->dwAvailVirtual = clamp_size(used_virtual < address_space ? address_space - used_virtual : 0);
}
