// The results viewer: the results table (DIALOG_9), the log-entry chooser
// (DIALOG_10) and the open-file dialog that picks a log. The reading rules
// themselves are the log format's, shared with Tarnel.
#include "viewer.h"
#include "batch.h"
#include <commdlg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int EntryCount = 0;
int RowCount = 0;
ResultRow EntryRows[MaxEntryRows];
char EntryOs[EntryTextCapacity] = "  OS?";
char EntryCpu[EntryTextCapacity] = "  CPU?";
char EntryMemory[EntryTextCapacity] = "  Memory?";
char EntryEndTime[EntryTextCapacity] = "  end time?";
char EntryList[ListedEntries][EntryLineCapacity];

// Lines of entries past the fiftieth, so the chooser lists them all.
static char (*MoreEntryLines)[EntryLineCapacity] = NULL;
static int MoreEntryCapacity = 0;

static void ForgetMoreEntryLines(void)
{
    free(MoreEntryLines);
    MoreEntryLines = NULL;
    MoreEntryCapacity = 0;
}

// Room for the line of entry number (> ListedEntries); NULL when memory runs out.
static char* MoreEntryLine(int number)
{
    int index = number - ListedEntries - 1;
    if (index >= MoreEntryCapacity) {
        int capacity = MoreEntryCapacity ? MoreEntryCapacity : 64;
        while (capacity <= index)
            capacity *= 2;
        char(*grown)[EntryLineCapacity] =
            (char(*)[EntryLineCapacity])realloc(MoreEntryLines, (size_t)capacity * EntryLineCapacity);
        if (!grown)
            return NULL;
        memset(grown + MoreEntryCapacity, 0, (size_t)(capacity - MoreEntryCapacity) * EntryLineCapacity);
        MoreEntryLines = grown;
        MoreEntryCapacity = capacity;
    }
    return MoreEntryLines[index];
}

const char* EntryLineText(int number)
{
    if (number >= 1 && number <= ListedEntries)
        return EntryList[number - 1];
    int index = number - ListedEntries - 1;
    if (index >= 0 && index < MoreEntryCapacity)
        return MoreEntryLines[index];
    return "";
}

static void CannotOpenLog(void)
{
    KelvaraSystem.Box(NULL, "Cannot open log file", LogPath, MB_ICONWARNING);
}

static void ResetEntry(void)
{
    RowCount = 0;
    memset(EntryRows, 0, sizeof EntryRows);
    strcpy(EntryOs, "  OS?");
    strcpy(EntryCpu, "  CPU?");
    strcpy(EntryMemory, "  Memory?");
    strcpy(EntryEndTime, "  end time?");
}

// Entry number, read already, into the tables (and its chooser line).
static void TakeEntry(const LogEntry* entry, int number)
{
    RowCount = entry->rowCount;
    memcpy(EntryRows, entry->rows, sizeof EntryRows);
    memcpy(EntryOs, entry->os, sizeof EntryOs);
    memcpy(EntryCpu, entry->cpu, sizeof EntryCpu);
    memcpy(EntryMemory, entry->memory, sizeof EntryMemory);
    memcpy(EntryEndTime, entry->endTime, sizeof EntryEndTime);
    if (LastEntry != 0)
        return;
    char* line = number <= ListedEntries ? EntryList[number - 1] : MoreEntryLine(number);
    if (line)
        FormatEntryLine(line, EntryLineCapacity, entry);
}

static LogEntry ReadBack;

void ReadEntryText(const char* text, size_t length, int number)
{
    ResetEntry();
    if (number <= 0)
        return;
    ReadLogEntry(text, length, number, &ReadBack);
    TakeEntry(&ReadBack, number);
}

int ReadEntry(int number)
{
    ResetEntry();
    size_t length = 0;
    char* text = LoadLogText(LogPath, &length);
    if (!text) {
        CannotOpenLog();
        return 0;
    }
    ReadEntryText(text, length, number);
    free(text);
    return 1;
}

void OpenLogText(const char* text, size_t length)
{
    EntryCount = CountLogEntries(text, length);
    if (LastEntry == 1) {
        ReadEntryText(text, length, EntryCount);
    } else {
        // Every line is formed anew, so a chooser opened again shows the file as it is now.
        memset(EntryList, 0, sizeof EntryList);
        ForgetMoreEntryLines();
        // One walk through the text: each entry is read where its marker stands.
        ResetEntry();
        TextPieces pieces;
        StartPieces(&pieces, text, length);
        char piece[PieceCapacity];
        int number = 0;
        for (size_t start = 0; NextPiece(&pieces, piece, sizeof piece); start = pieces.offset) {
            if (!IsMarkerLine(piece))
                continue;
            ResetEntry();
            ReadLogEntryAt(text, length, start, &ReadBack);
            TakeEntry(&ReadBack, ++number);
        }
    }
}

int OpenLog(void)
{
    EntryCount = 0;
    size_t length = 0;
    char* text = LoadLogText(LogPath, &length);
    if (!text) {
        CannotOpenLog();
        return 0;
    }
    OpenLogText(text, length);
    free(text);
    return 1;
}

// ------------------------------------------------------------ results table

int ResultTableLineCount(void)
{
    return 2 + RowCount + 1 + 4;
}

static void FormatHeadingLine(char* out, size_t capacity, const char* first,
                              const char texts[ResultColumns][8])
{
    size_t used = (size_t)snprintf(out, capacity, "%s", first);
    for (int k = 0; k < ResultColumns && used < capacity; ++k)
        used += (size_t)snprintf(out + used, capacity - used, "%c%8s", 9, texts[k]);
}

static void FormatRowLine(char* out, size_t capacity, const ResultRow* row)
{
    size_t used = (size_t)snprintf(out, capacity, "%4d %2d%c", row->width, row->bits, 9);
    for (int k = 0; k < 8 && used < capacity; ++k)
        used += (size_t)snprintf(out + used, capacity - used, "%9.2f%c", row->figures[k], 9);
}

void FormatResultTableLine(int index, char* out, size_t capacity)
{
    if (capacity == 0)
        return;
    out[0] = 0;
    if (index == 0) {
        FormatHeadingLine(out, capacity, "Screen", ColumnNames);
    } else if (index == 1) {
        FormatHeadingLine(out, capacity, "    ", ColumnUnits);
    } else if (index - 2 < RowCount) {
        if (index >= 2)
            FormatRowLine(out, capacity, &EntryRows[index - 2]);
    } else {
        const char* lines[5] = {"    ", EntryOs, EntryCpu, EntryMemory, EntryEndTime};
        int at = index - 2 - RowCount;
        if (at < 5)
            snprintf(out, capacity, "%s", lines[at]);
    }
}

// The dialog is gone: its handle must not be destroyed again later.
static void Forget(HWND dialog)
{
    if (ResultTableWindow == dialog)
        ResultTableWindow = NULL;
    if (EntryChooserWindow == dialog)
        EntryChooserWindow = NULL;
}

INT_PTR CALLBACK ResultData(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        char line[TableLineSize];
        int count = ResultTableLineCount();
        for (int i = 0; i < count; ++i) {
            FormatResultTableLine(i, line, sizeof line);
            SendDlgItemMessageA(dialog, ResultTableList, LB_ADDSTRING, 0, (LPARAM)line);
        }
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) == 0 && LOWORD(wParam) == IDOK) {
            DestroyWindow(dialog);
            Forget(dialog);
            ShowPanel = 1;
            RedisplayRequest = 1;
        }
        return TRUE;
    }
    return FALSE;
}

INT_PTR CALLBACK ResultSelect(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)lParam;
    if (message == WM_INITDIALOG) {
        int tabStops[4] = {80, 260, 270, 280};
        SendDlgItemMessageA(dialog, EntryChooserList, LB_SETTABSTOPS, 4, (LPARAM)tabStops);
        SendDlgItemMessageA(dialog, EntryChooserList, LB_SETHORIZONTALEXTENT, 1200, 0);
        for (int number = 1; number <= EntryCount; ++number)
            SendDlgItemMessageA(dialog, EntryChooserList, LB_ADDSTRING, 0, (LPARAM)EntryLineText(number));
        SendDlgItemMessageA(dialog, EntryChooserList, LB_SETCURSEL, 0, 0);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        if (HIWORD(wParam) != 0)
            return TRUE;
        if (LOWORD(wParam) == IDOK) {
            int index = (int)SendDlgItemMessageA(dialog, EntryChooserList, LB_GETCURSEL, 0, 0);
            DestroyWindow(dialog);
            Forget(dialog);
            ShowPanel = 0;
            ShowSelect = 0;
            if (ReadEntry(index + 1) == 0)
                ShowPanel = 1;
            RedisplayRequest = 1;
        } else if (LOWORD(wParam) == IDCANCEL) {
            DestroyWindow(dialog);
            Forget(dialog);
            ShowPanel = 1;
            RedisplayRequest = 1;
        }
        return TRUE;
    }
    return FALSE;
}

// ------------------------------------------------------------ open-file dialog

// The structure's size without the fields added in Windows 2000: 76 bytes in
// a 32-bit program, and the same fields' extent where pointers are wider (a
// 64-bit Windows refuses 76 there).
static constexpr DWORD LogFileDialogSize =
    (DWORD)(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR));
static_assert(sizeof(void*) != 4 || LogFileDialogSize == 76, "the 32-bit form is 76 bytes");

DWORD ChooseLogFileSize(void)
{
    return LogFileDialogSize;
}

BOOL ChooseLogFile(void)
{
    OPENFILENAMEA file;
    memset(&file, 0, sizeof file);
    file.lStructSize = LogFileDialogSize;
    file.hwndOwner = MainWindow;
    file.lpstrFilter = "File (*.txt)\0*.txt\0";
    file.nFilterIndex = 1;
    file.lpstrFile = LogPath;
    file.nMaxFile = PathSize;
    file.Flags = OFN_HIDEREADONLY;
    file.lpstrDefExt = "";
    return GetOpenFileNameA(&file);
}
