// The ElapsedClock: seconds from the high-resolution performance counter, and
// the escape test against the key state read at set-up.
#include "runner.h"

void StartClock()
{
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    StartCount = count.QuadPart;
}

double ReadElapsed()
{
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    LONGLONG difference = count.QuadPart - StartCount;
    QueryPerformanceFrequency(&frequency);
    LastElapsed = (double)difference / (double)frequency.QuadPart;
    return LastElapsed;
}

bool EscapeRequested()
{
    int state = (SHORT)GetAsyncKeyState(VK_ESCAPE);
    return state != EscapeKeyState;
}
