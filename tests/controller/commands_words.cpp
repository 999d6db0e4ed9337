// Kelvara's command words: found at every position, in any case, inside other
// words and run together; the tail kept for the runner and the commands line.
#include <gtest/gtest.h>
#include <string.h>
#include <string>
#include "controller.h"

namespace {

struct Words {
    int autoMode, adapterReport, maxSizes, b8, b16, b24, b32;
};

Words Scan(const std::string& tail)
{
    AutoMode = 0;
    AdapterReport = 1;
    MaxSizes = 0;
    for (int c = 0; c < GridColumns; ++c)
        DepthWanted[c] = 0;
    ScanCommandWords(tail.c_str());
    return {AutoMode, AdapterReport, MaxSizes, DepthWanted[0], DepthWanted[1], DepthWanted[2],
            DepthWanted[3]};
}

TEST(KelvaraCommandWords, Table)
{
    struct {
        const char* tail;
        Words expected;  // auto, report, max, b8, b16, b24, b32
    } cases[] = {
        {"", {0, 1, 0, 0, 0, 0, 0}},
        {"A", {0, 1, 0, 0, 0, 0, 0}},
        {"AU", {0, 1, 0, 0, 0, 0, 0}},            // a word cut by the tail's end
        {"AUT", {1, 1, 0, 0, 0, 0, 0}},
        {"AUTO", {1, 1, 0, 0, 0, 0, 0}},
        {"auto", {1, 1, 0, 0, 0, 0, 0}},
        {"AuTo", {1, 1, 0, 0, 0, 0, 0}},
        {"AUTOMATIC", {1, 1, 0, 0, 0, 0, 0}},
        {"XXAUTOXX", {1, 1, 0, 0, 0, 0, 0}},
        {"NOVESA", {0, 0, 0, 0, 0, 0, 0}},
        {"nov", {0, 0, 0, 0, 0, 0, 0}},
        {"NOVEMBER", {0, 0, 0, 0, 0, 0, 0}},      // NOV inside another word
        {"NO VESA", {0, 1, 0, 0, 0, 0, 0}},
        {"MAX", {0, 1, 1, 0, 0, 0, 0}},
        {"C:\\MAXTOR\\LOGS", {0, 1, 1, 0, 0, 0, 0}},  // a folder name holding MAX
        {"MA X", {0, 1, 0, 0, 0, 0, 0}},
        {"B8", {0, 1, 0, 1, 0, 0, 0}},
        {"b16", {0, 1, 0, 0, 1, 0, 0}},
        {"B24", {0, 1, 0, 0, 0, 1, 0}},
        {"B32", {0, 1, 0, 0, 0, 0, 1}},
        {"B 8", {0, 1, 0, 0, 0, 0, 0}},
        {"B1", {0, 1, 0, 0, 0, 0, 0}},
        {"B3", {0, 1, 0, 0, 0, 0, 0}},
        {"B80", {0, 1, 0, 1, 0, 0, 0}},            // two letters are compared for B8
        {"B160", {0, 1, 0, 0, 1, 0, 0}},
        {"AUTOMAX", {1, 1, 1, 0, 0, 0, 0}},        // run together, no separator
        {"B8B16B24B32", {0, 1, 0, 1, 1, 1, 1}},
        {"MAXNOVAUT", {1, 0, 1, 0, 0, 0, 0}},
        {"Auto, B16, B32, RunSecs 10", {1, 1, 0, 0, 1, 0, 1}},
        {"auto auto AUTO", {1, 1, 0, 0, 0, 0, 0}},  // repeats change nothing
        {"RUNSECS 10", {0, 1, 0, 0, 0, 0, 0}},
        {"AUAUT", {1, 1, 0, 0, 0, 0, 0}},          // a start that fails, then a match
        {"NONOV", {0, 0, 0, 0, 0, 0, 0}},
        {"MMAX", {0, 1, 1, 0, 0, 0, 0}},
        {"BB8", {0, 1, 0, 1, 0, 0, 0}},
        {"B2B24", {0, 1, 0, 0, 0, 1, 0}},
        {"\xc1UT AUT\xc1", {1, 1, 0, 0, 0, 0, 0}},  // bytes above 127 are no letters
        {"B8 at the end B32", {0, 1, 0, 1, 0, 0, 1}},
    };
    for (const auto& c : cases) {
        Words w = Scan(c.tail);
        EXPECT_EQ(w.autoMode, c.expected.autoMode) << c.tail;
        EXPECT_EQ(w.adapterReport, c.expected.adapterReport) << c.tail;
        EXPECT_EQ(w.maxSizes, c.expected.maxSizes) << c.tail;
        EXPECT_EQ(w.b8, c.expected.b8) << c.tail;
        EXPECT_EQ(w.b16, c.expected.b16) << c.tail;
        EXPECT_EQ(w.b24, c.expected.b24) << c.tail;
        EXPECT_EQ(w.b32, c.expected.b32) << c.tail;
    }
}

TEST(KelvaraCommandWords, EveryPositionOfALongTail)
{
    // Each word at every position of a 399-character tail of blanks, the
    // last position included where only the word's own letters still fit.
    const char* words[] = {"AUT", "NOV", "MAX", "B8", "B16", "B24", "B32"};
    for (int w = 0; w < 7; ++w) {
        size_t length = strlen(words[w]);
        for (size_t at = 0; at + length <= CommandTailLength; at += 1) {
            std::string tail(CommandTailLength, ' ');
            tail.replace(at, length, words[w]);
            Words got = Scan(tail);
            int found = (w == 0 && got.autoMode) || (w == 1 && !got.adapterReport) ||
                        (w == 2 && got.maxSizes) || (w == 3 && got.b8) || (w == 4 && got.b16) ||
                        (w == 5 && got.b24) || (w == 6 && got.b32);
            int others = got.autoMode + (1 - got.adapterReport) + got.maxSizes + got.b8 +
                         got.b16 + got.b24 + got.b32;
            ASSERT_TRUE(found) << words[w] << " at " << at;
            ASSERT_EQ(others, 1) << words[w] << " at " << at;
        }
    }
}

struct TailCase {
    std::string given;
    std::string tail;
    std::string commandsLine;
};

TEST(KelvaraCommandTail, UpperCasedCutAndCommandsLine)
{
    std::string long400(400, 'q');
    std::string long399(399, 'Q');
    std::string long2000 = "auto " + std::string(1995, 'x');
    TailCase cases[] = {
        {"", "", ""},
        {"a", "A", ""},                            // one character: no commands line
        {"ab", "AB", " Commands AB"},
        {"auto, b16, runsecs 1", "AUTO, B16, RUNSECS 1", " Commands AUTO, B16, RUNSECS 1"},
        {"z{`@[\xe9\xff", "Z{`@[\xe9\xff", " Commands Z{`@[\xe9\xff"},  // only a..z change
        {std::string(399, 'q'), long399, " Commands " + long399},
        {long400, long399, " Commands " + long399},  // cut at 399, never overrun
        {long2000, ("AUTO " + std::string(1995, 'X')).substr(0, 399),
         " Commands " + ("AUTO " + std::string(1995, 'X')).substr(0, 399)},
    };
    for (auto& c : cases) {
        std::string buffer = c.given;
        SetCommandTail(buffer.data());
        EXPECT_EQ(std::string(CommandTail), c.tail) << c.given;
        EXPECT_EQ(std::string(CommandsLine), c.commandsLine) << c.given;
        // The tail was upper-cased in place, in full.
        for (size_t i = 0; i < buffer.size(); ++i)
            ASSERT_FALSE(buffer[i] >= 'a' && buffer[i] <= 'z') << c.given;
    }
}

TEST(KelvaraCommandTail, NoTailAtAll)
{
    SetCommandTail(nullptr);
    EXPECT_STREQ(CommandTail, "");
    EXPECT_STREQ(CommandsLine, "");
}

TEST(KelvaraInitialSetting, TextWithAndWithoutRate)
{
    struct {
        ScreenSetting setting;
        const char* text;
    } cases[] = {
        {{1024, 768, 16, 75}, " Initial screen setting 1024 x 768 x 16, at 75 Hz"},
        {{640, 480, 8, 2}, " Initial screen setting 640 x 480 x 8, at 2 Hz"},
        {{800, 600, 32, 1}, " Initial screen setting 800 x 600 x 32, at default Hz"},
        {{800, 600, 32, 0}, " Initial screen setting 800 x 600 x 32, at default Hz"},
        {{2048, 1536, 24, -5}, " Initial screen setting 2048 x 1536 x 24, at default Hz"},
    };
    for (const auto& c : cases) {
        FormatInitialSetting(&c.setting);
        EXPECT_STREQ(InitialSettingText, c.text);
    }
}

TEST(KelvaraColumnTexts, SevenCharactersEach)
{
    FillColumnTexts();
    const char* names[] = {"BitBlt1", "Ellipse", "Recfill", " SetPix",
                           "   Line", "BitBlt2", "Line10K", "Ellip1K"};
    for (int k = 0; k < ResultColumns; ++k) {
        EXPECT_STREQ(ColumnNames[k], names[k]);
        EXPECT_STREQ(ColumnUnits[k], k < 6 ? " MPix/s" : "    FPS");
        EXPECT_EQ(strlen(ColumnNames[k]), 7u);
    }
}

}  // namespace
