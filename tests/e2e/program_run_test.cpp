// The helper the end-to-end tests start programs with: what a run reports
// for each way a child can end, what it is given, and what the file
// helpers read. A fault here would pass a hung or crashed program as fine.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <vector>
#include "support/program_run.h"

namespace {

TEST(ProgramRun, EachWayAChildEnds)
{
    struct {
        const char* name;
        const char* script;
        int limitMs;
        bool ended, exited;
        int exitCode, signal;
    } cases[] = {
        {"exits with a status", "exit 3", 0, true, true, 3, 0},
        {"exits within its limit", "exit 0", 20000, true, true, 0, 0},
        {"ended by a signal", "kill -TERM $$", 20000, true, false, -1, SIGTERM},
        {"killed at the limit", "exec sleep 30", 200, false, false, -1, SIGKILL},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        support::ProgramStart start;
        start.program = "/bin/sh";
        start.args = {"-c", test.script};
        start.limitMs = test.limitMs;
        support::ProgramRun run = support::RunProgram(start);
        EXPECT_EQ(run.ended, test.ended);
        EXPECT_EQ(run.exited, test.exited);
        EXPECT_EQ(run.exitCode, test.exitCode);
        EXPECT_EQ(run.signal, test.signal);
    }
}

TEST(ProgramRun, GetsItsFolderArgumentsEnvironmentAndOutputs)
{
    support::TempFolder folder("program_run");
    // Kept for the runs after this one, which a sanitized build needs.
    const char* saved = getenv("LSAN_OPTIONS");
    std::string kept = saved ? saved : "";
    setenv("LSAN_OPTIONS", "from_parent=1", 1);
    support::ProgramStart start;
    start.program = "/bin/sh";
    start.args = {"-c", "printf '%s|%s|%s|%s|' \"$1\" \"$ONE\" \"${EMPTY-unset}\" \"$LSAN_OPTIONS\"; "
                       "read line && echo read; pwd >&2",
                 "sh", "two words"};
    start.environment = support::ChildEnvironment({{"ONE", "base"}, {"EMPTY", "x"}, {"PATH", "/usr/bin:/bin"}},
                                                 {{"ONE", "added"}, {"EMPTY", ""}});
    start.folder = folder.Path();
    start.outputPath = folder.File("out.txt");
    start.errorPath = folder.File("err.txt");
    support::ProgramRun run = support::RunProgram(start);
    if (saved)
        setenv("LSAN_OPTIONS", kept.c_str(), 1);
    else
        unsetenv("LSAN_OPTIONS");
    EXPECT_TRUE(run.exited);
    // The tail stays one argument; an empty value drops the variable; the
    // sanitizer settings pass on; stdin is empty.
    EXPECT_EQ(run.output, "two words|added|unset|from_parent=1|");
    EXPECT_EQ(run.errors, folder.Path() + "\n");

    // Output and errors to one file, and a program that cannot start.
    start.args = {"-c", "echo out; echo err >&2"};
    start.errorPath.clear();
    EXPECT_EQ(support::RunProgram(start).output, "out\nerr\n");
    start.program = folder.File("missing");
    EXPECT_EQ(support::RunProgram(start).exitCode, 127);
}

TEST(ProgramRun, FilesReadWhole)
{
    support::TempFolder folder("program_run");
    std::string bytes(200000, 'x');
    bytes[100] = '\0';
    bytes += "\r\n\x1a";
    ASSERT_TRUE(support::WriteFileBytes(folder.File("file"), bytes));
    mkdir(folder.File("folder").c_str(), 0700);
    struct {
        std::string path;
        std::string bytes;
        bool exists;
    } cases[] = {
        {folder.File("file"), bytes, true},
        {folder.File("missing"), "", false},
        // Not regular: read as empty rather than forever or blocking.
        {"/dev/zero", "", true},
        {folder.File("folder"), "", true},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.path);
        bool exists = !test.exists;
        EXPECT_EQ(support::ReadFileBytes(test.path, &exists), test.bytes);
        EXPECT_EQ(exists, test.exists);
    }
    EXPECT_FALSE(support::WriteFileBytes(folder.File("missing/file"), "x"));
}

TEST(ProgramRun, TheFolderGoesWithWhatItHolds)
{
    std::string path;
    {
        support::TempFolder folder("program_run");
        path = folder.Path();
        mkdir(folder.File("inner").c_str(), 0700);
        ASSERT_TRUE(support::WriteFileBytes(folder.File("inner/file"), "x"));
        // A link out of the folder is removed, not followed.
        ASSERT_EQ(symlink("/tmp", folder.File("link").c_str()), 0);
    }
    struct stat info;
    EXPECT_NE(stat(path.c_str(), &info), 0);
    EXPECT_EQ(stat("/tmp", &info), 0);
}

}  // namespace
