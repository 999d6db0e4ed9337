// The test panel: the grid's cells as check boxes, the settable and the
// unsettable settings as two lists, and buttons that stand for menu commands.
#include "controller.h"
#include <stdio.h>
#include <string.h>

static int CellBox(int row, int column)
{
    return FirstCellBox + 4 * row + column;
}

void FormatSettingEntry(char* out, size_t capacity, int row, int column)
{
    snprintf(out, capacity, " %4d%cx %4d%cx %2d%c", RowWidth[row], 9, RowHeight[row], 9,
             ColumnBits[column], 9);
}

static void FillSettingLists(HWND dialog)
{
    char entry[64];
    for (int c = 0; c < GridColumns; ++c)
        for (int r = 0; r < GridRows; ++r) {
            FormatSettingEntry(entry, sizeof entry, r, c);
            if (SettingGrid[r][c].CanSet == 1) {
                if (SettingGrid[r][c].Selected == 1)
                    strcat(entry, "**");
                SendDlgItemMessageA(dialog, SettableList, LB_ADDSTRING, 0, (LPARAM)entry);
            } else {
                SendDlgItemMessageA(dialog, UnsettableList, LB_ADDSTRING, 0, (LPARAM)entry);
            }
        }
}

static void Synchronise(HWND dialog)
{
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (SettingGrid[r][c].CanSet == 0)
                CheckDlgButton(dialog, CellBox(r, c), BST_UNCHECKED);
    SelectedCount = 0;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (IsDlgButtonChecked(dialog, CellBox(r, c)) == BST_CHECKED) {
                SettingGrid[r][c].Selected = 1;
                ++SelectedCount;
            } else {
                SettingGrid[r][c].Selected = 0;
            }
    SendDlgItemMessageA(dialog, SettableList, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessageA(dialog, UnsettableList, LB_RESETCONTENT, 0, 0);
    FillSettingLists(dialog);
}

static void InitPanel(HWND dialog)
{
    int stops[5] = {23, 46, 64, 80, 100};
    SendDlgItemMessageA(dialog, SettableList, LB_SETTABSTOPS, 5, (LPARAM)stops);
    SendDlgItemMessageA(dialog, UnsettableList, LB_SETTABSTOPS, 5, (LPARAM)stops);
    if (strlen(CommandsLine) >= 2)
        SendDlgItemMessageA(dialog, InformationList, LB_ADDSTRING, 0, (LPARAM)CommandsLine);
    SendDlgItemMessageA(dialog, InformationList, LB_ADDSTRING, 0, (LPARAM)RunnerLine);
    SendDlgItemMessageA(dialog, InformationList, LB_ADDSTRING, 0, (LPARAM)LogLine);
    SendDlgItemMessageA(dialog, InformationList, LB_ADDSTRING, 0, (LPARAM)TryLine);
    // Counted from Selected alone: a cell a batch failed to set still counts
    // until the first click synchronises the panel.
    SelectedCount = 0;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (SettingGrid[r][c].Selected == 1) {
                CheckDlgButton(dialog, CellBox(r, c), BST_CHECKED);
                ++SelectedCount;
            }
    FillSettingLists(dialog);
    SendDlgItemMessageA(dialog, StartSettingList, LB_ADDSTRING, 0, (LPARAM)InitialSettingText);
}

// The menu command a panel button stands for, or 0.
static int PanelCommand(int id)
{
    switch (id) {
    case PanelExit: return MenuExit;
    case PanelTry: return MenuTryMonitor;
    case PanelRunTests: return MenuRunTests;
    case PanelLast: return MenuLastResults;
    case PanelSelect: return MenuSelectResults;
    default: return 0;
    }
}

INT_PTR CALLBACK TestPanel(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        InitPanel(dialog);
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    int id = LOWORD(wParam);
    int code = HIWORD(wParam);
    if (id >= FirstClearButton && id < FirstClearButton + GridColumns) {
        int c = id - FirstClearButton;
        for (int r = 0; r < GridRows; ++r)
            CheckDlgButton(dialog, CellBox(r, c), BST_UNCHECKED);
    } else if (id >= FirstSetButton && id < FirstSetButton + GridColumns) {
        int c = id - FirstSetButton;
        for (int r = 0; r < GridRows; ++r)
            if (SettingGrid[r][c].CanSet == 1)
                CheckDlgButton(dialog, CellBox(r, c), BST_CHECKED);
    }
    if (code != 0)
        return TRUE;
    Synchronise(dialog);
    int command = PanelCommand(id);
    if (command != 0)
        PostMessageA(MainWindow, WM_COMMAND, (WPARAM)command, 0);
    return TRUE;
}
