// Placeholder until this part of the run is written.
#include "runner.h"

int RunTarnel(HINSTANCE, LPSTR, int) { return 0; }
LRESULT CALLBACK TestWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
void FreeDrawingObjects() {}
