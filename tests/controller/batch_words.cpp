// The batch over a display and processes of the test's own: which cells run in
// which order with which word, what each failure shows, Escape, try mode and
// the return to the start-up setting.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "batch.h"

namespace {

// What the batch did, one line per call, in order.
std::vector<std::string> Events;
std::map<std::string, LONG> TestAnswers;   // "WxHxB" -> CDS_TEST result (default: success)
std::map<std::string, LONG> StoreAnswers;  // the same for CDS_UPDATEREGISTRY and 0
LONG NormalAnswer = DISP_CHANGE_SUCCESSFUL;
LONG RestoreAnswer = DISP_CHANGE_SUCCESSFUL;
int InitialWidth = 1024;
std::vector<SHORT> EscapeAfterStart;  // state read after start k (past the end: the baseline)
int Starts = 0;
std::vector<std::string> CommandLines;
std::vector<DEVMODEA> Records;  // every record passed in

std::string Key(const DEVMODEA* mode)
{
    char key[64];
    snprintf(key, sizeof key, "%ux%ux%u", (unsigned)mode->dmPelsWidth, (unsigned)mode->dmPelsHeight,
             (unsigned)mode->dmBitsPerPel);
    return key;
}

LONG FakeChange(DEVMODEA* mode, DWORD flags)
{
    if (!mode) {
        Events.push_back("normal");
        return NormalAnswer;
    }
    Records.push_back(*mode);
    char event[96];
    const char* kind = flags == CDS_TEST ? "test" : flags == CDS_UPDATEREGISTRY ? "store" : "moment";
    snprintf(event, sizeof event, "%s %s@%u", kind, Key(mode).c_str(), (unsigned)mode->dmDisplayFrequency);
    Events.push_back(event);
    if (flags == CDS_TEST) {
        auto answer = TestAnswers.find(Key(mode));
        return answer == TestAnswers.end() ? DISP_CHANGE_SUCCESSFUL : answer->second;
    }
    if (flags == CDS_UPDATEREGISTRY && (int)mode->dmPelsWidth == InitialWidth)
        return RestoreAnswer;
    auto answer = StoreAnswers.find(Key(mode));
    return answer == StoreAnswers.end() ? DISP_CHANGE_SUCCESSFUL : answer->second;
}

void FakeStart(char* commandLine)
{
    Events.push_back(std::string("start ") + commandLine);
    CommandLines.push_back(commandLine);
    ++Starts;
}

SHORT FakeEscape(void)
{
    size_t read = (size_t)Starts;
    return read >= 1 && read <= EscapeAfterStart.size() ? EscapeAfterStart[read - 1] : EscapeBaseline;
}

int FakeBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    char event[160];
    snprintf(event, sizeof event, "box %s|%s|%s|%#x", owner ? "owned" : "unowned", text, caption, type);
    Events.push_back(event);
    return IDOK;
}

void FakePause(DWORD milliseconds)
{
    Events.push_back("pause " + std::to_string(milliseconds));
}

struct Cell {
    int row, column;
};

class Batch : public ::testing::Test {
protected:
    void SetUp() override
    {
        Events.clear();
        TestAnswers.clear();
        StoreAnswers.clear();
        NormalAnswer = RestoreAnswer = DISP_CHANGE_SUCCESSFUL;
        EscapeAfterStart.clear();
        CommandLines.clear();
        Records.clear();
        Starts = 0;
        KelvaraSystem = {FakeChange, FakeStart, FakeEscape, FakeBox, FakePause};
        // A main window handle, so that a box given it shows as owned.
        MainWindow = (HWND)(uintptr_t)0x7FFF0000;
        // One record per cell, in the order a display might list them.
        modes.clear();
        for (int c = 0; c < GridColumns; ++c)
            for (int r = 0; r < GridRows; ++r) {
                DEVMODEA mode;
                memset(&mode, 0, sizeof mode);
                mode.dmSize = sizeof mode;
                mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
                mode.dmPelsWidth = RowWidth[r];
                mode.dmPelsHeight = RowHeight[r];
                mode.dmBitsPerPel = ColumnBits[c];
                mode.dmDisplayFrequency = 85;
                mode.dmLogPixels = (WORD)(100 + r * GridColumns + c);  // tells the records apart
                modes.push_back(mode);
            }
        ModeTable = modes.data();
        ModeCount = (int)modes.size();
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridColumns; ++c)
                SettingGrid[r][c] = {1, 0, c * GridRows + r, 60};
        // Off the grid, so its restore is told apart from any cell's change.
        InitialSetting = {1000, 750, 32, 60};
        InitialWidth = 1000;
        AutoMode = 1;
        RunMode = 1;
        AdapterReport = 1;
        EscapeBaseline = 0;
        snprintf(CommandTail, sizeof CommandTail, "AUTO, B16");
    }
    void TearDown() override
    {
        UseRealSystemCalls();
        MainWindow = NULL;
        ModeTable = NULL;
        ModeCount = 0;
    }
    void Select(const std::vector<Cell>& cells, int count = -1)
    {
        for (const Cell& cell : cells)
            SettingGrid[cell.row][cell.column].Selected = 1;
        SelectedCount = count < 0 ? (int)cells.size() : count;
    }
    std::vector<DEVMODEA> modes;
};

// The runs of a batch as "WxHxB word", taken from the settings stored just
// before each start.
std::vector<std::string> Runs()
{
    std::vector<std::string> runs;
    std::string stored;
    for (const std::string& event : Events) {
        if (event.rfind("store ", 0) == 0)
            stored = event.substr(6, event.find('@') - 6);
        if (event.rfind("start ", 0) == 0) {
            std::string line = event.substr(6);
            std::string word = line.substr(strlen("Tarnel.exe"), line.size() - strlen("Tarnel.exe") - strlen(CommandTail));
            runs.push_back(stored + word);
        }
    }
    return runs;
}

TEST_F(Batch, OrderAndWordsTable)
{
    struct {
        const char* name;
        std::vector<Cell> selected;
        std::vector<Cell> cannotSet;   // cleared by an earlier batch, still selected
        std::vector<Cell> failTest;    // the display refuses them
        std::vector<std::string> runs;
    } cases[] = {
        {"one cell", {{2, 3}}, {}, {}, {"1024x768x32 RUN, "}},
        {"three cells", {{0, 1}, {1, 1}, {2, 1}}, {}, {},
         {"640x480x16 SAVEHR, ", "800x600x16 SAVER, ", "1024x768x16 SAVERE, "}},
        {"failed first cell", {{0, 0}, {0, 1}}, {}, {{0, 0}}, {"640x480x16 SAVEHR, "}},
        {"failed cell still selected", {{0, 1}, {1, 1}, {2, 1}}, {{2, 1}}, {},
         {"640x480x16 SAVEHR, ", "800x600x16 SAVER, "}},
        {"depths outer, resolutions inner", {{1, 0}, {1, 1}, {0, 1}}, {}, {},
         {"800x600x8 SAVEHR, ", "640x480x16 SAVER, ", "800x600x16 SAVERE, "}},
        {"the whole grid corner to corner", {{8, 3}, {0, 0}}, {}, {},
         {"640x480x8 SAVEHR, ", "2048x1536x32 SAVERE, "}},
        {"nothing settable", {{0, 0}}, {{0, 0}}, {}, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        Select(test.selected);
        for (const Cell& cell : test.cannotSet)
            SettingGrid[cell.row][cell.column].CanSet = 0;
        for (const Cell& cell : test.failTest) {
            char key[32];
            snprintf(key, sizeof key, "%dx%dx%d", RowWidth[cell.row], RowHeight[cell.row], ColumnBits[cell.column]);
            TestAnswers[key] = DISP_CHANGE_FAILED;
        }
        BatchRun();
        EXPECT_EQ(Runs(), test.runs);
        for (const std::string& line : CommandLines)
            EXPECT_EQ(line.substr(line.size() - strlen("AUTO, B16")), "AUTO, B16");
        for (const Cell& cell : test.failTest)
            EXPECT_EQ(SettingGrid[cell.row][cell.column].CanSet, 0);
        // Back to the start-up setting once, after the last run, only if a run started.
        bool restored = !Events.empty() && Events.back() == "store 1000x750x32@60";
        EXPECT_EQ(restored, !test.runs.empty());
    }
}

TEST_F(Batch, EachCellIsTestedThenStoredWithItsRecordAtTheCellsRate)
{
    Select({{1, 1}});
    SettingGrid[1][1].Refresh = 75;
    // Record 3 is 1152 x 864 x 8: the batch passes the record the cell names, as it is.
    SettingGrid[1][1].ModeIndex = 3;
    snprintf(CommandTail, sizeof CommandTail, "AUTO, B16, RUNSECS 1");
    BatchRun();
    std::vector<std::string> expected = {"test 1152x864x8@75", "store 1152x864x8@75",
                                         "start Tarnel.exe RUN, AUTO, B16, RUNSECS 1",
                                         "store 1000x750x32@60"};
    EXPECT_EQ(Events, expected);
    ASSERT_EQ(Records.size(), 3u);
    EXPECT_EQ(Records[0].dmLogPixels, modes[3].dmLogPixels);
    EXPECT_EQ(Records[0].dmFields, modes[3].dmFields);
    // The restore keeps the other fields of the record copied last.
    EXPECT_EQ(Records[2].dmLogPixels, modes[3].dmLogPixels);
    EXPECT_EQ(Records[2].dmPelsHeight, 750u);
    EXPECT_EQ(Records[2].dmBitsPerPel, 32u);
}

TEST_F(Batch, DefaultRateIsAskedForWithZeroOrOne)
{
    for (int refresh : {0, 1}) {
        SetUp();
        Select({{0, 0}});
        SettingGrid[0][0].Refresh = refresh;
        BatchRun();
        ASSERT_FALSE(Records.empty());
        EXPECT_EQ((int)Records[0].dmDisplayFrequency, refresh);
    }
}

TEST_F(Batch, SettingTextNamesTheFrequencyOnlyAboveOne)
{
    struct {
        int width, height, bits, refresh;
        const char* text;
    } cases[] = {
        {640, 480, 8, 0, "  640 x  480 x  8"},
        {640, 480, 8, 1, "  640 x  480 x  8"},
        {1024, 768, 16, 75, " 1024 x  768 x 16, frequency 75 Hz"},
        {2048, 1536, 32, 2, " 2048 x 1536 x 32, frequency 2 Hz"},
    };
    for (const auto& test : cases) {
        char text[SettingTextSize];
        FormatSettingText(text, sizeof text, test.width, test.height, test.bits, test.refresh);
        EXPECT_STREQ(text, test.text);
    }
}

TEST_F(Batch, FailureTable)
{
    const UINT exclamation = MB_ICONEXCLAMATION;
    char exclamationText[16];
    snprintf(exclamationText, sizeof exclamationText, "%#x", exclamation);
    std::string bang = exclamationText;
    struct {
        const char* name;
        int autoMode, runMode;
        LONG testAnswer, storeAnswer, normalAnswer, restoreAnswer;
        std::vector<std::string> boxes;
        int canSetAfter;
        int starts;
    } cases[] = {
        {"restart needed", 0, 1, DISP_CHANGE_RESTART, 0, 0, 0,
         {"box unowned|  800 x  600 x 16, frequency 60 Hz|Cannot Set Needs Re-Boot|" + bang}, 0, 0},
        {"test fails", 0, 1, DISP_CHANGE_BADMODE, 0, 0, 0,
         {"box unowned|  800 x  600 x 16, frequency 60 Hz|Cannot Set Choice|" + bang}, 0, 0},
        {"restart needed, unattended", 1, 1, DISP_CHANGE_RESTART, 0, 0, 0, {}, 0, 0},
        {"test fails, unattended", 1, 1, DISP_CHANGE_FAILED, 0, 0, 0, {}, 0, 0},
        {"stored change fails, unattended too", 1, 1, 0, DISP_CHANGE_FAILED, 0, 0,
         {"box unowned|  800 x  600 x 16, frequency 60 Hz|Cannot Set Choice|" + bang}, 0, 0},
        {"momentary change fails", 1, 0, 0, DISP_CHANGE_FAILED, 0, 0,
         {"box unowned|  800 x  600 x 16, frequency 60 Hz|Cannot Set Choice|" + bang}, 0, 0},
        {"back to normal fails", 1, 0, 0, 0, DISP_CHANGE_FAILED, 0,
         {"box unowned| Back to normal|Cannot Set Choice To Original|" + bang}, 1, 1},
        {"restoring the start-up setting fails", 1, 1, 0, 0, 0, DISP_CHANGE_FAILED,
         {"box unowned|Cannot Restore Screen Resolution|Error|0"}, 1, 1},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        SetUp();
        AutoMode = test.autoMode;
        RunMode = test.runMode;
        Select({{1, 1}});
        if (test.testAnswer)
            TestAnswers["800x600x16"] = test.testAnswer;
        if (test.storeAnswer)
            StoreAnswers["800x600x16"] = test.storeAnswer;
        NormalAnswer = test.normalAnswer;
        RestoreAnswer = test.restoreAnswer;
        BatchRun();
        std::vector<std::string> boxes;
        for (const std::string& event : Events)
            if (event.rfind("box ", 0) == 0)
                boxes.push_back(event);
        EXPECT_EQ(boxes, test.boxes);
        EXPECT_EQ(SettingGrid[1][1].CanSet, test.canSetAfter);
        EXPECT_EQ(Starts, test.starts);
    }
}

TEST_F(Batch, AFailedCellIsSkippedByTheNextBatch)
{
    AutoMode = 0;
    Select({{0, 1}, {1, 1}});
    TestAnswers["640x480x16"] = DISP_CHANGE_FAILED;
    BatchRun();
    Events.clear();
    TestAnswers.clear();
    BatchRun();
    // The count still holds the dropped cell: the one run opens an entry it never closes.
    EXPECT_EQ(Runs(), std::vector<std::string>{"800x600x16 SAVEHR, "});
    EXPECT_EQ(SettingGrid[0][1].CanSet, 0);
}

TEST_F(Batch, TryModeGoesBackAfterEachCellAndRestoresNothingAtTheEnd)
{
    RunMode = 0;
    Select({{0, 0}, {0, 1}});
    BatchRun();
    std::vector<std::string> expected = {
        "test 640x480x8@60", "moment 640x480x8@60", "start Marlop.exe", "pause 500", "normal",
        "test 640x480x16@60", "moment 640x480x16@60", "start Marlop.exe", "pause 500", "normal"};
    EXPECT_EQ(Events, expected);
}

TEST_F(Batch, EscapeComparesAllSixteenBits)
{
    struct {
        SHORT baseline, after;
        bool stops;
    } cases[] = {
        {0, 0, false},
        {0, 1, true},                   // pressed since the last read
        {0, (SHORT)0x8000, true},       // held down
        {1, 1, false},                  // as at start-up
        {1, 0, true},
        {(SHORT)0x8001, (SHORT)0x8000, true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(std::to_string(test.baseline) + " then " + std::to_string(test.after));
        SetUp();
        EscapeBaseline = test.baseline;
        EscapeAfterStart = {test.after};
        Select({{0, 1}, {1, 1}, {2, 1}});
        BatchRun();
        if (test.stops) {
            EXPECT_EQ(Runs(), std::vector<std::string>{"640x480x16 SAVEHR, "});
            EXPECT_EQ(AdapterReport, 0);
            EXPECT_EQ(Events.back(), "store 1000x750x32@60");  // still restored
        } else {
            EXPECT_EQ(Runs().size(), 3u);
            EXPECT_EQ(AdapterReport, 1);
        }
    }
}

TEST_F(Batch, EscapeInTryModeFinishesTheCellAndKeepsTheReport)
{
    RunMode = 0;
    EscapeAfterStart = {1};
    Select({{0, 0}, {0, 1}});
    BatchRun();
    std::vector<std::string> expected = {"test 640x480x8@60", "moment 640x480x8@60", "start Marlop.exe",
                                         "pause 500", "normal"};
    EXPECT_EQ(Events, expected);
    EXPECT_EQ(AdapterReport, 1);
}

TEST_F(Batch, LongestTailFitsTheCommandLine)
{
    std::string tail(CommandTailLength, 'X');
    tail.replace(0, 5, "AUTO,");
    snprintf(CommandTail, sizeof CommandTail, "%s", tail.c_str());
    Select({{0, 1}, {1, 1}, {2, 1}});
    BatchRun();
    ASSERT_EQ(CommandLines.size(), 3u);
    EXPECT_EQ(CommandLines[2], "Tarnel.exe SAVERE, " + tail);
    EXPECT_EQ(CommandLines[0], "Tarnel.exe SAVEHR, " + tail);

    char line[RunnerCommandSize];
    FormatRunnerCommand(line, sizeof line, " SAVERE, ", tail.c_str());
    EXPECT_EQ(strlen(line), sizeof line - 1);
}

TEST(BatchWords, WordFromCountAndPlace)
{
    struct {
        int selected, run;
        const char* word;
    } cases[] = {
        {1, 1, " RUN, "}, {2, 1, " SAVEHR, "}, {2, 2, " SAVERE, "}, {3, 2, " SAVER, "},
        {3, 3, " SAVERE, "}, {5, 4, " SAVER, "},
        {1, 2, " RUN, "},  // a stale count of one: every run stands alone
    };
    for (const auto& test : cases)
        EXPECT_STREQ(RunnerWord(test.selected, test.run), test.word) << test.selected << " " << test.run;
}

}  // namespace
