// Prints what the entry hands WinMain: the command tail, bracketed, and
// whether the instance is the program's module handle.
#include <windows.h>
#include <stdio.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandTail, int cmdShow)
{
    printf("tail [%s] instance %s previous %s show %d\n", commandTail,
           instance == GetModuleHandleA(nullptr) && instance ? "program" : "other", previous ? "set" : "null",
           cmdShow);
    return 3;
}
