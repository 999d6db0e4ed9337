// The layer's seams refuse a value they would only half understand: the
// program says why and ends with status 2 before it runs, writing nothing.
#include <gtest/gtest.h>

#include <string>

#include "tarnel_child.h"

namespace {

TEST(Seams, BadValuesAreRefusedAtStart)
{
    struct {
        const char* name;
        const char* value;
        const char* says;
    } cases[] = {
        {"W32_PRESENTER", "vnc", "W32_PRESENTER=vnc refused"},
        {"W32_PRESENTER", "Headless", "W32_PRESENTER=Headless refused"},
        {"W32_KEYS", "ESC:down@0.5,garbage", "W32_KEYS=ESC:down@0.5,garbage refused"},
        {"W32_KEYS", "ESC:sideways#1", "W32_KEYS=ESC:sideways#1 refused"},
        {"W32_MSGBOX_ANSWER", "OK,MAYBE", "W32_MSGBOX_ANSWER=OK,MAYBE refused"},
        {"W32_INPUT", "klick 5", "W32_INPUT"},
        {"W32_DISPLAY", "320x200x32", "W32_DISPLAY=320x200x32 refused"},
        {"W32_CLOCK_SCALE", "1e11", "W32_CLOCK_SCALE"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        TarnelFolder folder;
        TarnelRun run = folder.Run("RUN RUNSECS 1", {{c.name, c.value}});
        EXPECT_TRUE(run.exited);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.stderrText.find(c.says), std::string::npos) << run.stderrText;
        EXPECT_FALSE(run.logExists);
    }
}

TEST(Seams, GoodValuesRunAsBefore)
{
    // Answers in any case, with blanks and empty places, are understood.
    TarnelFolder folder;
    TarnelRun run = folder.Run("RUN RUNSECS 1", {{"W32_PRESENTER", "headless"},
                                                 {"W32_KEYS", "27:up#1"},
                                                 {"W32_MSGBOX_ANSWER", " ok ,, default"}});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(run.logExists);
}

TEST(Seams, AnUnwritableSnapshotFolderIsNamedOnceAndTheRunGoesOn)
{
    TarnelFolder folder;
    ASSERT_TRUE(WriteFileBytes(folder.Path() + "/plain", "not a folder"));
    const std::string shots = folder.Path() + "/plain/shots";
    TarnelRun run = folder.Run("RUN RUNSECS 1", {{"W32_SNAPSHOT_DIR", shots}});
    EXPECT_TRUE(run.exited);
    EXPECT_EQ(run.exitCode, 0) << run.stderrText;
    EXPECT_TRUE(run.logExists);
    const std::string said = "w32: cannot write snapshots in " + shots + "\n";
    const size_t at = run.stderrText.find(said);
    EXPECT_NE(at, std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("cannot write", at + said.size()), std::string::npos) << "once: " << run.stderrText;
}

}  // namespace
