// Placeholder until this part of the run is written.
#include "runner.h"

void TestBitBltFromMemory(HDC) {}
void TestBitBltFromScreen(HDC) {}
