// The reader's rules on small log texts.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include "resultlog.h"

namespace {

// Ten lines with the marker line fourth. Six lines follow the marker: blank, credit, blank, the
// two heading lines, blank. The reader passes over those six before it looks for rows, so adding
// or dropping a line here would shift the start of the rows in the tests built on this text.
const std::string kHeader =
    "\n    ***************************************************************************\n\n"
    "      Windows 9X/NT/2K/XP Video Test Version 3.2, 1/5/2026 9:5:7 \n\n"
    "                  credit\n\n"
    "               .......... Millions of Pixels Per Second ........... ..Frames/Second..\n"
    "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K\n\n";
// Fixed columns: 5 characters for the width, 5 for the height, 3 for the bits, then eight figures
// of 9 characters each, 85 in all before the line end. Spacing is part of the data, since fields
// are cut by position.
const std::string kRow640 =
    "  640  480  8   153.25   12.125   410.50    3.063    88.00    98.00    31.50     2.25\n";
const std::string kRow1024 =
    " 1024  768 16    50.00    1.500     2.00    3.000     4.00     5.00     6.00     7.00\n";
// The leading empty line ends the rows. After it the reader expects the system, processor and
// memory lines, one more line, and then the run-time line, each known by its place as well as its
// prefix.
const std::string kFooter =
    "\n  Windows NT Version 5.1, build 2600, Service Pack 2\n"
    "  CPU GenuineIntel, Features Code 0383FBFF, Model Code 00000686, 733 MHz\n"
    "  Memory 261616 KB, Free 120424 KB\n"
    "\n  Run Time Each Test 5 seconds, end at 2/5/2026 10:0:59 \n \n";
// The empty first line ends the rows just as a footer's does, so the ESCAPE text lands in the
// system line's place and whatever follows is out of step with the expected footer.
const std::string kEscape = "\n ESCAPE Pressed\n\n";
// At 64 characters this is too short to pass for a row, so it ends the rows by itself. The
// footer's own empty line then falls in the system line's place, and each footer line after it
// comes one place late.
const std::string kPixelError = "               ERROR 0X00000001 GetPixel SetPixel was 0X00000000\n";

// Entry numbers start at 1. The entry is not filled in here, so the row count and default texts
// that tests see for a missing entry have to come from ReadLogEntry itself.
LogEntry Read(const std::string& text, int number)
{
    LogEntry entry;
    ReadLogEntry(text.data(), text.size(), number, &entry);
    return entry;
}

// These are the texts an entry keeps when a line was absent, out of place or had the wrong prefix.
// The leading spaces count, because FormatEntryLine copies them into its output.
void ExpectDefaults(const LogEntry& entry)
{
    EXPECT_STREQ(entry.os, "  OS?");
    EXPECT_STREQ(entry.cpu, "  CPU?");
    EXPECT_STREQ(entry.memory, "  Memory?");
    EXPECT_STREQ(entry.endTime, "  end time?");
}

TEST(LogReader, CompleteEntryGivesRowsSystemLinesAndEndTime)
{
    LogEntry e = Read(kHeader + kRow640 + kRow1024 + kRow640 + kRow1024 + kFooter, 1);
    ASSERT_EQ(e.rowCount, 4);
    EXPECT_EQ(e.rows[0].width, 640);
    EXPECT_EQ(e.rows[0].height, 480);
    EXPECT_EQ(e.rows[0].bits, 8);
    const double expected[8] = {153.25, 12.125, 410.5, 3.063, 88, 98, 31.5, 2.25};
    for (int i = 0; i < 8; ++i)
        EXPECT_DOUBLE_EQ(e.rows[0].figures[i], expected[i]) << i;
    EXPECT_EQ(e.rows[1].width, 1024);
    EXPECT_EQ(e.rows[1].bits, 16);
    EXPECT_STREQ(e.os, "  Windows NT Version 5.1, build 2600, Service Pack 2");
    EXPECT_STREQ(e.cpu, "  CPU GenuineIntel, Features Code 0383FBFF, Model Code 00000686, 733 MHz");
    EXPECT_STREQ(e.memory, "  Memory 261616 KB, Free 120424 KB");
    // The text is a space followed by what comes after the nine characters ", end at " counted
    // from the comma. The space before the line end stays and the line end goes.
    EXPECT_STREQ(e.endTime, " 2/5/2026 10:0:59 ");
}

TEST(LogReader, EntryShapes)
{
    // The footer flag picks between two checks on the end: true expects kFooter's end time, false
    // expects the four default texts. A case with rows but no footer shows that rows are kept even
    // when the system lines are not found.
    struct {
        const char* name;
        std::string text;
        int number;
        int rows;
        bool footer;
    } cases[] = {
        {"no footer: three rows, defaults", kHeader + kRow640 + kRow640 + kRow640, 1, 3, false},
        {"escape first: the empty line ends the rows at once", kHeader + kEscape + kRow640 + kFooter, 1, 0, false},
        {"escape before a later row", kHeader + kRow640 + kEscape + kRow640 + kFooter, 1, 1, false},
        {"pixel-check line hides the footer", kHeader + kRow640 + kPixelError + kFooter, 1, 1, false},
        {"long commands line after no footer is one more row",
         kHeader + kRow640 + " " + std::string(" Commands ") + std::string(80, 'B') + "\n\n", 1, 2, false},
        {"short commands line after no footer ends the rows",
         kHeader + kRow640 + "  Commands AUTO\n\n", 1, 1, false},
        {"commands and adapter lines after a footer stay out",
         kHeader + kRow640 + kFooter + " " + std::string(" Commands ") + std::string(90, 'B') + "\n\n VESA\n", 1, 1, true},
        {"entry 0 reads nothing", kHeader + kRow640 + kFooter, 0, 0, false},
        {"entry past the last reads nothing", kHeader + kRow640 + kFooter, 2, 0, false},
        {"no marker at all", kRow640 + kFooter, 1, 0, false},
        {"file ends inside the six lines", kHeader.substr(0, kHeader.size() - 30), 1, 0, false},
        {"file ends in the rows", kHeader + kRow640, 1, 1, false},
    };
    for (const auto& c : cases) {
        LogEntry e = Read(c.text, c.number);
        EXPECT_EQ(e.rowCount, c.rows) << c.name;
        if (c.footer)
            EXPECT_STREQ(e.endTime, " 2/5/2026 10:0:59 ") << c.name;
        else
            ExpectDefaults(e);
    }
}

TEST(LogReader, EntriesAreNumberedByEveryMarkerInAnyCase)
{
    std::string lower = kHeader;
    std::string marker = "      windows 9x/nt/2k/xp video";
    // The replacement has the same length as the text it covers, so the rest of the header, and
    // the six lines after the marker, stay as they were.
    lower.replace(lower.find("      Windows"), marker.size(), marker);
    // A broken-off entry (header only), a lower-case one, then a complete one.
    std::string text = kHeader + lower + kRow1024 + "\n" + kHeader + kRow640 + kFooter;
    EXPECT_EQ(CountLogEntries(text.data(), text.size()), 3);
    // Entry 1 has no rows because the empty line that opens the second header comes where its
    // first row would be. Its header still uses up a number, so the later entries are 2 and 3.
    EXPECT_EQ(Read(text, 1).rowCount, 0);
    LogEntry second = Read(text, 2);
    ASSERT_EQ(second.rowCount, 1);
    EXPECT_EQ(second.rows[0].width, 1024);
    LogEntry third = Read(text, 3);
    ASSERT_EQ(third.rowCount, 1);
    EXPECT_EQ(third.rows[0].width, 640);
    EXPECT_STREQ(third.endTime, " 2/5/2026 10:0:59 ");
}

// The match needs exactly six leading spaces and the full text through "Video", ignores case, and
// accepts anything after it. Five spaces or a missing last letter fail.
TEST(LogReader, MarkerTest)
{
    EXPECT_TRUE(IsMarkerLine("      Windows 9X/NT/2K/XP Video"));
    EXPECT_TRUE(IsMarkerLine("      WINDOWS 9x/nt/2k/xp vIDEO anything\n"));
    EXPECT_FALSE(IsMarkerLine("      Windows 9X/NT/2K/XP Vide\n"));
    EXPECT_FALSE(IsMarkerLine("     Windows 9X/NT/2K/XP Video\n"));
    EXPECT_FALSE(IsMarkerLine(""));
}

TEST(LogReader, LinesAreReadInPiecesOf119)
{
    // The first line's 119 letters fill a piece, so its line end comes back alone as the next
    // piece. With 118 letters the line end still fits in the same piece. The last line has no line
    // end and is returned as it is.
    std::string text = std::string(119, 'a') + "\n" + std::string(118, 'b') + "\n" + "c";
    TextPieces pieces;
    StartPieces(&pieces, text.data(), text.size());
    char piece[PieceCapacity];
    ASSERT_TRUE(NextPiece(&pieces, piece, sizeof piece));
    EXPECT_EQ(std::string(piece), std::string(119, 'a'));
    ASSERT_TRUE(NextPiece(&pieces, piece, sizeof piece));
    EXPECT_STREQ(piece, "\n");
    ASSERT_TRUE(NextPiece(&pieces, piece, sizeof piece));
    EXPECT_EQ(std::string(piece), std::string(118, 'b') + "\n");
    ASSERT_TRUE(NextPiece(&pieces, piece, sizeof piece));
    EXPECT_STREQ(piece, "c");
    EXPECT_FALSE(NextPiece(&pieces, piece, sizeof piece));

    // A marker that starts a line's second piece counts as an entry.
    std::string hidden = std::string(119, 'x') + "      Windows 9X/NT/2K/XP Video Test\n";
    EXPECT_EQ(CountLogEntries(hidden.data(), hidden.size()), 1);
    // A long line's first piece of 119 is a row; its tail is a short line.
    std::string rows = kHeader + std::string(150, '1') + "\n" + kRow640;
    // The 150 digits split into 119 and 31. The 31-character tail is too short for a row and ends
    // the rows, so the proper row after it is not counted.
    EXPECT_EQ(Read(rows, 1).rowCount, 1);
}

TEST(LogReader, RowFieldsAreReadFromTheirOwnColumns)
{
    struct {
        const char* name;
        std::string row;
        int width, height, bits;
        double first, second, last;
    } cases[] = {
        {"plain", kRow1024, 1024, 768, 16, 50, 1.5, 7},
        // 123456.78 fills column 14 and pushes its last digit into the next field.
        {"wide figure misreads the fields after it",
         " 2048 1536 16 123456.78    1.000     2.00    3.000     4.00     5.00     6.00     7.00\n",
         2048, 1536, 16, 123456.7, 8, 0.0},
        {"fields without numbers read 0",
         std::string("abcde") + " fghi" + " jk" + " xxxxxxxx" + "        -" + "     +0.5" + "      .25" + "  -12.5x " + "     4.00" + "     5.00" + "       7." + "\n",
         0, 0, 0, 0, 0, 7},
        {"signs and run-together fields",
         "-1234+5678-12   -1.25+000001.5    2.00    3.000     4.00     5.00     6.00     7.00  \n",
         -1234, 5678, -12, -1.25, 1.5, 7.0},
    };
    // IsResultRow is asked first, and it accepts even the row of letters: it does not require
    // numbers in the fields. Reading the fields is left to ReadResultRow.
    for (const auto& c : cases) {
        ASSERT_TRUE(IsResultRow(c.row.c_str())) << c.name;
        ResultRow r;
        ReadResultRow(c.row.c_str(), &r);
        EXPECT_EQ(r.width, c.width) << c.name;
        EXPECT_EQ(r.height, c.height) << c.name;
        EXPECT_EQ(r.bits, c.bits) << c.name;
        EXPECT_DOUBLE_EQ(r.figures[0], c.first) << c.name;
        EXPECT_DOUBLE_EQ(r.figures[1], c.second) << c.name;
        EXPECT_DOUBLE_EQ(r.figures[7], c.last) << c.name;
    }
    // The same row of letters again, for the middle figures the table does not hold: a plus sign,
    // a missing leading zero, and "-12.5x", where the number ends at the first character that
    // cannot belong to it.
    ResultRow r;
    ReadResultRow((std::string("abcde") + " fghi" + " jk" + " xxxxxxxx" + "        -" + "     +0.5" + "      .25" + "  -12.5x " + "     4.00" + "     5.00" + "       7." + "\n").c_str(), &r);
    EXPECT_DOUBLE_EQ(r.figures[2], 0.5);
    EXPECT_DOUBLE_EQ(r.figures[3], 0.25);
    EXPECT_DOUBLE_EQ(r.figures[4], -12.5);
}

TEST(LogReader, RowsPastFortyArePassedOverAndTheFooterIsStillFound)
{
    std::string text = kHeader;
    // Five rows more than an entry can hold. The reader has to keep consuming rows after its array
    // is full; stopping at the limit would put row 41 in the footer's place and lose the end time.
    for (int i = 0; i < 45; ++i)
        text += kRow640;
    LogEntry e = Read(text + kFooter, 1);
    EXPECT_EQ(e.rowCount, MaxEntryRows);
    EXPECT_STREQ(e.endTime, " 2/5/2026 10:0:59 ");
}

TEST(LogReader, SystemLinesByPlaceAndPrefix)
{
    // Each text starts with the empty line that ends the rows, so the next three lines are the
    // system, processor and memory places, the fourth is passed over and the fifth is the run-time
    // place. An empty line still uses up its place.
    struct {
        const char* name;
        std::string after;  // what follows the rows
        const char* os;
        const char* cpu;
        const char* memory;
        const char* endTime;
    } cases[] = {
        {"unknown system: one space, not taken",
         "\n OS? Version 6.1,  Linux\n  CPU x\n  Memory 1 KB, Free 1 KB\n\n  Run Time Each Test 1 seconds, end at 1/1/2026 0:0:0 \n \n",
         "  OS?", "  CPU x", "  Memory 1 KB, Free 1 KB", " 1/1/2026 0:0:0 "},
        {"case ignored", "\n  wINDOWS\n  cpu\n  MEMORY\n\n  rUN, end at 5:5 \n", "  wINDOWS", "  cpu", "  MEMORY", " 5:5 "},
        {"one-character lines count but are not taken", "\nx\ny\nz\n\n  Run, 1234567X\n", "  OS?", "  CPU?", "  Memory?", " X"},
        {"lines out of place", "\n  CPU\n  Win\n  Run\n\n  Mem\n", "  OS?", "  CPU?", "  Memory?", "  end time?"},
        {"run-time line without comma", "\n\n\n\n\n  Run Time\n", "  OS?", "  CPU?", "  Memory?", "   Run Time"},
        {"run-time line short after its comma", "\n\n\n\n\n  Run, end\n", "  OS?", "  CPU?", "  Memory?", " "},
        {"run-time line without line end", "\n\n\n\n\n  Run, end at 9:9", "  OS?", "  CPU?", "  Memory?", " 9:9"},
    };
    for (const auto& c : cases) {
        LogEntry e = Read(kHeader + kRow640 + c.after, 1);
        EXPECT_EQ(e.rowCount, 1) << c.name;
        EXPECT_STREQ(e.os, c.os) << c.name;
        EXPECT_STREQ(e.cpu, c.cpu) << c.name;
        EXPECT_STREQ(e.memory, c.memory) << c.name;
        EXPECT_STREQ(e.endTime, c.endTime) << c.name;
    }
}

TEST(LogReader, LongSystemLinesAreCutToTheirTexts)
{
    // This line is 123 characters, longer than one piece, so the reader sees its first 119 and the
    // entry keeps as many of those as fit before the terminating zero.
    std::string os = "  Windows NT " + std::string(110, 'S');
    LogEntry e = Read(kHeader + kRow640 + "\n" + os + "\n", 1);
    EXPECT_EQ(std::string(e.os), os.substr(0, EntryTextCapacity - 1));
}

TEST(LogReader, EntryLineForTheChooser)
{
    LogEntry e = Read(kHeader + kRow640 + kFooter, 1);
    char line[EntryLineCapacity];
    // The line is a space, the end time, a tab, the system text, a tab and the processor text. The
    // end time already begins with a space, which is why two appear in front of the date.
    FormatEntryLine(line, sizeof line, &e);
    EXPECT_STREQ(line, "  2/5/2026 10:0:59 \t  Windows NT Version 5.1, build 2600, Service Pack 2\t"
                       "  CPU GenuineIntel, Features Code 0383FBFF, Model Code 00000686, 733 MHz");
    // Too long with the processor line: "  CPU?" in its place.
    std::string os = "  Windows NT " + std::string(80, 'S');
    // With the 96-character processor text the line would need 203 characters. The default
    // processor text brings it down to 113, and the system text stays whole.
    e = Read(kHeader + kRow640 + "\n" + os + "\n" + "  CPU " + std::string(90, 'c') + "\n", 1);
    FormatEntryLine(line, sizeof line, &e);
    EXPECT_EQ(std::string(line), "   end time?\t" + os + "\t  CPU?");
    // Defaults only.
    e = Read("", 1);
    FormatEntryLine(line, sizeof line, &e);
    EXPECT_STREQ(line, "   end time?\t  OS?\t  CPU?");
    // When even the short form does not fit, the text is cut to the buffer: nine characters and
    // the terminating zero.
    char small[10];
    FormatEntryLine(small, sizeof small, &e);
    EXPECT_STREQ(small, "   end ti");
}

TEST(LogReader, LoadReadsAsATextStream)
{
    char name[] = "/tmp/resultlog_XXXXXX";
    int fd = mkstemp(name);
    // CR LF becomes LF, a lone CR stays, and CR CR LF loses just the second CR. The byte 1A ends
    // the text. The literal is split after it because "\x1Aafter" would take the following a and f
    // as more hex digits.
    const std::string bytes = std::string("a\r\nb\rc\r\r\nd\n") + "e\x1A" + "after";
    ASSERT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
    close(fd);
    size_t length = 0;
    char* text = LoadLogText(name, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, length), "a\nb\rc\r\nd\ne");
    free(text);
    unlink(name);
    EXPECT_EQ(LoadLogText("/nonexistent/VideoLog.txt", &length), nullptr);

    // Larger than one read: 5000 lines of CR LF.
    std::string big, expected;
    // The numbers grow from one digit to four, so the CR LF pairs fall at uneven offsets and may
    // be split between two reads. 28890 bytes go in and 23890 come out.
    for (int i = 0; i < 5000; ++i) {
        big += std::to_string(i) + "\r\n";
        expected += std::to_string(i) + "\n";
    }
    char bigName[] = "/tmp/resultlog_XXXXXX";
    fd = mkstemp(bigName);
    ASSERT_EQ(write(fd, big.data(), big.size()), (ssize_t)big.size());
    close(fd);
    text = LoadLogText(bigName, &length);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text, length), expected);
    free(text);
    unlink(bigName);
}

// What is not a plain file (a FIFO nobody writes to, an endless device, a
// folder) cannot be opened, and says so at once instead of holding the reader.
TEST(LogReader, LoadRefusesWhatIsNotAPlainFile)
{
    char folder[] = "/tmp/resultlog_XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string fifo = std::string(folder) + "/fifo.txt";
    const std::string zero = std::string(folder) + "/zero.txt";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", zero.c_str()), 0);
    const std::string cases[] = {fifo, zero, folder};
    for (const std::string& path : cases) {
        SCOPED_TRACE(path);
        // Opening a FIFO for reading can wait forever for a writer, and /dev/zero never ends.
        // Loading in a child process keeps such a wait from hanging the test program.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            size_t length = 0;
            // _exit leaves without running exit handlers or flushing the output buffers copied
            // from the parent, so test output is not printed twice. Status 0 means the load was
            // refused.
            _exit(LoadLogText(path.c_str(), &length) == nullptr ? 0 : 1);
        }
        int status = 0;
        pid_t done = 0;
        // waitpid with WNOHANG returns 0 while the child is still running. 500 waits of 10
        // milliseconds give it about 5 seconds.
        for (int waited = 0; waited < 500 && (done = waitpid(child, &status, WNOHANG)) == 0; ++waited)
            usleep(10000);
        // A child that is still running is killed and then waited for, so no process is left
        // behind. done stays 0, which makes the assertion below fail with its message.
        if (done == 0) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
        }
        ASSERT_EQ(done, child) << "still reading after 5 seconds";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    unlink(fifo.c_str());
    unlink(zero.c_str());
    rmdir(folder);
}

TEST(LogReader, WrittenEntryReadsBack)
{
    char name[] = "/tmp/resultlog_XXXXXX";
    close(mkstemp(name));
    FILE* log = fopen(name, "a+");
    const double figures[8] = {1.5, 2.25, 3, 4, 5, 6, 7, 8};
    WriteHeaderBlock(log, "1/5/2026 9:5:7 \n");
    WriteResultLine(log, 800, 600, 24, figures);
    // The three system texts are passed with one leading space and read back with two, so the
    // writer adds one. The reader depends on it, since it does not take a system line with a
    // single space.
    WriteFooterLines(log, " Windows 98 Version 4.10, build 2222, A", " CPU Type 80486", " Memory 65536 KB, Free 1024 KB", 3, "1/5/2026 9:6:0 \n");
    // Closing flushes the buffered lines to the file; LoadLogText opens it by name and could
    // otherwise find it empty or cut short.
    fclose(log);
    size_t length = 0;
    char* text = LoadLogText(name, &length);
    ASSERT_NE(text, nullptr);
    LogEntry e;
    // The count of entries doubles as the number of the last one, which is how to reach the entry
    // written most recently in a log that is appended to.
    ReadLogEntry(text, length, CountLogEntries(text, length), &e);
    free(text);
    unlink(name);
    ASSERT_EQ(e.rowCount, 1);
    EXPECT_EQ(e.rows[0].width, 800);
    EXPECT_EQ(e.rows[0].height, 600);
    EXPECT_DOUBLE_EQ(e.rows[0].figures[1], 2.25);
    EXPECT_STREQ(e.os, "  Windows 98 Version 4.10, build 2222, A");
    EXPECT_STREQ(e.cpu, "  CPU Type 80486");
    EXPECT_STREQ(e.memory, "  Memory 65536 KB, Free 1024 KB");
    EXPECT_STREQ(e.endTime, " 1/5/2026 9:6:0 ");
}

}  // namespace
