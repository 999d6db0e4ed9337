// The results table's and the chooser's procedures over real list boxes of
// the layer: what they fill in, and where each button leads.
#include <gtest/gtest.h>
#include <commdlg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>
#include "batch.h"
#include "log_fixtures.h"
#include "viewer.h"

namespace {

using fixtures::LogWriter;
using fixtures::TempFolder;
using Lines = std::vector<std::string>;
using fixtures::TableLines;

std::vector<std::string> Boxes;

int RecordBox(HWND, LPCSTR text, LPCSTR caption, UINT)
{
    Boxes.push_back(std::string(text) + "|" + caption);
    return IDOK;
}

// A window that stands for the dialog, with the dialog's list box.
struct FakeDialog {
    HWND window = NULL;
    HWND list = NULL;
    FakeDialog(int listId)
    {
        window = CreateWindowExA(0, "STATIC", "Results", WS_POPUP | WS_VISIBLE, 0, 0, 620, 420, NULL, NULL, NULL, NULL);
        list = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL |
                                   LBS_USETABSTOPS | LBS_NOTIFY, 10, 20, 600, 320, window,
                               (HMENU)(INT_PTR)listId, NULL, NULL);
    }
    ~FakeDialog()
    {
        if (IsWindow(window))
            DestroyWindow(window);
    }
    Lines Items() const
    {
        Lines items;
        int count = (int)SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (int i = 0; i < count; ++i) {
            char text[512] = "";
            if (SendMessageA(list, LB_GETTEXTLEN, i, 0) < (LRESULT)sizeof text)
                SendMessageA(list, LB_GETTEXT, i, (LPARAM)text);
            items.push_back(text);
        }
        return items;
    }
};

class ViewerDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the first window: headless, on the smallest display.
        setenv("W32_PRESENTER", "headless", 1);
        setenv("W32_DISPLAY", "640x480x8@60", 1);
        FillColumnTexts();
        Boxes.clear();
        KelvaraSystem.Box = RecordBox;
        snprintf(LogPath, sizeof LogPath, "%s", folder.File("VideoLog.txt").c_str());
        {
            LogWriter log(LogPath);
            log.Entry("1/5/2026 9:5:7 \n");
            log.Header();
            log.Row(800, 600, 16);
            log.Row(1024, 768, 32);
            log.Footer();
        }
        ShowPanel = 0;
        ShowSelect = 1;
        RedisplayRequest = 0;
    }
    void TearDown() override { UseRealSystemCalls(); }
    TempFolder folder;
};

WPARAM Command(int id, int code = 0)
{
    return MAKEWPARAM(id, code);
}

TEST_F(ViewerDialogs, TableShowsTheEntryAndOkGoesBackToThePanel)
{
    LastEntry = 1;
    ASSERT_EQ(OpenLog(), 1);
    FakeDialog dialog(ResultTableList);
    ResultTableWindow = dialog.window;
    EXPECT_EQ(ResultData(dialog.window, WM_INITDIALOG, 0, 0), TRUE);
    Lines items = dialog.Items();
    EXPECT_EQ(items, TableLines());
    ASSERT_EQ(items.size(), 2u + 2u + 5u);
    EXPECT_EQ(items[2].substr(0, 8), " 800 16\t");

    // Nothing but OK with notification 0 does anything; every command answers TRUE.
    EXPECT_EQ(ResultData(dialog.window, WM_COMMAND, Command(IDOK, 5), 0), TRUE);
    EXPECT_EQ(ResultData(dialog.window, WM_COMMAND, Command(IDCANCEL), 0), TRUE);
    EXPECT_EQ(ResultData(dialog.window, WM_COMMAND, Command(ResultTableList, LBN_DBLCLK), 0), TRUE);
    EXPECT_EQ(ResultData(dialog.window, WM_CLOSE, 0, 0), FALSE);
    EXPECT_TRUE(IsWindow(dialog.window));
    EXPECT_EQ(RedisplayRequest, 0);

    EXPECT_EQ(ResultData(dialog.window, WM_COMMAND, Command(IDOK), 0), TRUE);
    EXPECT_FALSE(IsWindow(dialog.window));
    EXPECT_EQ(ResultTableWindow, (HWND)NULL);
    EXPECT_EQ(ShowPanel, 1);
    EXPECT_EQ(RedisplayRequest, 1);
}

TEST_F(ViewerDialogs, ChooserListsEveryEntryOldestFirstWithTheFirstSelected)
{
    LastEntry = 0;
    ASSERT_EQ(OpenLog(), 1);
    FakeDialog dialog(EntryChooserList);
    EXPECT_EQ(ResultSelect(dialog.window, WM_INITDIALOG, 0, 0), TRUE);
    Lines items = dialog.Items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0], std::string(EntryLineText(1)));
    EXPECT_EQ(items[0].substr(0, 17), "  1/5/2026 9:5:7 ");
    EXPECT_EQ(SendMessageA(dialog.list, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(SendMessageA(dialog.list, LB_GETHORIZONTALEXTENT, 0, 0), 1200);
}

TEST_F(ViewerDialogs, ChooserTransitions)
{
    struct {
        const char* name;
        WPARAM command;
        int select;           // line to select first; -1 for none
        bool removeLog;       // the log is gone before OK
        bool emptyList;
        bool destroyed;
        int showPanel, showSelect, redisplay;
        int rows;             // rows of the table afterwards; -1: not looked at
        Lines boxes;
    } cases[] = {
        {"OK on the second line reads entry 2", Command(IDOK), 1, false, false, true, 0, 0, 1, 2, {}},
        {"OK on the first line reads entry 1", Command(IDOK), 0, false, false, true, 0, 0, 1, 1, {}},
        {"OK when the log has gone", Command(IDOK), 0, true, false, true, 1, 0, 1, 0, {"Cannot open log file|*"}},
        {"OK on an empty list shows an empty table", Command(IDOK), -1, false, true, true, 0, 0, 1, 0, {}},
        {"Cancel", Command(IDCANCEL), 0, false, false, true, 1, 1, 1, -1, {}},
        {"a double click does nothing", Command(EntryChooserList, LBN_DBLCLK), 1, false, false, false, 0, 1, 0, -1, {}},
        {"OK with a notification code does nothing", Command(IDOK, 1), 1, false, false, false, 0, 1, 0, -1, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        if (test.emptyList)
            fixtures::WriteBytes(LogPath, "no entries\r\n");
        LastEntry = 0;
        ASSERT_EQ(OpenLog(), 1);
        FakeDialog dialog(EntryChooserList);
        EntryChooserWindow = dialog.window;
        ResultSelect(dialog.window, WM_INITDIALOG, 0, 0);
        SendMessageA(dialog.list, LB_SETCURSEL, test.select, 0);
        if (test.removeLog)
            remove(LogPath);
        ShowPanel = 0;
        ShowSelect = 1;
        RedisplayRequest = 0;
        EXPECT_EQ(ResultSelect(dialog.window, WM_COMMAND, test.command, 0), TRUE);
        EXPECT_EQ(!IsWindow(dialog.window), test.destroyed);
        if (test.destroyed) {
            EXPECT_EQ(EntryChooserWindow, (HWND)NULL);
        }
        EXPECT_EQ(ShowPanel, test.showPanel);
        EXPECT_EQ(ShowSelect, test.showSelect);
        EXPECT_EQ(RedisplayRequest, test.redisplay);
        if (test.rows >= 0) {
            EXPECT_EQ(RowCount, test.rows);
        }
        ASSERT_EQ(Boxes.size(), test.boxes.size());
        for (size_t i = 0; i < Boxes.size(); ++i)
            EXPECT_EQ(Boxes[i], "Cannot open log file|" + std::string(LogPath));
    }
}

TEST(ViewerOpenFile, StructureSizeForThePointerWidth)
{
    // The form without the Windows 2000 fields; 76 bytes where pointers are 32 bits.
    EXPECT_EQ(ChooseLogFileSize(), (DWORD)(offsetof(OPENFILENAMEA, lpTemplateName) + sizeof(LPCSTR)));
    EXPECT_LT(ChooseLogFileSize(), (DWORD)sizeof(OPENFILENAMEA));
    if (sizeof(void*) == 4)
        EXPECT_EQ(ChooseLogFileSize(), 76u);
    else
        EXPECT_GT(ChooseLogFileSize(), 76u);
}

}  // namespace
