// The results viewer: the log read back into a table of rows and the system
// lines of one entry, and one chooser line per entry.
#pragma once
#include "controller.h"
#include "resultlog.h"

enum {
    ListedEntries = 50,                    // entries with a line in EntryList
    ResultTableList = 801,                 // the results table's list box
    EntryChooserList = 811,                // the chooser's list box
    TableLineSize = 256                    // any line of the results table
};

extern int EntryCount;                     // marker lines found by OpenLog
extern int RowCount;                       // rows of the current entry, 0 to MaxEntryRows
extern ResultRow EntryRows[MaxEntryRows];
extern char EntryOs[EntryTextCapacity];
extern char EntryCpu[EntryTextCapacity];
extern char EntryMemory[EntryTextCapacity];
extern char EntryEndTime[EntryTextCapacity];
extern char EntryList[ListedEntries][EntryLineCapacity];  // entries 1 to 50

// Reads entry number (counted by every marker line) of the log at LogPath
// into the tables; with LastEntry 0 it also forms the entry's chooser line.
// 0 or less only resets the tables. Returns 0 (after its box) when the log
// cannot be opened.
int ReadEntry(int number);

// The same two over log text already read (as a text stream reads it).
void ReadEntryText(const char* text, size_t length, int number);
void OpenLogText(const char* text, size_t length);

// The results table as the list box shows it: two heading lines, one line
// per row, a line of four spaces and the four system lines.
int ResultTableLineCount(void);
void FormatResultTableLine(int index, char* out, size_t capacity);

// The chooser's line for entry number (1 to EntryCount); entries past 50
// are kept beside EntryList so that every entry is listed.
const char* EntryLineText(int number);

// The open-file dialog's structure size: the form without the Windows 2000
// fields, for the pointer width the program is built for.
DWORD ChooseLogFileSize(void);
