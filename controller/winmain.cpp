// Kelvara's entry point.
#include "controller.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandTail, int cmdShow)
{
    return RunKelvara(instance, commandTail, cmdShow);
}
