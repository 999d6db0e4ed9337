#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct ProbeRun {
    std::string out;
    int status;
};

ProbeRun run_probe(std::vector<std::string> args)
{
    args.insert(args.begin(), ENTRY_PROBE_PATH);
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    int out[2];
    ProbeRun run{"", -1};
    if (pipe(out) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    pid_t pid;
    int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        run.out.append(buffer, size_t(n));
    close(out[0]);
    if (spawned == 0) {
        int status;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

TEST(Entry, CommandTailAsGiven)
{
    struct Case {
        std::vector<std::string> args;
        const char* tail;
    };
    const Case cases[] = {
        {{}, ""},
        {{"RUN"}, "RUN"},
        {{" SAVEHR,  RUNSECS 3 "}, " SAVEHR,  RUNSECS 3 "},  // one argument: unchanged, blanks and all
        {{"RUN", "RUNSECS", "3"}, "RUN RUNSECS 3"},           // several: joined by single blanks
        {{"\"quoted\"", "tab\there"}, "\"quoted\" tab\there"},
    };
    for (const Case& c : cases) {
        ProbeRun run = run_probe(c.args);
        EXPECT_EQ(run.out, std::string("tail [") + c.tail + "] instance program previous null show 10\n");
        EXPECT_EQ(run.status, 3) << "WinMain's value is the exit code";
    }
}

}  // namespace
