// The batch: each chosen cell of the grid in turn, run with Tarnel or tried
// with Marlop. The pieces that work on plain numbers and text stand apart so
// they can be checked without a display.
#pragma once
#include "controller.h"

enum {
    BatchCells = GridRows * GridColumns,
    SettingTextSize = 64,
    // "Tarnel.exe" + the longest word (" SAVERE, ") + the longest tail.
    RunnerCommandSize = 10 + 9 + CommandTailLength + 1
};

// The word that places a run in its series. runCount already counts the
// run being started.
const char* RunnerWord(int selectedCount, int runCount);

// The batch's order over the grid: depths outer, resolutions inner. Cell
// index 0 to BatchCells - 1; returns 0 for an index past the grid.
int BatchCellAt(int index, int* row, int* column);

// " %4d x %4d x %2d", with ", frequency %d Hz" when refresh is above 1.
void FormatSettingText(char* out, size_t capacity, int width, int height, int bits, int refresh);

// "Tarnel.exe" + word + tail, cut (never overrun) at capacity.
void FormatRunnerCommand(char* out, size_t capacity, const char* word, const char* tail);

// What the batch, the viewer and the adapter report ask of the system. The
// program uses the real calls; tests put in a display, processes and message
// boxes of their own.
struct SystemCalls {
    LONG (*ChangeSetting)(DEVMODEA* mode, DWORD flags);
    void (*StartAndWait)(char* commandLine);  // a program that cannot start is not reported
    SHORT (*EscapeState)(void);
    int (*Box)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    void (*Pause)(DWORD milliseconds);
};
extern SystemCalls KelvaraSystem;
void UseRealSystemCalls(void);
