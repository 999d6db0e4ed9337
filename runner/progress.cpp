// Placeholder until this part of the run is written.
#include "runner.h"

int ProgressRedraw(HDC) { return 1; }
