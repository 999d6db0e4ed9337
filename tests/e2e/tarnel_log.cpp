// The real Tarnel, headless in a fresh folder: what it appends to VideoLog.txt
// for each combination of command words, its boxes, and the ways a run ends.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <string>
#include <vector>
#include "resultlog.h"
#include "tarnel_child.h"

namespace {

// A line's shape: literal characters and these fields, with '|' between
// alternative shapes:
//   {n}  a decimal number without leading zeros    {d}  one or more digits
//   {f2} {f3}  a right-aligned figure of 8 characters with 2 or 3 decimals
//   {x8} eight upper-case hexadecimal digits        {*}  anything to the end
//   {v}  0 to 12 characters of any kind
using Patterns = std::vector<std::string>;

// Compares against the two bounds because isdigit is undefined for negative char values, and a log
// line may hold bytes above 127.
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Walks shape from s and line from l in step. It returns true when both run out together, or as
// soon as {*} is reached. An opening brace starts a field wherever it stands, so a shape cannot
// ask for a literal one.
bool MatchShape(const std::string& shape, size_t s, const std::string& line, size_t l)
{
    while (s < shape.size()) {
        if (shape[s] != '{') {
            if (l >= line.size() || line[l] != shape[s])
                return false;
            ++s;
            ++l;
            continue;
        }
        // A shape must close each brace it opens: the field name and the place to go on from both
        // come from this position.
        size_t close = shape.find('}', s);
        std::string field = shape.substr(s + 1, close - s - 1);
        s = close + 1;
        // Returns without looking at the rest of the shape, so text written after {*} would go
        // unchecked.
        if (field == "*")
            return true;
        // The one field of open length that is not greedy. It tries lengths 0 to 12, shortest
        // first, and lets a recursive call match the rest of the shape. This is needed because the
        // value may itself hold the comma that follows the field in the CPU shape. The recursion
        // settles the whole remainder, so nothing is left to do after the loop.
        if (field == "v") {
            for (size_t n = 0; n <= 12 && l + n <= line.size(); ++n)
                if (MatchShape(shape, s, line, l + n))
                    return true;
            return false;
        }
        // Takes the longest run of digits, so a literal digit straight after {n} or {d} could not
        // match.
        if (field == "n" || field == "d") {
            size_t start = l;
            while (l < line.size() && IsDigit(line[l]))
                ++l;
            // A lone 0 passes as {n}, since the zero rule applies from two digits on: "0" and "10"
            // match, "07" does not. {d} accepts all three.
            if (l == start || (field == "n" && l - start > 1 && line[start] == '0'))
                return false;
        } else if (field == "x8") {
            for (int i = 0; i < 8; ++i, ++l)
                if (l >= line.size() || !(IsDigit(line[l]) || (line[l] >= 'A' && line[l] <= 'F')))
                    return false;
        } else if (field == "f2" || field == "f3") {
            size_t decimals = field == "f2" ? 2 : 3;
            // Keeps the indexing of figure below within 8 characters, since substr would return a
            // shorter string near the end of the line.
            if (l + 8 > line.size())
                return false;
            std::string figure = line.substr(l, 8);
            size_t i = 0;
            while (i < 8 && figure[i] == ' ')
                ++i;
            size_t digits = i;
            while (i < 8 && IsDigit(figure[i]))
                ++i;
            // The point must stand at index 5 for {f2} and 4 for {f3}. "    0.00" has four blanks,
            // its digit at 4 and the point at 5. A blank before the point fails because i has not
            // moved past digits. A value too wide for its column fails as well: "123456.78" puts
            // the point at index 6.
            if (i == digits || i != 8 - decimals - 1 || figure[i] != '.')
                return false;
            for (++i; i < 8; ++i)
                if (!IsDigit(figure[i]))
                    return false;
            l += 8;
        } else {
            // Reports a mistyped field as a test failure of its own, so that it is not taken for a
            // line that differs.
            ADD_FAILURE() << "unknown field {" << field << "}";
            return false;
        }
    }
    // Characters left over in the line are a mismatch, so a shape describes the whole line.
    return l == line.size();
}

// Tries each alternative against the full line. The bar is split on before fields are read, so it
// cannot be a literal either. An empty shape matches just an empty line.
bool Matches(const std::string& line, const std::string& shapes)
{
    size_t from = 0;
    for (;;) {
        size_t bar = shapes.find('|', from);
        // For the last alternative bar is npos, and substr cuts the oversized count down to the
        // end of the string.
        if (MatchShape(shapes.substr(from, bar - from), 0, line, 0))
            return true;
        if (bar == std::string::npos)
            return false;
        from = bar + 1;
    }
}

// The trailing blank belongs to the stamp, and lines that end in it must have it. {n} demands
// unpadded numbers: 9:5:3 matches, 09:05:03 does not.
const std::string kStamp = "{n}/{n}/{n} {n}:{n}:{n} ";

// Ten lines, blank ones included, as MatchesLayout compares line by line. CreditText is used as a
// shape here, so a brace or bar in it would take on its special meaning.
Patterns Header()
{
    return {"", "    " + std::string(75, '*'), "",
            "      Windows 9X/NT/2K/XP Video Test Version 3.2, " + kStamp, "",
            std::string(18, ' ') + CreditText, "",
            "               .......... Millions of Pixels Per Second ........... ..Frames/Second..",
            "  Resolution   BitBlt1  Ellipse Rectfill SetPixel DrawLine  BitBlt2 Lines10K Ellips1K", ""};
}

// The result line: the fields of the given setting, then the eight figures.
std::string Row(const char* setting)
{
    // The second and fourth figures, under Ellipse and SetPixel, have three decimals and the
    // others two. Each is 8 wide after one separating blank, so a column takes 9 characters.
    return std::string(setting) + " {f2} {f3} {f2} {f3} {f2} {f2} {f2} {f2}";
}

// Spells the zeros out for a run that ends before test 1. Row would accept other figures there as
// well.
std::string ZeroRow(const char* setting)
{
    return std::string(setting) + "     0.00    0.000     0.00    0.000     0.00     0.00     0.00     0.00";
}

Patterns Escape()
{
    return {"", " ESCAPE Pressed", ""};
}

Patterns Footer(int seconds)
{
    // The system and processor lines depend on the machine, so each is one pattern with
    // alternatives. The adjacent literals of the system line join into one string; a comma between
    // them would make them separate lines. The last line holds a single blank and is not empty.
    return {"",
            "  Windows 3.1 Version {d}.{d},  {*}|  Windows 95 Version {d}.{d}, build {d}, {*}|"
            "  Windows 98 Version {d}.{d}, build {d}, {*}|  Windows NT Version {d}.{d}, build {d}, {*}|"
            " OS? Version {d}.{d},  {*}",
            "  CPU Type 80386|  CPU Type 80486|  CPU {v}, Features Code {x8}, Model Code {x8}, {d} MHz",
            "  Memory {d} KB, Free {d} KB",
            "",
            "  Run Time Each Test " + std::to_string(seconds) + " seconds, end at " + kStamp,
            " "};
}

// Patterns is an alias of a std type, so argument-dependent lookup does not search this namespace
// for these operators. They are found because the tests stand in the same namespace.
Patterns operator+(Patterns a, const Patterns& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends one line. The left operand must already be Patterns, hence Patterns{Row(k640)} at the
// start of some chains: adding two Row results directly would join them into one string.
Patterns operator+(Patterns a, const std::string& line)
{
    a.push_back(line);
    return a;
}

// The bytes as lines; every line end must be CR LF, the last included.
::testing::AssertionResult MatchesLayout(const std::string& bytes, const Patterns& patterns)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find('\n', at);
        if (end == std::string::npos)
            return ::testing::AssertionFailure() << "the file does not end with a line end";
        // The end == at test comes first because an LF at the start of a line has no character of
        // its own before it; at offset 0 the index would wrap around.
        if (end == at || bytes[end - 1] != '\r')
            return ::testing::AssertionFailure() << "line " << lines.size() + 1 << " ends in LF without CR";
        // Drops the CR and LF: "ab\r\n" has its LF at 3, which leaves a length of 2.
        std::string line = bytes.substr(at, end - 1 - at);
        // Catches a doubled CR, as in "ab\r\r\n", where one is left after the line end is cut off.
        if (line.find('\r') != std::string::npos)
            return ::testing::AssertionFailure() << "line " << lines.size() + 1 << " holds a CR";
        lines.push_back(line);
        at = end + 1;
    }
    // Compares the lines both sides have before the counts, so a failure names the first line that
    // differs and not just a wrong total.
    for (size_t i = 0; i < lines.size() && i < patterns.size(); ++i)
        if (!Matches(lines[i], patterns[i]))
            return ::testing::AssertionFailure()
                   << "line " << i + 1 << " \"" << lines[i] << "\" is not \"" << patterns[i]
                   << "\"\n" << bytes;
    // Reached when the common lines agree, so here lines are missing or extra at the end. An empty
    // log gives zero lines and fails against a non-empty layout.
    if (lines.size() != patterns.size())
        return ::testing::AssertionFailure()
               << lines.size() << " lines, expected " << patterns.size() << "\n" << bytes;
    return ::testing::AssertionSuccess();
}

// A macro, so that a failure is reported at the line of the test that uses it. It evaluates its
// argument several times: pass a variable, not a call that starts a run.
#define EXPECT_CLEAN_END(run)                                \
    do {                                                     \
        EXPECT_TRUE((run).exited) << (run).stderrText;       \
        EXPECT_EQ((run).exitCode, 0) << (run).stderrText;    \
    } while (0)

// Width and height take 5 characters each and the depth 3, as in " 1024  768 32".
const char* const k640 = "  640  480  8";

TEST(TarnelLog, EachCombinationOfWordsAppendsItsLines)
{
    // SAVEHR leaves out the footer, SAVER both header and footer, SAVERE the header. SAVERE
    // contains SAVER, so a plain search for the shorter word would hit both, yet their endings
    // differ. Other rows pin down that SAVER wins over SAVEHR, that 0 seconds becomes 1, and that
    // words count in lower case, beside commas and inside other letters.
    struct {
        const char* tail;
        Patterns lines;
    } cases[] = {
        {"RUN RUNSECS 1", Header() + Row(k640) + Footer(1)},
        {"RUNSECS 1", Header() + Row(k640) + Footer(1)},
        {"RUNSECS 0 RUN", Header() + Row(k640) + Footer(1)},
        {"RUNSECS 1 SAVEHR", Header() + Row(k640)},
        {"RUNSECS 1 SAVER", Patterns{Row(k640)}},
        {"RUNSECS 1 SAVERE", Patterns{Row(k640)} + Footer(1)},
        {"RUNSECS 1 SAVEHR SAVER", Patterns{Row(k640)}},
        {"runsecs 2, savere", Patterns{Row(k640)} + Footer(2)},
        {"XSAVERXRUNSECS 1", Patterns{Row(k640)}},
        {" SAVEHR, RUNSECS 1 AUTO B8", Header() + Row(k640)},
    };
    for (const auto& c : cases) {
        // Runs append to the log, so sharing a folder would put the lines of earlier cases in
        // front of the expected ones.
        TarnelFolder folder;
        TarnelRun run = folder.Run(c.tail);
        EXPECT_CLEAN_END(run);
        EXPECT_EQ(run.stderrText.find("Kelvara Windows Speed Tests"), std::string::npos)
            << c.tail << ": a command word shows no box";
        EXPECT_TRUE(MatchesLayout(run.logBytes, c.lines)) << c.tail;
    }
}

TEST(TarnelLog, BatchOfRunsMakesOneEntryWithARowPerSetting)
{
    // One folder for the three runs: the first writes the header, the second a bare row, the third
    // its row and the footer, which together form a single entry.
    TarnelFolder folder;
    const char* runs[][2] = {{"RUNSECS 1 SAVEHR", "640x480x8"},
                             {"RUNSECS 1 SAVER", "800x600x16"},
                             {"RUNSECS 1 SAVERE", "1024x768x32"}};
    for (const auto& r : runs) {
        TarnelRun run = folder.Run(r[0], {{"W32_DISPLAY", r[1]}});
        EXPECT_CLEAN_END(run);
    }
    std::string bytes = ReadFileBytes(folder.LogPath());
    EXPECT_TRUE(MatchesLayout(bytes, Header() + Row(k640) + Row("  800  600 16") +
                                         Row(" 1024  768 32") + Footer(1)));
    size_t length = 0;
    char* text = LoadLogText(folder.LogPath().c_str(), &length);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(CountLogEntries(text, length), 1);
    LogEntry entry;
    ReadLogEntry(text, length, 1, &entry);
    // The checks below read entry after this point, so it must not point into text.
    free(text);
    // Fatal, because the checks after it index rows 1 and 2.
    ASSERT_EQ(entry.rowCount, 3);
    EXPECT_EQ(entry.rows[1].width, 800);
    EXPECT_EQ(entry.rows[1].height, 600);
    EXPECT_EQ(entry.rows[2].bits, 32);
    EXPECT_STREQ(entry.os, "  OS?") << "the layer's system is no Windows platform";
    EXPECT_EQ(strncmp(entry.cpu, "  CPU ", 6), 0) << entry.cpu;
    EXPECT_EQ(strncmp(entry.memory, "  Memory ", 9), 0) << entry.memory;
    // The leading blank is the one after "end at", which the field keeps, as it does the blank
    // that closes the stamp.
    EXPECT_TRUE(Matches(entry.endTime, " " + kStamp)) << entry.endTime;
}

TEST(TarnelLog, NoTailAsksFirstAndOkRunsACompleteEntry)
{
    for (const char* answer : {"", "OK"}) {  // unanswered: the default button
        TarnelFolder folder;
        TarnelRun run = folder.Run(nullptr, {{"W32_MSGBOX_ANSWER", answer}});
        EXPECT_CLEAN_END(run);
        // The layer prints a box's title, icon, text and buttons (default in brackets).
        for (const char* text : {"Kelvara Windows Speed Tests (information)", "[OK] Cancel",
                                 "Command: \nTest at 640 x 480 x 8 bits",
                                 "Click Cancel then Kelvara icon to\ntest at multiple screen settings",
                                 "At end, results should be\nin file VideoLog.txt\n\nPress OK to run"})
            EXPECT_NE(run.stderrText.find(text), std::string::npos) << answer << ": " << text << "\n"
                                                                     << run.stderrText;
        // With no RUNSECS in the command the footer gives 5 seconds.
        EXPECT_TRUE(MatchesLayout(run.logBytes, Header() + Row(k640) + Footer(5))) << answer;
    }
}

TEST(TarnelLog, CancelCreatesNoLog)
{
    TarnelFolder folder;
    TarnelRun run = folder.Run("", {{"W32_MSGBOX_ANSWER", "CANCEL"}});
    EXPECT_CLEAN_END(run);
    // Shows that the run got as far as the box; one that stopped earlier would leave no log
    // either.
    EXPECT_NE(run.stderrText.find("Press OK to run"), std::string::npos) << run.stderrText;
    EXPECT_FALSE(run.logExists);
}

TEST(TarnelLog, LogThatCannotBeOpenedShowsTheErrorAndWritesNothing)
{
    TarnelFolder folder;
    // A directory in the log's place cannot be opened for writing, whatever the user's
    // permissions, so the failure does not depend on who runs the test.
    ASSERT_EQ(mkdir(folder.LogPath().c_str(), 0700), 0);
    TarnelRun run = folder.Run("RUN RUNSECS 1");
    EXPECT_CLEAN_END(run);
    EXPECT_NE(run.stderrText.find("Cannot open results file"), std::string::npos) << run.stderrText;
    EXPECT_NE(run.stderrText.find("Error (error)"), std::string::npos) << run.stderrText;
    DIR* dir = opendir(folder.LogPath().c_str());
    ASSERT_NE(dir, nullptr);
    int entries = 0;
    // Each comparison pair adds 0 or 1, so the count leaves out the two entries that a directory
    // has by itself.
    while (struct dirent* e = readdir(dir))
        entries += strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0;
    closedir(dir);
    EXPECT_EQ(entries, 0);
}

TEST(TarnelLog, ExistingLogIsAppendedTo)
{
    TarnelFolder folder;
    // This text breaks the CR LF rule of MatchesLayout, so it is compared byte for byte and cut
    // off before the layout check.
    const std::string before = "notes kept by hand\nwithout CR, and no line end";
    WriteFileBytes(folder.LogPath(), before);
    TarnelRun run = folder.Run("RUNSECS 1 SAVERE");
    EXPECT_CLEAN_END(run);
    // Fatal, because substr below throws if the log is shorter than the old text.
    ASSERT_EQ(run.logBytes.compare(0, before.size(), before), 0);
    // Appended right after the last byte, as the stream finds the file.
    EXPECT_TRUE(MatchesLayout(run.logBytes.substr(before.size()), Patterns{Row(k640)} + Footer(1)));
}

TEST(TarnelLog, EscapeWritesTheEscapeLinesBeforeTheResultLine)
{
    // Down at the first reading after set-up: the run ends before test 1.
    TarnelFolder folder;
    TarnelRun run = folder.Run("RUN RUNSECS 1", {{"W32_KEYS", "ESC:down#2"}});
    EXPECT_CLEAN_END(run);
    EXPECT_TRUE(MatchesLayout(run.logBytes, Header() + Escape() + ZeroRow(k640) + Footer(1)));

    // Down in the middle of the run: the escape lines, then the figures so far.
    TarnelFolder later;
    run = later.Run("RUNSECS 1 SAVEHR", {{"W32_KEYS", "ESC:down@2.5"}, {"W32_CLOCK_SCALE", "10"}});
    EXPECT_CLEAN_END(run);
    EXPECT_TRUE(MatchesLayout(run.logBytes, Header() + Escape() + Row(k640)));
    // Row accepts zeros and other figures alike, so this search ties the last two columns to zero.
    // The CR LF in it anchors the match to the end of a line.
    EXPECT_NE(run.logBytes.find("    0.00     0.00\r\n"), std::string::npos)
        << "tests 7 and 8 never ran";
}

TEST(TarnelLog, OverlongAndHostileTails)
{
    // In the first case SAVER starts at index 10 + 300 + 1 = 311, beyond the 255 characters read,
    // so header and footer still appear. In the second RUN starts at index 255, just outside,
    // which leaves no command word: the box comes up and the time is 5 seconds. In the third the
    // directives must pass as plain text around the two words.
    struct {
        const char* name;
        std::string tail;
        bool box;
        Patterns lines;
    } cases[] = {
        {"a word past character 255 is not read",
         "RUNSECS 1 " + std::string(300, 'x') + " SAVER", false, Header() + Row(k640) + Footer(1)},
        {"no word in the first 255 characters: the box",
         std::string(255, 'A') + "RUN", true, Header() + Row(k640) + Footer(5)},
        {"format directives", "%s%n%s%n%x RUN RUNSECS 1 %99999999d", false,
         Header() + Row(k640) + Footer(1)},
    };
    for (const auto& c : cases) {
        TarnelFolder folder;
        TarnelRun run = folder.Run(c.tail.c_str());
        EXPECT_CLEAN_END(run);
        // Compares two truth values, so a box that appears unasked fails just as a missing one
        // does.
        EXPECT_EQ(run.stderrText.find("Press OK to run") != std::string::npos, c.box) << c.name;
        EXPECT_TRUE(MatchesLayout(run.logBytes, c.lines)) << c.name;
    }

    // Every byte value a command tail can hold, as one argument.
    std::string bytes;
    // Starts at 1 because a zero byte would end the C string.
    for (int b = 1; b < 256; ++b)
        bytes += (char)b;
    TarnelFolder folder;
    // Doubled to 510 characters, so the tail also exceeds the 255 that are read. The ascending
    // bytes spell no command word, hence the box.
    TarnelRun run = folder.Run((bytes + bytes).c_str());
    EXPECT_CLEAN_END(run);
    EXPECT_NE(run.stderrText.find("Press OK to run"), std::string::npos);
    EXPECT_TRUE(MatchesLayout(run.logBytes, Header() + Row(k640) + Footer(5)));
}

}  // namespace
