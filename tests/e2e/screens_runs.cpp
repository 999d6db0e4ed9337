// Whole runs on the real clock at the shortest length the runner allows:
// every test gives a figure, and every read-back stays black.
#include <gtest/gtest.h>
#include "resultlog.h"
#include "tarnel_child.h"

#include <thread>

namespace {

TEST(Screens, RealClockRunsGiveEightFigures)
{
    const char* const displays[] = {"640x480x8", "1024x768x16", "1024x768x32"};
    TarnelFolder folders[3];
    TarnelRun runs[3];
    // Side by side: each is about ten seconds of drawing.
    std::thread threads[3];
    for (int i = 0; i < 3; ++i)
        threads[i] = std::thread([&, i] {
            runs[i] = folders[i].Run("RUN RUNSECS 1", {{"W32_DISPLAY", displays[i]}, {"W32_CLOCK_SCALE", ""}});
        });
    for (std::thread& t : threads)
        t.join();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(displays[i]);
        ASSERT_TRUE(runs[i].exited) << runs[i].stderrText;
        ASSERT_TRUE(runs[i].logExists);
        size_t length = 0;
        char* text = LoadLogText(folders[i].LogPath().c_str(), &length);
        ASSERT_NE(text, nullptr);
        LogEntry entry;
        ReadLogEntry(text, length, CountLogEntries(text, length), &entry);
        const std::string all(text, length);
        free(text);
        ASSERT_EQ(entry.rowCount, 1) << all;
        int width = 0, height = 0, bits = 0;
        sscanf(displays[i], "%dx%dx%d", &width, &height, &bits);
        EXPECT_EQ(entry.rows[0].width, width);
        EXPECT_EQ(entry.rows[0].height, height);
        EXPECT_EQ(entry.rows[0].bits, bits);
        for (int k = 0; k < 8; ++k)
            EXPECT_GT(entry.rows[0].figures[k], 0.0) << "test " << k + 1 << "\n" << all;
        EXPECT_EQ(all.find("ERROR"), std::string::npos) << all;
        EXPECT_EQ(all.find("ESCAPE"), std::string::npos) << all;
    }
}

}  // namespace
