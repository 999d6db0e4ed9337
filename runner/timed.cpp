// Placeholder until this part of the run is written.
#include "runner.h"

void SetBatchCounts() {}
void BatchCheck(HDC) {}
