// Placeholder until this part of the run is written.
#include "runner.h"

void TestEllipse(HDC) {}
void TestFillRectangle(HDC) {}
void TestSetPixel(HDC) {}
void TestLineTo(HDC) {}
