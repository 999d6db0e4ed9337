// Try Monitor Settings on a real X server (Xvfb): Kelvara is blocked while
// the program it tries the setting with runs, so no snapshot shows its
// caption then; the X window's title, read from outside, does. A stand-in
// for that program, found beside a copy of Kelvara, holds each setting of
// the batch open until the test lets it end. Skipped where Xvfb or xdotool
// are missing.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>
#include "display/xserver.h"
#include "kelvara_child.h"

namespace {

const char* const MainCaption = "  Dorvane's Windows Function Timing Test";
const char* const TryCaption = " Try different screen settings - Window size 640 x 480";

bool Exists(const std::string& path)
{
    return access(path.c_str(), F_OK) == 0;
}

// Polls, up to a limit only a hang reaches, until the test passes.
bool Await(const std::function<bool()>& test)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < until) {
        if (test())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return test();
}

bool WriteFile(const std::string& path, const std::string& text, mode_t mode)
{
    FILE* file = fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written && chmod(path.c_str(), mode) == 0;
}

TEST(KelvaraX11, TryCaptionIsTheXTitleWhileTheTryProgramRuns)
{
    const std::string xdotool = xtest::Find("xdotool");
    if (xtest::Find("Xvfb").empty() || xdotool.empty())
        GTEST_SKIP() << "needs Xvfb and xdotool";
    KelvaraFolder folder;
    const std::string dir = folder.Path();
    // The search for "Marlop.exe" looks in Kelvara's own folder first, where
    // the build keeps the real one: Kelvara runs from a copy beside the
    // stand-in, which numbers its runs, says when each starts and ends it
    // when told to (or after half a minute).
    const std::string kelvara = dir + "/Kelvara";
    ASSERT_TRUE(WriteFile(kelvara, watch::ReadText(KELVARA_PATH), 0700));
    ASSERT_TRUE(WriteFile(dir + "/Marlop",
                          "#!/bin/sh\n"
                          "n=$(( $(cat runs 2>/dev/null || echo 0) + 1 ))\n"
                          "echo $n > runs\n"
                          ": > started$n\n"
                          "i=0\n"
                          "while [ ! -e release$n ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i + 1)); done\n",
                          0700));
    const std::string shots = dir + "/xshots";
    mkdir(shots.c_str(), 0700);

    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(1024, 768, 24)) << "Xvfb did not start";
    const xtest::Env env = {{"DISPLAY", x.Display()},
                            {"W32_PRESENTER", "x11"},
                            {"W32_DISPLAY", "1024x768x32@75"},
                            {"W32_MODES", "640x480x8@60,800x600x16@60,1024x768x32@75"},
                            {"W32_SNAPSHOT_DIR", shots},
                            {"W32_CONFIG_DIR", dir + "/config"}};
    const pid_t child = xtest::Spawn({"/usr/bin/env", "-C", dir, kelvara}, env, dir + "/x.out", dir + "/x.err");
    ASSERT_GT(child, 0);
    auto tool = [&](std::vector<std::string> words, std::string* out = nullptr) {
        words.insert(words.begin(), xdotool);
        return xtest::Run(words, {{"DISPLAY", x.Display()}}, out, dir);
    };
    std::string id;
    ASSERT_EQ(tool({"search", "--sync", "--name", "Function Timing Test"}, &id), 0);
    id = id.substr(0, id.find('\n'));
    auto title = [&] {
        std::string name;
        tool({"getwindowname", id}, &name);
        if (!name.empty() && name.back() == '\n')
            name.pop_back();
        return name;
    };
    // 800 x 600 at 16 bits (box 506) is chosen at the start; wait for the
    // panel so that the keys reach the program's own loop.
    JsonValue tree;
    ASSERT_TRUE(watch::AwaitTree(shots, [](const JsonValue& t) {
        const JsonValue* panel = FindWindow(t, "text", " Test Panel");
        const JsonValue* box = panel ? FindControl(*panel, 506) : nullptr;
        return box && (*box)["checked"].Int() == 1;
    }, &tree)) << watch::ReadText(dir + "/x.err");
    std::string now;
    EXPECT_TRUE(Await([&] { return (now = title()) == MainCaption; })) << "title: \"" << now << "\"";

    // Options, then Try Monitor Settings by its access key (the popup opens
    // on the program's own time: pacing only, nothing here is timed).
    ASSERT_EQ(tool({"key", "alt+o"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(tool({"key", "t"}), 0);
    // Each chosen setting (640 x 480 x 8, 800 x 600 x 16 and 1024 x 768 x 32
    // are chosen at the start) is tried in turn; until the batch ends, and
    // through the pauses between the tries, the caption is the try one.
    ASSERT_TRUE(Await([&] { return (now = title()) == TryCaption; })) << "title: \"" << now << "\"";
    int runs = 0;
    for (;;) {
        const std::string started = dir + "/started" + std::to_string(runs + 1);
        ASSERT_TRUE(Await([&] { return Exists(started) || (now = title()) != TryCaption; }))
            << "after " << runs << " tries: " << watch::ReadText(dir + "/x.err");
        if (!Exists(started))
            break;
        ++runs;
        EXPECT_TRUE(Await([&] { return (now = title()) == TryCaption; }))
            << "try " << runs << ", title: \"" << now << "\"";
        ASSERT_TRUE(WriteFile(dir + "/release" + std::to_string(runs), "", 0600));
    }
    EXPECT_EQ(runs, 3) << watch::ReadText(dir + "/x.err");
    // After the batch: the main caption again.
    EXPECT_TRUE(Await([&] { return (now = title()) == MainCaption; })) << "title: \"" << now << "\"";
    // The panel is back under the main caption.
    EXPECT_TRUE(watch::AwaitTree(shots, [](const JsonValue& t) {
        const JsonValue* main = FindWindow(t, "class", "KelvaraSet");
        return main && (*main)["text"].text == MainCaption && FindWindow(t, "text", " Test Panel");
    }, &tree));

    // Options, Exit.
    ASSERT_EQ(tool({"key", "alt+o"}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(tool({"key", "e"}), 0);
    EXPECT_EQ(xtest::Wait(child, 30), 0) << "Exit ends the program: " << watch::ReadText(dir + "/x.err");
}

}  // namespace
