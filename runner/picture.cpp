// Placeholder until this part of the run is written.
#include "runner.h"

void SetUpPicture(HWND, HDC) {}
