// A panel or a help box that waits for the user draws nothing more: the
// snapshots stop once each screen has painted, and a screen is one picture,
// not one per control that took its WM_PAINT.
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "kelvara_child.h"

namespace {

TEST(KelvaraIdle, AWaitingScreenIsOneSnapshotHoweverLongItWaits)
{
    // The script ends with the screen still up: then no input can come and
    // the program ends by itself.
    struct {
        const char* what;
        const char* before;  // steps before the wait
        const char* caption;  // the window that waits
    } cases[] = {
        {"the panel", "", " Test Panel"},
        {"the About box", "menu 1; ", " About The Program"},
        {"the batch help box", "menu 4; ", " Batch Run Time Parameters"},
    };
    for (const auto& c : cases) {
        std::vector<size_t> counts;
        for (const char* wait : {"wait 1", "wait 1000"}) {
            KelvaraFolder folder;
            KelvaraRun run = folder.Run(nullptr, {{"W32_MODES", "640x480x8@60,800x600x16@60,1024x768x32@75"},
                                                  {"W32_INPUT", std::string(c.before) + wait}});
            ASSERT_TRUE(run.exited) << c.what << run.stderrText;
            EXPECT_EQ(run.stderrText.find("W32_INPUT step"), std::string::npos) << c.what << run.stderrText;
            ASSERT_FALSE(run.trees.empty()) << c.what;
            // The waiting screen, painted whole, is in one snapshot only.
            std::vector<size_t> with;
            for (size_t i = 0; i < run.trees.size(); ++i)
                if (FindWindow(run.trees[i], "text", c.caption))
                    with.push_back(i);
            ASSERT_EQ(with.size(), 1u) << c.what << ", " << wait << ": " << run.trees.size() << " snapshots";
            const JsonValue* shown = FindWindow(run.trees[with[0]], "text", c.caption);
            EXPECT_FALSE((*shown)["children"].items.empty()) << c.what;
            counts.push_back(run.trees.size());
        }
        EXPECT_EQ(counts[0], counts[1]) << c.what << ": a longer wait wrote more snapshots";
    }
}

}  // namespace
