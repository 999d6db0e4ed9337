// The main window's procedure: the menu commands, the help boxes and the end
// of the program.
#include "controller.h"
#include <stdio.h>

static void NoSettingSelected(void)
{
    MessageBoxA(NULL, "No setting selected", "Error", MB_ICONEXCLAMATION);
}

static void ShowHelpBox(HWND window, const char* name)
{
    DestroyTestPanel();
    DialogBoxParamA(ProgramInstance, name, window, AboutDlgProc, 0);
}

static void RunCommand(HWND window, int id)
{
    switch (id) {
    case MenuRunTests:
        if (SelectedCount == 0) {
            NoSettingSelected();
        } else {
            RunMode = 1;
            DestroyTestPanel();
            BatchRun();
            TestsRun = 1;
        }
        break;
    case MenuTryMonitor:
        SetWindowTextA(window, TryCaption);
        if (SelectedCount == 0) {
            NoSettingSelected();
        } else {
            RunMode = 0;
            DestroyTestPanel();
            BatchRun();
        }
        break;
    case MenuLastResults:
        snprintf(LogPath, sizeof LogPath, "%s", LogName);
        SetCurrentDirectoryA(StartDirectory);
        ShowPanel = 0;
        LastEntry = 1;
        ShowSelect = 0;
        if (!OpenLog())
            ShowPanel = 1;
        break;
    case MenuSelectResults:
        snprintf(LogPath, sizeof LogPath, "%s", LogName);
        SetCurrentDirectoryA(ChooserDirectory);
        if (ChooseLogFile()) {
            GetCurrentDirectoryA(sizeof ChooserDirectory, ChooserDirectory);
            ShowPanel = 0;
            ShowSelect = 1;
            LastEntry = 0;
            if (!OpenLog())
                ShowPanel = 1;
        }
        SetCurrentDirectoryA(StartDirectory);
        break;
    case MenuExit:
        if (TestsRun == 1 && AdapterReport == 1)
            AppendAdapterReport();
        EndRequested = 1;
        return;  // the program ends; no dialog is shown again
    case MenuAbout:
        ShowHelpBox(window, "AboutBox");
        break;
    case MenuDescription:
        ShowHelpBox(window, "RelHelp");
        break;
    case MenuBatchHelp:
        ShowHelpBox(window, "BatchHelp");
        break;
    default:
        return;
    }
    ShowMainDialog(window);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY)
        EndRequested = 1;
    else if (message == WM_COMMAND)
        RunCommand(window, LOWORD(wParam));
    return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK AboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG)
        return TRUE;
    // Only "OK" (or Enter, which gives its id) closes a help box; Escape and
    // the close box give id 2, which is left unhandled.
    if (message == WM_COMMAND && LOWORD(wParam) == 1) {
        EndDialog(dialog, 1);
        return TRUE;
    }
    return FALSE;
}
