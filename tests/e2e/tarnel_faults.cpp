// Tarnel when the world misbehaves: killed in the middle of a run, a full
// disk, a file size limit. What the log held before is never changed, a
// later run appends cleanly, and a write that fails is reported.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "display/xserver.h"
#include "tarnel_child.h"

namespace {

const std::string kEarlier = "earlier entry, kept as it is\r\n";

bool LogHasHeader(const std::string& path, size_t earlier)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && size_t(info.st_size) > earlier + 200;
}

// Starts Tarnel in the folder at the real clock, waits until its header is
// on disk, then sends the signal. Returns whether it ended by that signal.
bool KillInTheMiddle(TarnelFolder& folder, int signal_number)
{
    std::string program = TARNEL_PATH, tail = "RUN RUNSECS 1", config = folder.Path() + "/config";
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_RDWR);
        if (quiet < 0 || chdir(folder.Path().c_str()) != 0)
            _exit(127);
        dup2(quiet, 0);
        dup2(quiet, 1);
        dup2(quiet, 2);
        setenv("W32_PRESENTER", "headless", 1);
        setenv("W32_DISPLAY", "640x480x8@60", 1);
        setenv("W32_CONFIG_DIR", config.c_str(), 1);
        unsetenv("W32_CLOCK_SCALE");
        unsetenv("DISPLAY");
        execl(program.c_str(), program.c_str(), tail.c_str(), (char*)nullptr);
        _exit(127);
    }
    for (int waited = 0; waited < 10000 && !LogHasHeader(folder.LogPath(), kEarlier.size()); waited += 2) {
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
    // Into the timed tests, past the header's write.
    struct timespec pause = {0, 300000000};
    nanosleep(&pause, nullptr);
    kill(child, signal_number);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == signal_number;
}

TEST(TarnelFaults, KilledInTheMiddleLeavesTheEarlierBytesAndTheNextRunAppends)
{
    for (int signal_number : {SIGKILL, SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal_number));
        TarnelFolder folder;
        WriteFileBytes(folder.LogPath(), kEarlier);
        ASSERT_TRUE(KillInTheMiddle(folder, signal_number));
        std::string after = ReadFileBytes(folder.LogPath());
        ASSERT_GE(after.size(), kEarlier.size());
        EXPECT_EQ(after.substr(0, kEarlier.size()), kEarlier);
        // The killed run's header stands as written; the next run adds a
        // whole entry after it.
        TarnelRun next = folder.Run("RUN RUNSECS 1");
        EXPECT_TRUE(next.exited) << next.stderrText;
        ASSERT_GT(next.logBytes.size(), after.size());
        EXPECT_EQ(next.logBytes.substr(0, after.size()), after);
        EXPECT_NE(next.logBytes.find("Run Time Each Test 1 seconds", after.size()), std::string::npos);
    }
}

TEST(TarnelFaults, FullDiskIsReported)
{
    TarnelFolder folder;
    ASSERT_EQ(symlink("/dev/full", folder.LogPath().c_str()), 0);
    TarnelRun run = folder.Run("RUN RUNSECS 1");
    EXPECT_TRUE(run.exited);
    EXPECT_NE(run.stderrText.find("Cannot write results file"), std::string::npos) << run.stderrText;
}

TEST(TarnelFaults, SizeLimitIsReportedAndTheEarlierBytesStay)
{
    // The limit falls inside the run's entry: the header (about 420 bytes)
    // fits, the result line and footer do not. Without SIGXFSZ ignored the
    // program would be killed in the middle of a line.
    TarnelFolder folder;
    std::string earlier;
    while (earlier.size() < 4000)
        earlier += kEarlier;
    WriteFileBytes(folder.LogPath(), earlier);
    pid_t child = fork();
    if (child == 0) {
        struct rlimit limit = {earlier.size() + 500, earlier.size() + 500};
        setrlimit(RLIMIT_FSIZE, &limit);
        TarnelRun run = folder.Run("RUN RUNSECS 1");
        bool reported = run.stderrText.find("Cannot write results file") != std::string::npos;
        _exit(run.exited && reported ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the limit was not reported";
    std::string after = ReadFileBytes(folder.LogPath());
    EXPECT_EQ(after.substr(0, earlier.size()), earlier);
    EXPECT_LE(after.size(), earlier.size() + 500);
}

TEST(TarnelFaults, XServerLostInTheMiddleTheRunGoesOnHeadless)
{
    if (xtest::Find("Xvfb").empty())
        GTEST_SKIP() << "needs Xvfb";
    TarnelFolder folder;
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(800, 600, 24));
    // The child starts in the test's folder, where it writes its log.
    char here[4096];
    ASSERT_TRUE(getcwd(here, sizeof here));
    ASSERT_EQ(chdir(folder.Path().c_str()), 0);
    const pid_t tarnel = xtest::Spawn({TARNEL_PATH, "RUN RUNSECS 1"},
                                      {{"DISPLAY", x.Display()}, {"W32_PRESENTER", "x11"},
                                       {"W32_DISPLAY", "640x480x16@60"}, {"W32_CONFIG_DIR", folder.Path() + "/config"}},
                                      {}, folder.Path() + "/tarnel.err");
    ASSERT_EQ(chdir(here), 0);
    ASSERT_GT(tarnel, 0);
    for (int waited = 0; waited < 10000 && !LogHasHeader(folder.LogPath(), 0); waited += 2) {
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
    struct timespec pause = {0, 500000000};
    nanosleep(&pause, nullptr);
    x.Stop();
    EXPECT_EQ(xtest::Wait(tarnel, 60), 0) << ReadFileBytes(folder.Path() + "/tarnel.err");
    std::string log = ReadFileBytes(folder.LogPath());
    EXPECT_NE(log.find("Run Time Each Test 1 seconds"), std::string::npos) << "the entry was not finished";
}

}  // namespace
