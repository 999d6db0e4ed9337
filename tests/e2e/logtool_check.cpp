// logtool, the checker CI runs on logs the Windows build writes: it accepts
// what the programs write and names the first fault of anything else.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>
#include "resultlog.h"
#include "tarnel_child.h"

#ifdef LOGTOOL_PATH
namespace {

struct ToolRun {
    int exitCode = -1;
    std::string output;
};

ToolRun RunLogtool(std::vector<std::string> args)
{
    support::ProgramStart start;
    start.program = LOGTOOL_PATH;
    start.args = std::move(args);
    start.outputPath = "/tmp/logtool_out_" + std::to_string(getpid());
    support::ProgramRun ran = support::RunProgram(start);
    unlink(start.outputPath.c_str());
    ToolRun run;
    run.exitCode = ran.exitCode;
    run.output = ran.output;
    return run;
}

std::string Crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

const std::string kStamp = "1/5/2026 9:5:7 \n";

std::string Header()
{
    return "\n    " + std::string(75, '*') + "\n\n      Windows 9X/NT/2K/XP Video Test Version 3.2, " +
           kStamp + "\n" + std::string(18, ' ') + CreditText + "\n\n" + GroupHeading + ColumnHeading;
}

const std::string kRow =
    "  640  480  8   153.25   12.125   410.50    3.063    88.00    98.00    31.50     2.25\n";
const std::string kZeroRow =
    "  640  480  8     0.00    0.000     0.00    0.000     0.00     0.00     0.00     0.00\n";
const std::string kFooter =
    "\n OS? Version 6.1,  Linux 6.1.0\n"
    "  CPU AuthenticAMD, Features Code 178BFBFD, Model Code 00A00F11, 2445 MHz\n"
    "  Memory 24680652 KB, Free 23929888 KB\n"
    "\n  Run Time Each Test 1 seconds, end at 1/5/2026 9:5:9 \n \n";

TEST(Logtool, ChecksTheLastEntryByteForByte)
{
    struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        int exitCode;
        const char* says;
    } cases[] = {
        {"complete entry", Crlf(Header() + kRow + kFooter), {}, 0, "layout ok"},
        {"earlier entries and other text are not looked at",
         "junk\n" + Crlf(Header() + kRow) + Crlf(Header() + kRow + kRow + kRow + kFooter), {"--rows", "3"}, 0, "entry 2"},
        {"batch without footer", Crlf(Header() + kRow + kRow), {"--rows", "2", "--no-footer"}, 0, "layout ok"},
        {"escape", Crlf(Header() + EscapeLines + kZeroRow + kFooter), {"--escape"}, 0, "escape"},
        {"report after the footer", Crlf(Header() + kRow + kFooter + "  Commands AUTO\n\n VESA\n \n"), {}, 0, "layout ok"},
        {"pixel-check line", Crlf(Header() + kRow + "               ERROR 0XFFFFFFFF GetPixel SetPixel was 0X00000000\n" + kFooter), {}, 0, "layout ok"},
        {"LF line ends", Header() + kRow + kFooter, {}, 1, "CR LF"},
        {"one LF line end", Crlf(Header() + kRow) + "\n" + Crlf(kFooter.substr(1)), {}, 1, "CR LF"},
        {"no line end at the end", Crlf(Header() + kRow + kFooter).substr(0, Crlf(Header() + kRow + kFooter).size() - 2), {}, 1, "line end"},
        {"no entry", Crlf(kRow + kFooter), {}, 1, "no log entry"},
        {"short result line", Crlf(Header() + kRow.substr(1) + kFooter), {}, 1, "layout"},
        {"a figure of 100000 or more widens its line",
         Crlf(Header() + "  640  480  8 123456.78   12.125   410.50    3.063    88.00    98.00    31.50     2.25\n" + kFooter), {}, 0, "layout ok"},
        {"not a result line", Crlf(Header() + "  640  480  8   153.25   12.125   410.50    3.063    88.00    98.00    31.50     2.25 x\n" + kFooter), {}, 1, "three whole numbers"},
        {"figure out of its column", Crlf(Header() + "  640  480  8  153.25    12.125   410.50    3.063    88.00    98.00    31.50     2.25\n" + kFooter), {}, 1, "layout"},
        {"leading zero in the time stamp", Crlf(Header().replace(Header().find("9:5:7"), 5, "9:05:7") + kRow + kFooter), {}, 1, "marker"},
        {"another credit", Crlf(Header().replace(Header().find(CreditText), 3, "XYZ") + kRow + kFooter), {}, 1, "credit"},
        {"rows missing", Crlf(Header() + kRow + kFooter), {"--rows", "2"}, 1, "expected 2"},
        {"footer missing", Crlf(Header() + kRow), {}, 1, "footer"},
        {"footer not wanted", Crlf(Header() + kRow + kFooter), {"--no-footer"}, 1, "unexpected"},
        {"escape missing", Crlf(Header() + kRow + kFooter), {"--escape"}, 1, "escape"},
        {"escape not wanted", Crlf(Header() + EscapeLines + kRow + kFooter), {}, 1, "escape"},
        {"zero figures", Crlf(Header() + kZeroRow + kFooter), {"--nonzero"}, 1, "figure 1"},
        {"bad memory line", Crlf(Header() + kRow + kFooter).replace(Crlf(Header() + kRow + kFooter).find("Free"), 4, "Frei"), {}, 1, "memory"},
        // A text-stream reader stops at a Ctrl-Z; the checker must say so, not loop.
        {"Ctrl-Z in a line after the entry", Crlf(Header() + kRow + kFooter) + "abc\x1a\r\n", {}, 1, "Ctrl-Z"},
        {"Ctrl-Z in the footer", Crlf(Header() + kRow + kFooter).insert(Crlf(Header() + kRow).size() + 5, "\x1a"), {}, 1, "Ctrl-Z"},
        {"Ctrl-Z after the last line end", Crlf(Header() + kRow + kFooter) + "\x1a", {}, 1, "line end"},
        {"infinite figure", Crlf(Header() + "  640  480  8      inf   12.125   410.50    3.063    88.00    98.00    31.50     2.25\n" + kFooter), {}, 1, "finite"},
        {"figure not a number", Crlf(Header() + "  640  480  8   153.25      nan   410.50    3.063    88.00    98.00    31.50     2.25\n" + kFooter), {}, 1, "finite"},
    };
    std::string path = "/tmp/logtool_case_" + std::to_string(getpid()) + ".txt";
    for (const auto& c : cases) {
        WriteFileBytes(path, c.bytes);
        std::vector<std::string> args = {"check", path};
        args.insert(args.end(), c.options.begin(), c.options.end());
        ToolRun run = RunLogtool(args);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.name << "\n" << run.output;
    }
    unlink(path.c_str());
}

TEST(Logtool, LastPrintsTheStoredEntryAndUsageIsChecked)
{
    std::string path = "/tmp/logtool_last_" + std::to_string(getpid()) + ".txt";
    const std::string last = Crlf(Header() + kRow + kFooter);
    WriteFileBytes(path, Crlf(Header() + kRow) + last);
    ToolRun run = RunLogtool({"last", path});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output, last);
    unlink(path.c_str());
    EXPECT_EQ(RunLogtool({"last", path}).exitCode, 1);
    // A folder opens on Linux but is no log.
    for (const char* command : {"last", "check"}) {
        ToolRun folder = RunLogtool({command, "/tmp"});
        EXPECT_EQ(folder.exitCode, 1) << command;
        EXPECT_NE(folder.output.find("cannot be read"), std::string::npos) << command << folder.output;
    }
    EXPECT_EQ(RunLogtool({"check"}).exitCode, 2);
    EXPECT_EQ(RunLogtool({"check", path, "--rows", "x"}).exitCode, 2);
    EXPECT_EQ(RunLogtool({"other", path}).exitCode, 2);
}

}  // namespace
#endif
