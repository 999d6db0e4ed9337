// The program's module handle and the per-thread last error.
#include <windows.h>
#include "kernel32/last_error.h"

#include <unistd.h>
#include <cstring>
#include <strings.h>

namespace {

constexpr DWORD error_mod_not_found = 126;
thread_local DWORD last_error = 0;

// The program's instance: a distinct address that nothing dereferences.
struct HINSTANCE__ program_module{};

// True when name is the program's own file name, with or without ".exe"
// and any folder.
bool names_program(const char* name)
{
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* own = std::strrchr(path, '/');
    own = own ? own + 1 : path;
    const char* given = name;
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            given = p + 1;
    size_t given_length = std::strlen(given);
    if (given_length > 4 && strcasecmp(given + given_length - 4, ".exe") == 0)
        given_length -= 4;
    return std::strlen(own) == given_length && strncasecmp(own, given, given_length) == 0;
}

}  // namespace

namespace w32::kernel {
void set_last_error(uint32_t code)
{
    last_error = code;
}
}  // namespace w32::kernel

HMODULE GetModuleHandleA(LPCSTR name)
{
    if (!name || names_program(name))
        return &program_module;
    last_error = error_mod_not_found;
    return nullptr;
}

DWORD GetLastError(void)
{
    return last_error;
}
