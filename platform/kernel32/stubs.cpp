// Placeholders for calls not yet written; each is removed when the real one lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <windows.h>

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) { return 0; }
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) { return 0; }
DWORD GetTickCount(void) { return 0; }
void GetLocalTime(LPSYSTEMTIME time) {}
BOOL GetVersionExA(LPOSVERSIONINFOA info) { return 0; }
void GetSystemInfo(LPSYSTEM_INFO info) {}
void GlobalMemoryStatus(LPMEMORYSTATUS status) {}
void Sleep(DWORD milliseconds) {}
HMODULE GetModuleHandleA(LPCSTR name) { return 0; }
DWORD GetLastError(void) { return 0; }
