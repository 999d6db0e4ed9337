// The main window's menu commands that need no batch and no log: nothing
// selected, the caption while settings are tried, the help boxes that only
// "OK" closes, the ways the program ends, and Escape used before a batch.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kelvara_child.h"

namespace {

const char* const TestModes = "640x480x8@60,800x600x16@60,1024x768x32@60,1024x768x32@75";
const char* const MainCaption = "  Dorvane's Windows Function Timing Test";
const char* const TryCaption = " Try different screen settings - Window size 640 x 480";

KelvaraRun RunKelvara(KelvaraFolder& folder, const char* tail, const std::string& input)
{
    return folder.Run(tail, {{"W32_MODES", TestModes}, {"W32_DISPLAY", "1024x768x32@75"},
                             {"W32_INPUT", input}});
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

std::string MainText(const JsonValue& tree)
{
    const JsonValue* main = FindWindow(tree, "class", "KelvaraSet");
    return main ? (*main)["text"].text : "(no main window)";
}

// Index of the first tree at or after `from` that holds a window with this
// text, or -1.
int TreeWith(const KelvaraRun& run, const std::string& text, int from = 0)
{
    for (int i = from; i < (int)run.trees.size(); ++i)
        if (FindWindow(run.trees[i], "text", text))
            return i;
    return -1;
}

TEST(KelvaraMenu, NothingSelected)
{
    // Run Tests and Try Monitor Settings from the menu and from the panel's
    // buttons, with nothing selected by the words or by the "C" buttons.
    struct {
        const char* what;
        const char* tail;
        const char* input;
        int boxes;
    } cases[] = {
        {"Run Tests, B24 on a display without 24 bits", "B24", "menu 12; key ENTER", 1},
        {"Try Monitor Settings, the same", "B24", "menu 14; key ENTER", 1},
        {"the panel's RunTests after C on every column", nullptr,
         "click 601; click 602; click 603; click 604; click 936; key ENTER", 1},
        {"the panel's Try after unchecking each cell", nullptr,
         "click 501; click 506; click 512; click 935; key ENTER; click 936; key ENTER", 2},
    };
    for (const auto& c : cases) {
        KelvaraFolder folder;
        KelvaraRun run = RunKelvara(folder, c.tail, c.input);
        ASSERT_TRUE(run.exited) << c.what << run.stderrText;
        EXPECT_EQ(Count(run.stderrText, "--- message box: Error"), c.boxes) << c.what << run.stderrText;
        EXPECT_EQ(Count(run.stderrText, "No setting selected"), c.boxes) << c.what;
        EXPECT_EQ(run.stderrText.find("W32_INPUT step"), std::string::npos) << c.what << run.stderrText;
        ASSERT_FALSE(run.trees.empty());
        // Nothing ran: no log, and the panel is back under the main caption.
        EXPECT_FALSE(run.logExists) << c.what;
        EXPECT_NE(FindWindow(run.trees.back(), "text", " Test Panel"), nullptr) << c.what;
        EXPECT_EQ(MainText(run.trees.back()), MainCaption) << c.what;
    }
}

TEST(KelvaraMenu, TryCaptionWhileTheBoxIsUp)
{
    KelvaraFolder folder;
    KelvaraRun run = RunKelvara(folder, "B24", "menu 14; wait 50; key ENTER");
    ASSERT_TRUE(run.exited) << run.stderrText;
    int box = TreeWith(run, "No setting selected");
    ASSERT_GE(box, 0) << run.stderrText;
    EXPECT_EQ(MainText(run.trees[box]), TryCaption);
    EXPECT_EQ(run.trees[box]["caption"].text, "Error");  // the box is the active window
    // Before the command and after it: the main caption.
    EXPECT_EQ(MainText(run.trees.front()), MainCaption);
    EXPECT_EQ(MainText(run.trees.back()), MainCaption);
    EXPECT_EQ(FindWindow(run.trees.back(), "text", "No setting selected"), nullptr);
}

TEST(KelvaraMenu, HelpBoxesCloseOnlyThroughOk)
{
    // Escape and the close box leave each box open: were one to close, the
    // next "close" would hit the main window and the program would end
    // before the next box.
    struct {
        const char* caption;
        const char* text;  // one of its lines
        int command;
    } boxes[] = {
        {" About The Program", "Version 3.2", 1},
        {" Test Description", "Millions of Pixels Per Second. This is followed by two full screen tests", 3},
        {" Batch Run Time Parameters", "Example command            Kelvara Auto, B16, B32, RunSecs 10", 4},
    };
    std::string input;
    for (const auto& b : boxes)
        input += "menu " + std::to_string(b.command) + "; wait 30; key ESC; wait 30; close; wait 30; " +
                 (b.command == 3 ? "key ENTER; " : "click 1; ");
    KelvaraFolder folder;
    KelvaraRun run = RunKelvara(folder, nullptr, input);
    ASSERT_TRUE(run.exited) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("W32_INPUT step"), std::string::npos) << run.stderrText;
    int at = 0;
    for (const auto& b : boxes) {
        int shown = TreeWith(run, b.caption, at);
        ASSERT_GE(shown, 0) << b.caption << run.stderrText;
        const JsonValue* box = FindWindow(run.trees[shown], "text", b.caption);
        EXPECT_NE(FindInside(*box, "text", b.text), nullptr) << b.caption;
        const JsonValue* ok = FindControl(*box, 1);
        ASSERT_NE(ok, nullptr) << b.caption;
        EXPECT_EQ((*ok)["text"].text, "OK");
        // While a help box is up, the panel is gone; it comes back after.
        EXPECT_EQ(FindWindow(run.trees[shown], "text", " Test Panel"), nullptr) << b.caption;
        at = shown + 1;
    }
    const JsonValue& last = run.trees.back();
    for (const auto& b : boxes)
        EXPECT_EQ(FindWindow(last, "text", b.caption), nullptr) << b.caption;
    EXPECT_NE(FindWindow(last, "text", " Test Panel"), nullptr);
}

TEST(KelvaraMenu, AboutBoxShowsTheIcon)
{
    KelvaraFolder folder;
    KelvaraRun run = RunKelvara(folder, nullptr, "menu 1; wait 30; click 1");
    ASSERT_TRUE(run.exited) << run.stderrText;
    int shown = TreeWith(run, " About The Program");
    ASSERT_GE(shown, 0) << run.stderrText;
    const JsonValue* box = FindWindow(run.trees[shown], "text", " About The Program");
    bool icon = false;
    for (const JsonValue& child : (*box)["children"].items)
        if ((child["style"].Int() & 0x1F) == 3 /* SS_ICON */ && child["visible"].boolean)
            icon = true;
    EXPECT_TRUE(icon);
    for (const char* line : {"Kelvara Graphics Test", "Version 3.2"})
        EXPECT_NE(FindInside(*box, "text", line), nullptr) << line;
}

TEST(KelvaraMenu, WaysToEnd)
{
    // Exit from the menu and from the panel, and AUTO with nothing that can
    // be set: each ends the program by itself, with no log (no test ran, so
    // no adapter report either).
    struct {
        const char* what;
        const char* tail;
        const char* input;
    } cases[] = {
        {"menu Exit", nullptr, "menu 9"},
        {"panel Exit", nullptr, "click 934"},
        {"AUTO with nothing settable", "AUTO, B24, NOVESA", ""},
    };
    for (const auto& c : cases) {
        KelvaraFolder folder;
        // A click after the end is never played, so 506 (800 x 600 at 16
        // bits, selected at start) stays checked in every tree.
        std::string input = std::string(c.input) + (*c.input ? "; " : "") + "wait 30; click 506";
        KelvaraRun run = RunKelvara(folder, c.tail, input);
        ASSERT_TRUE(run.exited) << c.what << run.stderrText;
        EXPECT_EQ(run.exitCode, 0) << c.what;
        EXPECT_FALSE(run.logExists) << c.what;
        if (c.tail)
            continue;  // AUTO never waits for input, so no snapshot is taken
        ASSERT_FALSE(run.trees.empty()) << c.what;
        for (const JsonValue& tree : run.trees) {
            const JsonValue* panel = FindWindow(tree, "text", " Test Panel");
            const JsonValue* box = panel ? FindControl(*panel, 506) : nullptr;
            if (box) {
                EXPECT_EQ((*box)["checked"].Int(), 1) << c.what;
            }
        }
    }
}

TEST(KelvaraMenu, ExitAfterRunTestsAppendsTheReport)
{
    // One settable cell, one short run of the real Tarnel, then Exit: the
    // report follows the entry (a whatvesa.txt is there in case no vesa
    // program answers). Exit without a Run Tests batch is in WaysToEnd.
    struct {
        const char* what;
        const char* after;
        bool report;
    } cases[] = {
        {"Exit from the menu", "menu 9", true},
        {"Exit from the panel", "click 934", true},
    };
    for (const auto& c : cases) {
        KelvaraFolder folder;
        FILE* adapter = fopen((folder.Path() + "/whatvesa.txt").c_str(), "w");
        ASSERT_NE(adapter, nullptr);
        fputs("Adapter line one\n", adapter);
        fclose(adapter);
        std::string input = std::string("menu 12; wait 30; ") + c.after;
        KelvaraRun run = folder.Run("b8 runsecs 1", {{"W32_MODES", "640x480x8@60,1024x768x32@75"},
                                                     {"W32_DISPLAY", "1024x768x32@75"},
                                                     {"W32_CLOCK_SCALE", "100"},
                                                     {"W32_INPUT", input}});
        ASSERT_TRUE(run.exited) << c.what << run.stderrText;
        ASSERT_TRUE(run.logExists) << c.what << run.stderrText;
        std::string log = run.logBytes;
        EXPECT_NE(log.find("  640  480  8 "), std::string::npos) << c.what << log;
        size_t commands = log.find("  Commands B8 RUNSECS 1\r\n\r\n");
        EXPECT_EQ(commands != std::string::npos, c.report) << c.what << log;
    }
}

TEST(KelvaraMenu, EscapeUsedBeforeRunTestsLeavesTheBatchWhole)
{
    // Escape that closed a menu, or fell on the panel, before Run Tests is
    // no reason to stop the batch after its first setting.
    const char* const before[] = {"key ESC", "key F10; key ESC", "key ALT; key DOWN; key ESC; key ESC"};
    for (const char* keys : before) {
        KelvaraFolder folder;
        KelvaraRun run = folder.Run("b8 b32 runsecs 1",
                                    {{"W32_MODES", "640x480x8@60,1024x768x32@60"},
                                     {"W32_DISPLAY", "1024x768x32@60"},
                                     {"W32_CLOCK_SCALE", "100"},
                                     {"W32_INPUT", std::string(keys) + "; wait 30; menu 12; wait 30; menu 9"}});
        ASSERT_TRUE(run.exited) << keys << run.stderrText;
        EXPECT_NE(run.logBytes.find("  640  480  8 "), std::string::npos) << keys << run.logBytes;
        EXPECT_NE(run.logBytes.find(" 1024  768 32 "), std::string::npos) << keys << run.logBytes;
        EXPECT_EQ(Count(run.logBytes, "ESCAPE Pressed"), 0) << keys << run.logBytes;
    }
}

}  // namespace
