// The results viewer's reading of small logs: the results table's lines and
// the chooser's lines, as the two list boxes get them.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>
#include "batch.h"
#include "log_fixtures.h"
#include "viewer.h"

namespace {

using fixtures::LogWriter;
using fixtures::TableLines;
using fixtures::TempFolder;
using Lines = std::vector<std::string>;

std::vector<std::string> Boxes;
std::vector<HWND> Owners;

int RecordBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    Owners.push_back(owner);
    Boxes.push_back(std::string(text) + "|" + caption + "|" + std::to_string(type));
    return IDOK;
}

class Viewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        FillColumnTexts();
        Boxes.clear();
        Owners.clear();
        KelvaraSystem.Box = RecordBox;
        snprintf(LogPath, sizeof LogPath, "%s", folder.File("VideoLog.txt").c_str());
    }
    void TearDown() override { UseRealSystemCalls(); }
    TempFolder folder;
};

Lines Chooser()
{
    Lines lines;
    for (int n = 1; n <= EntryCount; ++n)
        lines.push_back(EntryLineText(n));
    return lines;
}

const std::string Heading = "Screen\t BitBlt1\t Ellipse\t Recfill\t  SetPix\t    Line\t BitBlt2\t Line10K\t Ellip1K";
const std::string Units = "    \t  MPix/s\t  MPix/s\t  MPix/s\t  MPix/s\t  MPix/s\t  MPix/s\t     FPS\t     FPS";
const std::string Figures = "   100.25\t     3.14\t   250.50\t     1.23\t    40.75\t    90.00\t    12.50\t     3.25\t";
const std::string Os = "  Windows XP 5.1 Build 2600 Service Pack 2";
const std::string Cpu = "  CPU GenuineIntel Family 6 Model 8, 1000 MHz";
const std::string Memory = "  Memory 512 MB, 300 MB free";
const Lines Defaults = {"    ", "  OS?", "  CPU?", "  Memory?", "  end time?"};

Lines Join(Lines a, const Lines& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::string ChooserLine(const std::string& endTime, const std::string& os = Os, const std::string& cpu = Cpu)
{
    return " " + endTime + "\t" + os + "\t" + cpu;
}

TEST_F(Viewer, ReadingRulesTable)
{
    std::string longOs110 = "  Windows " + std::string(100, 'w');       // one piece, cut to 99
    std::string longOs150 = "  Windows " + std::string(140, 'w');       // two pieces: shifts the footer
    struct {
        const char* name;
        std::function<void(LogWriter&)> write;
        Lines table;      // for the last entry
        Lines chooser;    // every entry
    } cases[] = {
        {"no marker",
         [](LogWriter& log) { log.Text("a log without any entry\n"); log.Row(640, 480, 8); },
         Join({Heading, Units}, Defaults), {}},
        {"a four-run entry after a complete one",
         [](LogWriter& log) {
             log.Entry("30/4/2026 23:59:59 \n");
             log.Header();
             log.Row(640, 480, 8);
             log.Row(800, 600, 16);
             log.Row(1024, 768, 16);
             log.Row(1024, 768, 32);
             log.Footer();
         },
         {Heading, Units, " 640  8\t" + Figures, " 800 16\t" + Figures, "1024 16\t" + Figures,
          "1024 32\t" + Figures, "    ", Os, Cpu, Memory, " 1/5/2026 9:5:7 "},
         {ChooserLine(" 30/4/2026 23:59:59 "), ChooserLine(" 1/5/2026 9:5:7 ")}},
        {"markers in other cases",
         [](LogWriter& log) {
             log.Text("\n      WINDOWS 9x/nt/2k/XP VIDEO Test Version 3.2, 1/5/2026 9:4:0 \n\n\n\n\n\n\n");
             log.Row(1280, 1024, 24);
             log.Footer();
             log.Text("\n      windows 9x/nt/2k/xp video Test Version 3.2, 1/5/2026 9:4:0 \n\n\n\n\n\n\n");
             log.Row(640, 480, 8);
             log.Footer();
         },
         {Heading, Units, " 640  8\t" + Figures, "    ", Os, Cpu, Memory, " 1/5/2026 9:5:7 "},
         {ChooserLine(" 1/5/2026 9:5:7 "), ChooserLine(" 1/5/2026 9:5:7 ")}},
        {"an entry without its footer",
         [](LogWriter& log) {
             log.Header();
             log.Row(640, 480, 16);
             log.Row(800, 600, 16);
             log.Row(1024, 768, 16);
         },
         Join({Heading, Units, " 640 16\t" + Figures, " 800 16\t" + Figures, "1024 16\t" + Figures}, Defaults),
         {" " + Defaults[4] + "\t" + Defaults[1] + "\t" + Defaults[2]}},
        {"no footer, then a long commands line read as a row",
         [](LogWriter& log) {
             log.Header();
             log.Row(640, 480, 16);
             WriteCommandsLine(log.File(), (" Commands AUTO, " + std::string(80, 'X')).c_str());
             WriteAdapterLine(log.File(), "adapter");
         },
         Join({Heading, Units, " 640 16\t" + Figures,
               "   0  0\t     0.00\t     0.00\t     0.00\t     0.00\t     0.00\t     0.00\t     0.00\t     0.00\t"},
              Defaults),
         {" " + Defaults[4] + "\t" + Defaults[1] + "\t" + Defaults[2]}},
        {"a footer out of place after the pixel-check line",
         [](LogWriter& log) {
             log.Header();
             log.Row(800, 600, 32);
             WritePixelCheckLine(log.File(), 0x00FF00FFu);
             log.Footer();
         },
         Join({Heading, Units, " 800 32\t" + Figures}, Defaults),
         {" " + Defaults[4] + "\t" + Defaults[1] + "\t" + Defaults[2]}},
        {"an escape in the run that opened the entry",
         [](LogWriter& log) {
             log.Header();
             WriteEscapeLines(log.File());
             log.Row(640, 480, 8);
             log.Footer();
         },
         Join({Heading, Units}, Defaults),
         {" " + Defaults[4] + "\t" + Defaults[1] + "\t" + Defaults[2]}},
        {"an OS line longer than 99 characters",
         [&](LogWriter& log) {
             log.Header();
             log.Row(640, 480, 8);
             log.Footer(longOs110.substr(1).c_str());
         },
         {Heading, Units, " 640  8\t" + Figures, "    ", longOs110.substr(0, 99), Cpu, Memory, " 1/5/2026 9:5:7 "},
         {ChooserLine(" 1/5/2026 9:5:7 ", longOs110.substr(0, 99))}},
        {"an OS line longer than a piece",
         [&](LogWriter& log) {
             log.Header();
             log.Row(640, 480, 8);
             log.Footer(longOs150.substr(1).c_str());
         },
         {Heading, Units, " 640  8\t" + Figures, "    ", longOs150.substr(0, 99), "  CPU?", "  Memory?", "  end time?"},
         {ChooserLine("  end time?", longOs150.substr(0, 99), "  CPU?")}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder logFolder;
        snprintf(LogPath, sizeof LogPath, "%s", logFolder.File("VideoLog.txt").c_str());
        {
            LogWriter log(LogPath);
            test.write(log);
        }
        LastEntry = 1;
        ASSERT_EQ(OpenLog(), 1);
        EXPECT_EQ(TableLines(), test.table);
        LastEntry = 0;
        ASSERT_EQ(OpenLog(), 1);
        EXPECT_EQ(Chooser(), test.chooser);
        // The chooser's OK reads the chosen entry again: the last one shows as Last Results did.
        if (EntryCount > 0) {
            ASSERT_EQ(ReadEntry(EntryCount), 1);
            EXPECT_EQ(TableLines(), test.table);
        }
        EXPECT_TRUE(Boxes.empty());
    }
}

TEST_F(Viewer, RowsPastFortyArePassedOverAndTheFooterStillRead)
{
    {
        LogWriter log(LogPath);
        log.Header();
        for (int i = 0; i < 45; ++i)
            log.Row(640 + i, 480, 8, 1000.0 + i);
        log.Footer();
    }
    LastEntry = 1;
    ASSERT_EQ(OpenLog(), 1);
    EXPECT_EQ(RowCount, MaxEntryRows);
    Lines table = TableLines();
    ASSERT_EQ(table.size(), 2u + 40u + 5u);
    EXPECT_EQ(table[2].substr(0, 17), " 640  8\t  1000.00");
    EXPECT_EQ(table[41].substr(0, 17), " 679  8\t  1039.00");
    EXPECT_EQ(table[42], "    ");
    EXPECT_EQ(table[43], Os);
    EXPECT_EQ(table[46], " 1/5/2026 9:5:7 ");
}

// The end time written for entry n: day n of May.
std::string EndTimeOf(int n)
{
    char text[32];
    snprintf(text, sizeof text, " %d/5/2026 9:5:7 ", n);
    return text;
}

TEST_F(Viewer, EntriesPastFiftyAreListedAndRead)
{
    {
        LogWriter log(LogPath);
        for (int n = 1; n <= 53; ++n) {
            char stamp[32];
            snprintf(stamp, sizeof stamp, "%d/5/2026 9:5:7 \n", n);
            log.Header();
            log.Row(640, 480, 8, (double)n);
            log.Footer(" Windows XP 5.1 Build 2600 Service Pack 2", " CPU GenuineIntel Family 6 Model 8, 1000 MHz",
                       " Memory 512 MB, 300 MB free", stamp);
        }
    }
    LastEntry = 0;
    ASSERT_EQ(OpenLog(), 1);
    ASSERT_EQ(EntryCount, 53);
    Lines chooser = Chooser();
    for (int n = 1; n <= 53; ++n)
        EXPECT_EQ(chooser[n - 1], ChooserLine(EndTimeOf(n))) << n;
    for (int n : {1, 50, 51, 53}) {
        ASSERT_EQ(ReadEntry(n), 1);
        ASSERT_EQ(RowCount, 1);
        EXPECT_EQ(EntryRows[0].figures[0], (double)n);
        EXPECT_EQ(EntryEndTime, EndTimeOf(n));
    }
    // Reading again with fewer entries lists only those.
    fixtures::WriteBytes(LogPath, "");
    {
        LogWriter log(LogPath);
        log.Entry();
    }
    ASSERT_EQ(OpenLog(), 1);
    EXPECT_EQ(Chooser(), Lines{ChooserLine(" 1/5/2026 9:5:7 ")});
}

TEST_F(Viewer, EntryLineTooLongEvenWithoutTheProcessorIsCut)
{
    std::string os = "  Windows " + std::string(89, 'o');   // 99 characters
    std::string cpu = "  CPU " + std::string(93, 'c');      // 99 characters
    struct {
        const char* name;
        std::string runTimeLine;
        std::string line;
    } cases[] = {
        {"the processor gives way", "  Run Time Each Test 1 seconds, end at 1/5/2026 9:5:7 ",
         ChooserLine(" 1/5/2026 9:5:7 ", os, "  CPU?")},
        // An end time of 98 characters (the most its text holds) with a full OS line.
        {"cut at the capacity", "  Run,12345678" + std::string(112, 't'),
         ChooserLine(" " + std::string(98, 't'), os, "  CPU?").substr(0, EntryLineCapacity - 1)},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        fixtures::WriteBytes(LogPath, "");
        {
            LogWriter log(LogPath);
            log.Header();
            log.Row(640, 480, 8);
            log.Text(("\n" + os + "\n" + cpu + "\n  Memory 1 MB\n\n" + test.runTimeLine + "\n \n").c_str());
        }
        LastEntry = 0;
        ASSERT_EQ(OpenLog(), 1);
        ASSERT_EQ(EntryCount, 1);
        EXPECT_EQ(EntryCpu, cpu);
        EXPECT_EQ(EntryLineText(1), test.line);
        EXPECT_LE(strlen(EntryLineText(1)), (size_t)EntryLineCapacity - 1);
    }
}

TEST_F(Viewer, ALogThatCannotBeOpenedIsReportedWithItsPathAsCaption)
{
    // A folder of the log's name cannot be opened as a file on Windows; here
    // the open succeeds and the first read fails, which must count the same.
    struct {
        const char* name;
        bool folderInstead;
    } cases[] = {
        {"a missing log", false},
        {"a folder in the log's place", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        Boxes.clear();
        Owners.clear();
        TempFolder logFolder;
        snprintf(LogPath, sizeof LogPath, "%s", logFolder.File("VideoLog.txt").c_str());
        if (test.folderInstead) {
            ASSERT_EQ(mkdir(LogPath, 0755), 0);
        }
        std::string expected = std::string("Cannot open log file|") + LogPath + "|" + std::to_string(MB_ICONWARNING);
        LastEntry = 1;
        // Owned by no window, although there is a main window.
        MainWindow = (HWND)(uintptr_t)0x7FFF0000;
        EXPECT_EQ(OpenLog(), 0);
        EXPECT_EQ(EntryCount, 0);
        EXPECT_EQ(ReadEntry(1), 0);
        MainWindow = NULL;
        EXPECT_EQ(Boxes, (Lines{expected, expected}));
        EXPECT_EQ(Owners, (std::vector<HWND>{nullptr, nullptr}));
        // The tables are reset all the same.
        EXPECT_EQ(TableLines(), Join({Heading, Units}, Defaults));
        if (test.folderInstead)
            rmdir(LogPath);
    }
}

TEST_F(Viewer, CrLfAndCtrlZAsATextStreamReadsThem)
{
    {
        LogWriter log(LogPath);
        log.Entry();
    }
    std::string bytes = fixtures::ReadBytes(LogPath);
    ASSERT_NE(bytes.find("\r\n"), std::string::npos);
    // Anything after a Ctrl-Z is not part of the text.
    fixtures::WriteBytes(LogPath, bytes + "\x1a" "\r\n      Windows 9X/NT/2K/XP Video Test\r\n");
    LastEntry = 1;
    ASSERT_EQ(OpenLog(), 1);
    EXPECT_EQ(EntryCount, 1);
    EXPECT_EQ(TableLines().back(), " 1/5/2026 9:5:7 ");
}

}  // namespace
