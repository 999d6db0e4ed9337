// logtool table, which dev/run prints after a run: the last entry as
// Kelvara's results table lists it, and a plain word when a run wrote none.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>
#include "resultlog.h"
#include "tarnel_child.h"

#ifdef LOGTOOL_PATH
namespace {

struct TableRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

TableRun RunTable(std::vector<std::string> args, const std::string& folder)
{
    support::ProgramStart start;
    start.program = LOGTOOL_PATH;
    start.args = std::move(args);
    start.args.insert(start.args.begin(), "table");
    start.outputPath = folder + "/out.txt";
    start.errorPath = folder + "/err.txt";
    support::ProgramRun ran = support::RunProgram(start);
    TableRun run;
    run.exitCode = ran.exitCode;
    run.out = ran.output;
    run.err = ran.errors;
    return run;
}

class LogtoolTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/logtool_table_XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
        log = folder + "/VideoLog.txt";
    }
    void TearDown() override
    {
        for (const char* file : {"VideoLog.txt", "out.txt", "err.txt"})
            unlink((folder + "/" + file).c_str());
        rmdir(folder.c_str());
    }
    // Appends with the programs' own writers, as a series of Tarnel runs does.
    void Append(void (*write)(FILE*))
    {
        FILE* file = fopen(log.c_str(), "a+");
        ASSERT_NE(file, nullptr);
        write(file);
        fclose(file);
    }
    long long Size() const
    {
        struct stat info;
        return stat(log.c_str(), &info) == 0 ? (long long)info.st_size : -1;
    }
    std::string folder, log;
};

const double kFigures[3][8] = {
    {153.25, 12.5, 410.5, 3.0625, 88.0, 98.0, 31.5, 2.25},
    {23176.37, 452.075, 26108.1, 93.505, 2519.31, 22287.87, 378.2, 511.84},
    {0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
};

void OldEntry(FILE* file)
{
    WriteHeaderBlock(file, "30/4/2026 8:0:0 \n");
    WriteResultLine(file, 800, 600, 8, kFigures[0]);
    WriteFooterLines(file, " Windows 98 4.10", " CPU GenuineIntel, 300 MHz", " Memory 64 MB", 1,
                     "30/4/2026 8:1:0 \n");
}

// Three rows as an AUTO batch writes them, then the adapter report after the entry.
void BatchEntry(FILE* file)
{
    WriteHeaderBlock(file, "1/5/2026 9:4:0 \n");
    WriteResultLine(file, 640, 480, 8, kFigures[0]);
    WriteResultLine(file, 1024, 768, 16, kFigures[1]);
    WriteResultLine(file, 1280, 1024, 32, kFigures[2]);
    WriteFooterLines(file, " Windows XP 5.1 Build 2600 Service Pack 2",
                     " CPU GenuineIntel Family 6 Model 8, 1000 MHz", " Memory 512 MB, 300 MB free", 1,
                     "1/5/2026 9:5:7 \n");
    WriteCommandsLine(file, " Commands AUTO RUNSECS 1");
    WriteAdapterLine(file, " Display adapter report\n");
}

// A run ended before its first row: only the header block.
void HeaderOnly(FILE* file)
{
    WriteHeaderBlock(file, "2/5/2026 10:0:0 \n");
}

const std::string kHeadings =
    "Screen     BitBlt1   Ellipse   Recfill    SetPix      Line   BitBlt2   Line10K   Ellip1K\n"
    "            MPix/s    MPix/s    MPix/s    MPix/s    MPix/s    MPix/s       FPS       FPS\n";

TEST_F(LogtoolTable, ListsTheLastEntryAsTheResultsTableDoes)
{
    Append(OldEntry);
    Append(BatchEntry);
    TableRun run = RunTable({log}, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Rows give the width and the bits, figures with two decimals; tabs are
    // expanded and the empty line's four spaces and trailing blanks dropped.
    EXPECT_EQ(run.out, kHeadings +
                           " 640  8      153.25     12.50    410.50      3.06     88.00     98.00     31.50      2.25\n"
                           "1024 16    23176.37    452.07  26108.10     93.50   2519.31  22287.87    378.20    511.84\n"
                           "1280 32        0.00      0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
                           "\n"
                           "  Windows XP 5.1 Build 2600 Service Pack 2\n"
                           "  CPU GenuineIntel Family 6 Model 8, 1000 MHz\n"
                           "  Memory 512 MB, 300 MB free\n"
                           " 1/5/2026 9:5:7\n");
}

TEST_F(LogtoolTable, AnEntryWithoutRowsShowsTheTablesPlaceholders)
{
    Append(OldEntry);
    Append(HeaderOnly);
    TableRun run = RunTable({log}, folder);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, kHeadings + "\n  OS?\n  CPU?\n  Memory?\n  end time?\n");
}

TEST_F(LogtoolTable, SinceTellsANewEntryFromNone)
{
    Append(OldEntry);
    long long before = Size();
    ASSERT_GT(before, 0);
    // Nothing new: the entry that is there began before the run.
    TableRun none = RunTable({log, "--since", std::to_string(before)}, folder);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no new log entry"), std::string::npos) << none.err;
    // Only the adapter report appended (a batch with nothing to run) is still none.
    Append([](FILE* file) { WriteAdapterLine(file, " Display adapter report\n"); });
    none = RunTable({log, "--since", std::to_string(before)}, folder);
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.err.find("no new log entry"), std::string::npos) << none.err;

    Append(BatchEntry);
    TableRun fresh = RunTable({log, "--since", std::to_string(before)}, folder);
    EXPECT_EQ(fresh.exitCode, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("1024 16    23176.37"), std::string::npos) << fresh.out;
    // A log made by the run itself: everything in it is new.
    unlink(log.c_str());
    Append(BatchEntry);
    EXPECT_EQ(RunTable({log, "--since", "0"}, folder).exitCode, 0);
}

TEST_F(LogtoolTable, RefusesWhatItCannotShow)
{
    Append([](FILE* file) { WriteLogText(file, "no entry here\n"); });
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } cases[] = {
        {{log}, 1, "no log entry"},
        {{folder}, 1, "cannot be read"},
        {{folder + "/missing.txt"}, 1, "cannot be read"},
        {{log, "--since"}, 2, "usage"},
        {{log, "--since", "-1"}, 2, "usage"},
        {{log, "--since", "12x"}, 2, "usage"},
        {{log, "--rows", "1"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        TableRun run = RunTable(c.args, folder);
        std::string what = c.args.size() > 1 ? c.args[1] : c.args[0];
        EXPECT_EQ(run.exitCode, c.exitCode) << what;
        EXPECT_EQ(run.out, "") << what;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << what << ": " << run.err;
    }
}

}  // namespace
#endif
