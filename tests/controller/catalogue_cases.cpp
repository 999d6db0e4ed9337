// The setting grid over chosen mode lists: which cells can be set, the record
// and rate each uses, and the selection with and without the words.
#include <gtest/gtest.h>
#include <stdio.h>
#include <string.h>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include "controller.h"

namespace {

// "WxHxBITS@HZ,..." in enumeration order.
std::vector<DEVMODEA> Modes(const char* list)
{
    std::vector<DEVMODEA> modes;
    const char* p = list;
    while (*p) {
        int w = 0, h = 0, b = 0, hz = 0, used = 0;
        if (sscanf(p, "%dx%dx%d@%d%n", &w, &h, &b, &hz, &used) != 4)
            ADD_FAILURE() << "bad mode list " << list;
        DEVMODEA mode;
        memset(&mode, 0, sizeof mode);
        mode.dmSize = sizeof mode;
        mode.dmPelsWidth = (DWORD)w;
        mode.dmPelsHeight = (DWORD)h;
        mode.dmBitsPerPel = (DWORD)b;
        mode.dmDisplayFrequency = (DWORD)hz;
        modes.push_back(mode);
        p += used;
        if (*p == ',')
            ++p;
        else if (*p)
            break;
    }
    return modes;
}

// Every cell of the grid at all four depths and three rates.
std::string FullList()
{
    std::string list;
    const int sizes[9][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 1024},
                             {1600, 1200}, {1800, 1440}, {1920, 1440}, {2048, 1536}};
    for (const auto& s : sizes)
        for (int b : {8, 16, 24, 32})
            for (int hz : {60, 75, 85})
                list += std::to_string(s[0]) + "x" + std::to_string(s[1]) + "x" +
                        std::to_string(b) + "@" + std::to_string(hz) + ",";
    list.pop_back();
    return list;
}

void Catalogue(const std::vector<DEVMODEA>& modes, int startRefresh, int maxSizes,
               std::vector<int> depths)
{
    PrepareGrid();
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            SettingGrid[r][c].ModeIndex = -7;  // shows which cells a match wrote
    MatchGrid(modes.empty() ? nullptr : modes.data(), (int)modes.size(), startRefresh);
    DropUnsettableDefaults();
    MaxSizes = maxSizes;
    for (int c = 0; c < GridColumns; ++c)
        DepthWanted[c] = 0;
    for (int d : depths)
        DepthWanted[d == 8 ? 0 : d == 16 ? 1 : d == 24 ? 2 : 3] = 1;
    ApplySelectionWords();
}

using Cells = std::set<std::pair<int, int>>;  // (row, column)

Cells SelectedCells()
{
    Cells cells;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (SettingGrid[r][c].Selected)
                cells.insert({r, c});
    return cells;
}

Cells SettableCells()
{
    Cells cells;
    for (int r = 0; r < GridRows; ++r)
        for (int c = 0; c < GridColumns; ++c)
            if (SettingGrid[r][c].CanSet)
                cells.insert({r, c});
    return cells;
}

Cells Rows(int from, int to, std::vector<int> columns = {0, 1, 2, 3})
{
    Cells cells;
    for (int r = from; r <= to; ++r)
        for (int c : columns)
            cells.insert({r, c});
    return cells;
}

TEST(KelvaraGrid, AxesAndDefaults)
{
    PrepareGrid();
    const int widths[] = {640, 800, 1024, 1152, 1280, 1600, 1800, 1920, 2048};
    const int heights[] = {480, 600, 768, 864, 1024, 1200, 1440, 1440, 1536};
    for (int r = 0; r < GridRows; ++r) {
        EXPECT_EQ(RowWidth[r], widths[r]);
        EXPECT_EQ(RowHeight[r], heights[r]);
    }
    EXPECT_EQ(ColumnBits[0], 8);
    EXPECT_EQ(ColumnBits[1], 16);
    EXPECT_EQ(ColumnBits[2], 24);
    EXPECT_EQ(ColumnBits[3], 32);
    EXPECT_TRUE(SettableCells().empty());
    EXPECT_EQ(SelectedCells(), Rows(0, 2));
}

TEST(KelvaraGrid, MatchingRecordAndRate)
{
    // Cell 1024 x 768 x 16 is row 2, column 1.
    struct {
        const char* modes;
        int startRefresh;
        int canSet, modeIndex, refresh;
    } cases[] = {
        // the last matching record names the mode; the rate is the lower of the
        // start-up rate and the best matching rate
        {"1024x768x16@60,1024x768x16@70,1024x768x16@85", 75, 1, 2, 75},
        {"1024x768x16@60,1024x768x16@70,1024x768x16@85", 100, 1, 2, 85},
        {"1024x768x16@85,1024x768x16@60", 75, 1, 1, 75},    // last, not the fastest
        {"1024x768x16@85,1024x768x16@60", 100, 1, 1, 85},
        {"1024x768x16@60", 60, 1, 0, 60},
        {"1024x768x16@0", 60, 1, 0, 0},                    // best stays 0
        {"1024x768x16@1", 60, 1, 0, 1},
        {"1024x768x16@85", 1, 1, 0, 1},                    // default rate at start-up
        {"1024x768x16@85", 0, 1, 0, 0},
        {"640x480x8@60,1024x768x16@70,800x600x32@75", 60, 1, 1, 60},
        // no record matches: not settable, rate 0 (or the start-up 0 / 1)
        {"1024x768x8@60,1024x768x32@60,768x1024x16@60,1024x600x16@60", 75, 0, -7, 0},
        {"", 75, 0, -7, 0},
        {"", 1, 0, -7, 0},                                  // best 0 is below 1
        {"", 0, 0, -7, 0},
    };
    for (const auto& c : cases) {
        Catalogue(Modes(c.modes), c.startRefresh, 0, {});
        const GridCell& cell = SettingGrid[2][1];
        EXPECT_EQ(cell.CanSet, c.canSet) << c.modes << " at " << c.startRefresh;
        EXPECT_EQ(cell.ModeIndex, c.modeIndex) << c.modes << " at " << c.startRefresh;
        EXPECT_EQ(cell.Refresh, c.refresh) << c.modes << " at " << c.startRefresh;
    }
}

TEST(KelvaraGrid, DefaultRateAtStartUpGivesEveryCellTheDefault)
{
    for (int start : {0, 1}) {
        Catalogue(Modes(FullList().c_str()), start, 0, {});
        for (int r = 0; r < GridRows; ++r)
            for (int c = 0; c < GridColumns; ++c) {
                EXPECT_EQ(SettingGrid[r][c].CanSet, 1);
                EXPECT_EQ(SettingGrid[r][c].Refresh, start);
                EXPECT_EQ(SettingGrid[r][c].ModeIndex, (r * 4 + c) * 3 + 2);  // its 85 Hz record
            }
    }
}

TEST(KelvaraGrid, SelectionTable)
{
    std::string full = FullList();
    const char* sixteenLow = "640x480x16@60,800x600x16@60,640x480x8@60,800x600x32@60,"
                             "1024x768x32@60,1280x1024x16@60";
    const char* tall32 = "640x480x8@60,640x480x16@60,800x600x16@60,1024x768x32@60,"
                         "1800x1440x32@60,1600x1200x8@60";
    struct {
        const char* name;
        const char* modes;
        int maxSizes;
        std::vector<int> depths;
        Cells expected;
    } cases[] = {
        {"no words", full.c_str(), 0, {}, Rows(0, 2)},
        {"MAX", full.c_str(), 1, {}, Rows(0, 8)},
        {"B16", full.c_str(), 0, {16}, Rows(0, 2, {1})},
        {"B8 B32", full.c_str(), 0, {8, 32}, Rows(0, 2, {0, 3})},
        {"MAX B24", full.c_str(), 1, {24}, Rows(0, 8, {2})},
        {"MAX B8 B16 B24 B32", full.c_str(), 1, {8, 16, 24, 32}, Rows(0, 8)},
        // only settable cells are ever selected
        {"no words, few modes", sixteenLow, 0, {}, Cells{{0, 0}, {0, 1}, {1, 1}, {1, 3}, {2, 3}}},
        {"B16 on a display with 16 bits at two sizes", sixteenLow, 0, {16},
         Cells{{0, 1}, {1, 1}}},
        {"MAX B16", sixteenLow, 1, {16}, Cells{{0, 1}, {1, 1}, {4, 1}}},
        {"B24 where nothing has 24 bits", sixteenLow, 0, {24}, Cells{}},
        {"MAX adds 1800 x 1440 x 32 alone", tall32, 1, {},
         Cells{{0, 0}, {0, 1}, {1, 1}, {2, 3}, {5, 0}, {6, 3}}},
        {"no words on that display", tall32, 0, {}, Cells{{0, 0}, {0, 1}, {1, 1}, {2, 3}}},
        {"no modes", "", 0, {}, Cells{}},
        {"no modes, MAX B8", "", 1, {8}, Cells{}},
    };
    for (const auto& c : cases) {
        Catalogue(Modes(c.modes), 75, c.maxSizes, c.depths);
        EXPECT_EQ(SelectedCells(), c.expected) << c.name;
    }
}

TEST(KelvaraGrid, DepthWordsClearSelectionsOutsideTheirScope)
{
    // Selections the grid already holds outside the words' rows and columns
    // go; MAX alone only adds.
    std::vector<DEVMODEA> modes = Modes(FullList().c_str());
    PrepareGrid();
    MatchGrid(modes.data(), (int)modes.size(), 60);
    DropUnsettableDefaults();
    SettingGrid[7][2].Selected = 1;
    MaxSizes = 0;
    for (int c = 0; c < GridColumns; ++c)
        DepthWanted[c] = c == 0;
    ApplySelectionWords();
    EXPECT_EQ(SelectedCells(), Rows(0, 2, {0}));

    PrepareGrid();
    MatchGrid(modes.data(), (int)modes.size(), 60);
    SettingGrid[0][1].Selected = 0;
    MaxSizes = 1;
    for (int c = 0; c < GridColumns; ++c)
        DepthWanted[c] = 0;
    ApplySelectionWords();
    EXPECT_EQ(SelectedCells(), Rows(0, 8));  // every settable cell, that one too
}

}  // namespace
