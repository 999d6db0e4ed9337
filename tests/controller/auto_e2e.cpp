// Kelvara's unattended batch end to end: the real Kelvara, Tarnel, Marlop and
// vesa headless in a fresh folder, the log read back with the log's reader,
// the stored display setting read where the layer keeps it.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>
#include "kelvara_child.h"
#include "log_fixtures.h"
#include "resultlog.h"

namespace {

using fixtures::ReadBytes;
using fixtures::TempFolder;
using Env = std::vector<std::pair<std::string, std::string>>;

struct Ran {
    bool exited = false;
    std::string stderrText;
};

// Runs program with the tail as its one argument in folder, headless, the
// stored setting kept in folder/config, quickly clocked.
Ran RunIn(const std::string& program, const char* tail, const std::string& folder, const Env& env)
{
    support::ProgramRun run = support::RunHeadless({
        .program = program,
        .tail = tail,
        .folder = folder,
        .defaults = {{"W32_CLOCK_SCALE", "100"}},
        .env = env,
        .outputName = "kelvara_stderr.txt",
        // A limit only a hung batch reaches, not a measure of speed.
        .limitMs = 90000,
    });
    Ran ran;
    ran.exited = run.exited;
    ran.stderrText = run.output;
    return ran;
}

// The log as a text stream reads it.
std::string LogText(const std::string& folder)
{
    size_t length = 0;
    char* text = LoadLogText((folder + "/VideoLog.txt").c_str(), &length);
    std::string result = text ? std::string(text, length) : "";
    free(text);
    return result;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

// "WxHxB" of every result line in the text, in order.
std::vector<std::string> ResultSettings(const std::string& text)
{
    std::vector<std::string> settings;
    for (const std::string& line : Lines(text)) {
        int width, height, bits;
        char rest;
        if (line.size() == 85 && sscanf(line.c_str(), "%5d %4d %2d %c", &width, &height, &bits, &rest) == 4)
            settings.push_back(std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(bits));
    }
    return settings;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// What the report appends for this whatvesa.txt: each piece of at most 79
// characters of each line, after a space.
std::string ExpectedAdapterLines(const std::string& report)
{
    std::string expected;
    for (std::string line : Lines(report)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t at = 0;
        do {
            expected += ' ';
            expected.append(line, at, 79);
            expected += '\n';
            at += 79;
        } while (at < line.size());
        if (line.size() % 79 == 0 && !line.empty())
            expected += " \n";  // the line end left alone in a piece of its own
    }
    return expected;
}

std::string Stored(const std::string& folder)
{
    std::string text = ReadBytes(folder + "/config/display");
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

const char* const ThreeModes = "640x480x8@60,800x600x16@60,1024x768x32@60";

TEST(KelvaraAuto, BatchesTable)
{
    struct {
        const char* name;
        const char* tail;
        const char* modes;
        const char* display;
        Env env;
        std::vector<std::string> rows;  // result lines in the batch's order
        bool footer, escape, report;
        std::string stored;  // afterwards; "" for none
        int boxes;
    } cases[] = {
        {"the standard rows", "AUTO RUNSECS 1", ThreeModes, "1024x768x32@60", {},
         {"640x480x8", "800x600x16", "1024x768x32"}, true, false, true, "1024x768x32@60", 0},
        {"B16 and MAX", "Auto, B16, Max, RunSecs 1",
         "800x600x8@60,640x480x16@60,1280x1024x16@60,1024x768x32@60", "800x600x8@60", {},
         {"640x480x16", "1280x1024x16"}, true, false, true, "800x600x8@60", 0},
        {"NOVESA, one setting", "AUTO NOVESA RUNSECS 1", "640x480x8@60,1280x1024x32@60", "1280x1024x32@60", {},
         {"640x480x8"}, true, false, false, "1280x1024x32@60", 0},
        {"cells that fail their test are dropped silently", "AUTO RUNSECS 1",
         "640x480x8@60,800x600x8@60!fail,1024x768x8@60!restart,800x600x16@60", "800x600x16@60", {},
         {"640x480x8", "800x600x16"}, false, false, true, "800x600x16@60", 0},
        {"Escape held during the first run", "AUTO RUNSECS 1", ThreeModes, "1024x768x32@60",
         {{"W32_KEYS", "ESC:down#2"}}, {"640x480x8"}, false, true, false, "1024x768x32@60", 0},
        // No setting given: the display starts at the stored one, and it is stored again at the end.
        {"from the stored setting", "AUTO NOVESA RUNSECS 1", ThreeModes, "", {{"stored", "800x600x16@60"}},
         {"640x480x8", "800x600x16", "1024x768x32"}, true, false, false, "800x600x16@60", 0},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        Env env;
        for (const auto& [name, value] : test.env) {
            if (name == "stored") {
                mkdir(folder.File("config").c_str(), 0700);
                fixtures::WriteBytes(folder.File("config/display"), value + "\n");
            } else {
                env.push_back({name, value});
            }
        }
        env.push_back({"W32_MODES", test.modes});
        env.push_back({"W32_DISPLAY", test.display});
        Ran ran = RunIn(KELVARA_PATH, test.tail, folder.Path(), env);
        ASSERT_TRUE(ran.exited) << ran.stderrText;
        EXPECT_EQ(Count(ran.stderrText, "--- message box"), test.boxes) << ran.stderrText;

        std::string log = LogText(folder.Path());
        ASSERT_EQ(CountLogEntries(log.data(), log.size()), 1) << log;
        EXPECT_EQ(ResultSettings(log), test.rows) << log;
        EXPECT_EQ(Count(log, "  Run Time Each Test 1 seconds, end at "), test.footer ? 1 : 0) << log;
        EXPECT_EQ(Count(log, "\n ESCAPE Pressed\n"), test.escape ? 1 : 0) << log;
        // The reader sees every row, unless an escape line ended them at once.
        LogEntry entry;
        ReadLogEntry(log.data(), log.size(), 1, &entry);
        EXPECT_EQ(entry.rowCount, test.escape ? 0 : (int)test.rows.size());
        EXPECT_EQ(strcmp(entry.endTime, "  end time?") != 0, test.footer);

        bool reportFile = false;
        std::string report = ReadBytes(folder.File("whatvesa.txt"), &reportFile);
        EXPECT_EQ(reportFile, test.report);
        std::string tail = test.tail;
        for (char& c : tail)
            c = (char)toupper((unsigned char)c);
        std::string commands = "\n  Commands " + tail;
        size_t at = log.find(commands + "\n\n");
        if (test.report) {
            ASSERT_NE(at, std::string::npos) << log;
            EXPECT_EQ(log.substr(at + commands.size() + 2), ExpectedAdapterLines(report));
            EXPECT_FALSE(report.empty());
        } else {
            EXPECT_EQ(at, std::string::npos) << log;
        }
        EXPECT_EQ(Stored(folder.Path()), test.stored);

        // The log tool's own reading of the layout agrees.
        std::string logtool = std::string(KELVARA_PATH);
        logtool = logtool.substr(0, logtool.rfind('/') + 1) + "logtool";
        if (access(logtool.c_str(), X_OK) == 0) {
            std::string command = logtool + " check " + folder.File("VideoLog.txt") + " --rows " +
                                  std::to_string(test.rows.size()) + (test.footer ? " --footer" : " --no-footer") +
                                  (test.escape ? " --escape" : "") + " >" + folder.File("logtool.txt") + " 2>&1";
            EXPECT_EQ(system(command.c_str()), 0) << ReadBytes(folder.File("logtool.txt"));
        }
    }
}

TEST(KelvaraAuto, SettingsThatCannotBeStoredShowTheirBoxesEvenUnattended)
{
    TempFolder folder;
    // A file where the layer keeps the stored setting: no change can be stored.
    fixtures::WriteBytes(folder.File("config"), "");
    Ran ran = RunIn(KELVARA_PATH, "AUTO NOVESA RUNSECS 1", folder.Path(),
                    {{"W32_MODES", ThreeModes}, {"W32_DISPLAY", "1024x768x32@60"},
                     {"W32_MSGBOX_ANSWER", "OK,OK,OK"}});
    ASSERT_TRUE(ran.exited) << ran.stderrText;
    EXPECT_EQ(Count(ran.stderrText, "--- message box: Cannot Set Choice"), 3) << ran.stderrText;
    for (const char* setting : {"  640 x  480 x  8, frequency 60 Hz", "  800 x  600 x 16, frequency 60 Hz",
                                " 1024 x  768 x 32, frequency 60 Hz"})
        EXPECT_NE(ran.stderrText.find(setting), std::string::npos) << setting;
    // No runner started, so nothing was logged.
    bool logExists = true;
    ReadBytes(folder.File("VideoLog.txt"), &logExists);
    EXPECT_FALSE(logExists);
}

// Kelvara copied into the folder, so that its own folder (searched first for
// the programs it starts) holds what the test puts there.
std::string CopyKelvara(const TempFolder& folder)
{
    std::string copy = folder.File("Kelvara");
    fixtures::WriteBytes(copy, ReadBytes(KELVARA_PATH));
    chmod(copy.c_str(), 0755);
    return copy;
}

TEST(KelvaraAuto, TheStoredSettingDuringTheBatchAsARunnerSeesIt)
{
    TempFolder folder;
    std::string kelvara = CopyKelvara(folder);
    // A runner that records its words, the setting it was given and the stored one.
    fixtures::WriteBytes(folder.File("Tarnel"),
                         "#!/bin/sh\n"
                         "printf '%s|%s|%s\\n' \"$1\" \"$W32_DISPLAY\" \"$(cat \"$W32_CONFIG_DIR/display\")\""
                         " >> runs.txt\n");
    chmod(folder.File("Tarnel").c_str(), 0755);
    Ran ran = RunIn(kelvara, "AUTO NOVESA RUNSECS 1", folder.Path(),
                    {{"W32_MODES", ThreeModes}, {"W32_DISPLAY", "1024x768x32@60"}});
    ASSERT_TRUE(ran.exited) << ran.stderrText;
    std::vector<std::string> expected = {
        "SAVEHR, AUTO NOVESA RUNSECS 1|640x480x8@60|640x480x8@60",
        "SAVER, AUTO NOVESA RUNSECS 1|800x600x16@60|800x600x16@60",
        "SAVERE, AUTO NOVESA RUNSECS 1|1024x768x32@60|1024x768x32@60",
    };
    EXPECT_EQ(Lines(ReadBytes(folder.File("runs.txt"))), expected);
    EXPECT_EQ(Stored(folder.Path()), "1024x768x32@60");
}

TEST(KelvaraAuto, AMissingRunnerOrReportProgramLetsTheBatchGoOn)
{
    TempFolder folder;
    std::string kelvara = CopyKelvara(folder);  // nothing beside it
    Ran ran = RunIn(kelvara, "AUTO RUNSECS 1", folder.Path(),
                    {{"W32_MODES", ThreeModes}, {"W32_DISPLAY", "800x600x16@60"}});
    ASSERT_TRUE(ran.exited) << ran.stderrText;
    // Every cell was set and stored in turn, then the start-up setting again.
    EXPECT_EQ(Stored(folder.Path()), "800x600x16@60");
    // The report still ran: its commands line, then the box for the missing file.
    EXPECT_EQ(LogText(folder.Path()), "  Commands AUTO RUNSECS 1\n\n");
    EXPECT_EQ(Count(ran.stderrText, "--- message box: Error"), 1) << ran.stderrText;
    EXPECT_NE(ran.stderrText.find("Cannot open file whatvesa.txt"), std::string::npos) << ran.stderrText;
}

// The batch's boxes as the display's answers bring them about, each with its
// message and title, in order. No runner or Marlop beside Kelvara: the batch
// goes on as if they had run.
TEST(KelvaraBatch, BoxesFromTheDisplaysAnswers)
{
    struct {
        const char* name;
        const char* tail;
        const char* modes;
        const char* input;  // "" for none
        std::vector<std::string> boxes;  // "title|message"
    } cases[] = {
        {"try: the return to a setting that fails", "B8", "640x480x8@60,1024x768x32@60!fail", "menu 14; menu 9",
         {"Cannot Set Choice To Original (warning)| Back to normal"}},
        {"try: the return to a setting that needs a restart", "B8", "640x480x8@60,1024x768x32@60!restart",
         "menu 14; menu 9", {"Cannot Set Choice To Original (warning)| Back to normal"}},
        {"try: tests that fail", "", "640x480x8@60!restart,800x600x8@60!fail,1024x768x32@60", "menu 14; menu 9",
         {"Cannot Set Needs Re-Boot (warning)|  640 x  480 x  8, frequency 60 Hz",
          "Cannot Set Choice (warning)|  800 x  600 x  8, frequency 60 Hz"}},
        {"run by hand: tests that fail", "NOVESA", "640x480x8@60!restart,800x600x8@60!fail,1024x768x32@60",
         "menu 12; menu 9",
         {"Cannot Set Needs Re-Boot (warning)|  640 x  480 x  8, frequency 60 Hz",
          "Cannot Set Choice (warning)|  800 x  600 x  8, frequency 60 Hz"}},
        {"unattended: the start-up setting cannot be made again", "AUTO NOVESA", "640x480x8@60,1024x768x32@60!fail",
         "", {"Error|Cannot Restore Screen Resolution"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        std::string kelvara = CopyKelvara(folder);
        Env env = {{"W32_MODES", test.modes}, {"W32_DISPLAY", "1024x768x32@60"}, {"W32_MSGBOX_ANSWER", "OK,OK,OK"}};
        if (*test.input)
            env.push_back({"W32_INPUT", test.input});
        Ran ran = RunIn(kelvara, test.tail, folder.Path(), env);
        ASSERT_TRUE(ran.exited) << ran.stderrText;
        std::vector<std::string> boxes;
        std::vector<std::string> lines = Lines(ran.stderrText);
        const std::string head = "--- message box: ";
        for (size_t i = 0; i + 1 < lines.size(); ++i)
            if (lines[i].rfind(head, 0) == 0)
                boxes.push_back(lines[i].substr(head.size()) + "|" + lines[i + 1]);
        EXPECT_EQ(boxes, test.boxes) << ran.stderrText;
    }
}

TEST(KelvaraTry, MarlopAtEachSettingAndBackToTheStoredOne)
{
    struct {
        const char* name;
        bool copy;              // Kelvara alone in the folder, with what the case puts beside it
        const char* marlop;     // a recording stand-in, or none
        const char* clockScale; // "" leaves the clock as it is
        std::vector<std::string> tried;
    } cases[] = {
        // Marlop reads a key as it opens and then watches it: "A" goes down
        // at its third read. Kelvara itself never reads that key.
        {"the real Marlop ended by a key", false, nullptr, "", {}},
        {"a Marlop that records the setting it sees", true,
         "#!/bin/sh\nprintf '%s|%s|%s\\n' \"$#\" \"$W32_DISPLAY\" \"$(cat \"$W32_CONFIG_DIR/display\" 2>/dev/null)\""
         " >> tried.txt\n",
         "100", {"0|640x480x8@60|", "0|800x600x8@60|"}},
        {"no Marlop to start", true, nullptr, "100", {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        TempFolder folder;
        std::string kelvara = test.copy ? CopyKelvara(folder) : std::string(KELVARA_PATH);
        if (test.marlop) {
            fixtures::WriteBytes(folder.File("Marlop"), test.marlop);
            chmod(folder.File("Marlop").c_str(), 0755);
        }
        Ran ran = RunIn(kelvara, "B8", folder.Path(),
                        {{"W32_MODES", "640x480x8@60,800x600x8@60,1024x768x32@60"},
                         {"W32_DISPLAY", "1024x768x32@60"},
                         {"W32_CLOCK_SCALE", test.clockScale},
                         {"W32_KEYS", "65:down#3"},
                         {"W32_INPUT", "menu 14; menu 9"}});
        ASSERT_TRUE(ran.exited) << ran.stderrText;
        EXPECT_EQ(Count(ran.stderrText, "--- message box"), 0) << ran.stderrText;
        if (test.marlop) {
            EXPECT_EQ(Lines(ReadBytes(folder.File("tried.txt"))), test.tried);
        }
        // Trying stores nothing and logs nothing.
        EXPECT_EQ(Stored(folder.Path()), "");
        bool logExists = true;
        ReadBytes(folder.File("VideoLog.txt"), &logExists);
        EXPECT_FALSE(logExists);
    }
}

// An unattended batch never looks at Kelvara's queue, yet the last window
// tree is still Kelvara's own at its end: the main window at the start-up
// setting with the panel gone, after whatever the runners wrote.
TEST(KelvaraAuto, TheLastSnapshotIsKelvarasOwnAtItsEnd)
{
    for (const char* modes : {"1280x720x32@60", "640x480x8@60,1024x768x32@75"}) {
        KelvaraFolder folder;
        KelvaraRun run = folder.Run("AUTO NOVESA RUNSECS 1", {{"W32_MODES", modes}, {"W32_CLOCK_SCALE", "100"}});
        ASSERT_TRUE(run.exited) << modes << run.stderrText;
        ASSERT_FALSE(run.trees.empty()) << modes;
        const JsonValue& last = run.trees.back();
        EXPECT_TRUE(FindWindow(last, "text", "  Dorvane's Windows Function Timing Test")) << modes << run.treeNames.back();
        EXPECT_FALSE(FindWindow(last, "text", " Test Panel")) << modes;
        EXPECT_EQ(last["screen"]["width"].Int(), 1024) << modes;
        EXPECT_EQ(last["screen"]["bits"].Int(), 32) << modes;
    }
}

}  // namespace
