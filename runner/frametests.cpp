// Placeholder until this part of the run is written.
#include "runner.h"

void TestTenThousandLines(HDC) {}
void TestThousandEllipses(HDC) {}
bool DrawEllipseFrame(HDC) { return true; }
