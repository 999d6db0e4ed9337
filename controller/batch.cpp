// The batch: for each chosen cell, depths outer and resolutions inner, test
// the setting, make it, and run Tarnel at it (or only try it with Marlop);
// at the end the display goes back to where it was.
#include "batch.h"
#include <stdio.h>
#include <string.h>

// Working state of one batch, reset at each call.
static int RunCount;
static int RunnerStarted;
static char SettingText[SettingTextSize];
static DEVMODEA WorkMode;
static char RunnerCommand[RunnerCommandSize];

static const char* const MarlopName = "Marlop.exe";

const char* RunnerWord(int selectedCount, int runCount)
{
    if (selectedCount == 1)
        return " RUN, ";
    if (runCount == 1)
        return " SAVEHR, ";
    if (runCount == selectedCount)
        return " SAVERE, ";
    return " SAVER, ";
}

int BatchCellAt(int index, int* row, int* column)
{
    if (index < 0 || index >= BatchCells)
        return 0;
    *column = index / GridRows;
    *row = index % GridRows;
    return 1;
}

void FormatSettingText(char* out, size_t capacity, int width, int height, int bits, int refresh)
{
    if (refresh <= 1)
        snprintf(out, capacity, " %4d x %4d x %2d", width, height, bits);
    else
        snprintf(out, capacity, " %4d x %4d x %2d, frequency %d Hz", width, height, bits, refresh);
}

void FormatRunnerCommand(char* out, size_t capacity, const char* word, const char* tail)
{
    snprintf(out, capacity, "%s%s%s", RunnerName, word, tail);
}

// ------------------------------------------------------------ system calls

static LONG RealChangeSetting(DEVMODEA* mode, DWORD flags)
{
    return ChangeDisplaySettingsA(mode, flags);
}

// Starts the program and waits for it without a time limit; the exit
// status means nothing here.
static void RealStartAndWait(char* commandLine)
{
    STARTUPINFOA startup;
    PROCESS_INFORMATION process;
    memset(&startup, 0, sizeof startup);
    memset(&process, 0, sizeof process);
    startup.cb = sizeof startup;
    if (!CreateProcessA(NULL, commandLine, NULL, NULL, FALSE, 0, NULL, NULL, &startup, &process))
        return;
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

static SHORT RealEscapeState(void)
{
    return GetAsyncKeyState(VK_ESCAPE);
}

static int RealBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return MessageBoxA(owner, text, caption, type);
}

static void RealPause(DWORD milliseconds)
{
    Sleep(milliseconds);
}

SystemCalls KelvaraSystem = {RealChangeSetting, RealStartAndWait, RealEscapeState, RealBox, RealPause};

void UseRealSystemCalls(void)
{
    KelvaraSystem.ChangeSetting = RealChangeSetting;
    KelvaraSystem.StartAndWait = RealStartAndWait;
    KelvaraSystem.EscapeState = RealEscapeState;
    KelvaraSystem.Box = RealBox;
    KelvaraSystem.Pause = RealPause;
}

// ------------------------------------------------------------------ batch

// The cell's mode record with the batch's rate.
static void TakeCellMode(const GridCell* cell, int row, int column)
{
    if (ModeTable && cell->ModeIndex >= 0 && cell->ModeIndex < ModeCount) {
        WorkMode = ModeTable[cell->ModeIndex];
    } else {
        // A settable cell always names a record; this only keeps a broken
        // table from being read past its end.
        memset(&WorkMode, 0, sizeof WorkMode);
        WorkMode.dmSize = sizeof WorkMode;
        WorkMode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
        WorkMode.dmPelsWidth = RowWidth[row];
        WorkMode.dmPelsHeight = RowHeight[row];
        WorkMode.dmBitsPerPel = ColumnBits[column];
    }
    WorkMode.dmDisplayFrequency = cell->Refresh;
}

// The test of a setting. Returns 1 when it can be made; otherwise the cell is
// dropped, with a box unless the batch runs unattended.
static int TestSetting(GridCell* cell)
{
    LONG result = KelvaraSystem.ChangeSetting(&WorkMode, CDS_TEST);
    if (result == DISP_CHANGE_SUCCESSFUL)
        return 1;
    if (AutoMode != 1)
        KelvaraSystem.Box(NULL, SettingText,
                        result == DISP_CHANGE_RESTART ? "Cannot Set Needs Re-Boot" : "Cannot Set Choice",
                        MB_ICONEXCLAMATION);
    cell->CanSet = 0;
    return 0;
}

// Makes the setting, stored (run) or for the moment (try). A failure shows
// its box even when unattended, and drops the cell.
static int MakeSetting(GridCell* cell, DWORD flags)
{
    if (KelvaraSystem.ChangeSetting(&WorkMode, flags) == DISP_CHANGE_SUCCESSFUL)
        return 1;
    KelvaraSystem.Box(NULL, SettingText, "Cannot Set Choice", MB_ICONEXCLAMATION);
    cell->CanSet = 0;
    return 0;
}

static int EscapeChanged(void)
{
    return KelvaraSystem.EscapeState() != EscapeBaseline;
}

void BatchRun(void)
{
    RunCount = 0;
    RunnerStarted = 0;
    SettingText[0] = 0;
    RunnerCommand[0] = 0;
    memset(&WorkMode, 0, sizeof WorkMode);

    int row, column;
    for (int index = 0; BatchCellAt(index, &row, &column); ++index) {
        GridCell* cell = &SettingGrid[row][column];
        if (cell->CanSet != 1 || cell->Selected != 1)
            continue;
        FormatSettingText(SettingText, sizeof SettingText, RowWidth[row], RowHeight[row],
                          ColumnBits[column], cell->Refresh);
        TakeCellMode(cell, row, column);
        if (!TestSetting(cell))
            continue;

        if (RunMode == 1) {
            if (!MakeSetting(cell, CDS_UPDATEREGISTRY))
                continue;
            ++RunCount;
            RunnerStarted = 1;
            FormatRunnerCommand(RunnerCommand, sizeof RunnerCommand,
                                RunnerWord(SelectedCount, RunCount), CommandTail);
            KelvaraSystem.StartAndWait(RunnerCommand);
            if (EscapeChanged()) {
                AdapterReport = 0;
                break;
            }
        } else {
            if (!MakeSetting(cell, 0))
                continue;
            char marlop[16];
            snprintf(marlop, sizeof marlop, "%s", MarlopName);
            KelvaraSystem.StartAndWait(marlop);
            // Escape still lets this cell go back to normal before the batch ends.
            int escaped = EscapeChanged();
            KelvaraSystem.Pause(500);
            snprintf(SettingText, sizeof SettingText, " Back to normal");
            if (KelvaraSystem.ChangeSetting(NULL, 0) != DISP_CHANGE_SUCCESSFUL)
                KelvaraSystem.Box(NULL, SettingText, "Cannot Set Choice To Original", MB_ICONEXCLAMATION);
            GdiFlush();
            if (escaped)
                break;
        }
    }

    if (RunnerStarted == 1) {
        WorkMode.dmPelsWidth = InitialSetting.Width;
        WorkMode.dmPelsHeight = InitialSetting.Height;
        WorkMode.dmBitsPerPel = InitialSetting.BitsPerPixel;
        WorkMode.dmDisplayFrequency = InitialSetting.Refresh;
        if (KelvaraSystem.ChangeSetting(&WorkMode, CDS_UPDATEREGISTRY) != DISP_CHANGE_SUCCESSFUL)
            KelvaraSystem.Box(NULL, "Cannot Restore Screen Resolution", "Error", MB_OK);
    }
    ShowWindow(MainWindow, SW_SHOWDEFAULT);
}
