// Tarnel's entry point.
#include "runner.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int cmdShow)
{
    return RunTarnel(instance, commandTail, cmdShow);
}
