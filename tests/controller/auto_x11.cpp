// Kelvara's unattended batch once through the X11 presenter on a throwaway X
// server: every setting change goes through the X window, and the entry and
// the stored setting come out as headless. Skipped where Xvfb is missing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "display/xserver.h"
#include "log_fixtures.h"
#include "resultlog.h"

namespace {

TEST(KelvaraAutoX11, BatchThroughTheXServer)
{
    if (xtest::Find("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    fixtures::TempFolder folder;
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(1024, 768, 24)) << "Xvfb did not start";
    const xtest::Env env = {{"DISPLAY", x.Display()},
                            {"W32_PRESENTER", "x11"},
                            {"W32_CLOCK_SCALE", "100"},
                            {"W32_DISPLAY", "800x600x16@60"},
                            {"W32_MODES", "640x480x8@60,800x600x16@60,1024x768x32@60"},
                            {"W32_CONFIG_DIR", folder.File("config")}};
    pid_t kelvara = xtest::Spawn({"/usr/bin/env", "-C", folder.Path(), KELVARA_PATH, "AUTO NOVESA RUNSECS 1"}, env,
                                 folder.File("out.txt"), folder.File("err.txt"));
    ASSERT_GT(kelvara, 0);
    // A limit that only a hang reaches.
    ASSERT_EQ(xtest::Wait(kelvara, 120), 0) << fixtures::ReadBytes(folder.File("err.txt"));
    // Neither Kelvara nor a Tarnel it started fell back to headless.
    EXPECT_EQ(fixtures::ReadBytes(folder.File("err.txt")).find("running headless"), std::string::npos);

    size_t length = 0;
    char* text = LoadLogText(folder.File("VideoLog.txt").c_str(), &length);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(CountLogEntries(text, length), 1);
    LogEntry entry;
    ReadLogEntry(text, length, 1, &entry);
    free(text);
    ASSERT_EQ(entry.rowCount, 3);
    const int expected[3][3] = {{640, 480, 8}, {800, 600, 16}, {1024, 768, 32}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entry.rows[i].width, expected[i][0]);
        EXPECT_EQ(entry.rows[i].height, expected[i][1]);
        EXPECT_EQ(entry.rows[i].bits, expected[i][2]);
    }
    EXPECT_STRNE(entry.endTime, "  end time?");
    EXPECT_EQ(fixtures::ReadBytes(folder.File("config/display")), "800x600x16@60\n");
}

}  // namespace
