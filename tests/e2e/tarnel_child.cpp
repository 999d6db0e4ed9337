#include "tarnel_child.h"
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <map>

TarnelFolder::TarnelFolder()
{
    char name[] = "/tmp/tarnel_e2e_XXXXXX";
    path_ = mkdtemp(name);
}

static int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return remove(path);
}

TarnelFolder::~TarnelFolder()
{
    // The folder is ours alone: remove it and whatever the runs left in it.
    nftw(path_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string ReadFileBytes(const std::string& path, bool* exists)
{
    std::string bytes;
    // Regular files only: a log linked to /dev/full would read forever.
    struct stat info;
    if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        if (exists)
            *exists = true;
        return bytes;
    }
    FILE* file = fopen(path.c_str(), "rb");
    if (exists)
        *exists = file != nullptr;
    if (!file)
        return bytes;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    FILE* file = fopen(path.c_str(), "wb");
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

TarnelRun TarnelFolder::Run(const char* tail, const std::vector<std::pair<std::string, std::string>>& env)
{
    std::map<std::string, std::string> vars = {
        {"W32_PRESENTER", "headless"},
        {"W32_CLOCK_SCALE", "100"},
        {"W32_DISPLAY", "640x480x8@60"},
        {"W32_CONFIG_DIR", path_ + "/config"},
        {"HOME", path_},
        {"PATH", "/usr/bin:/bin"},
    };
    // A sanitized build's settings (and leak suppressions) hold for the child too.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = getenv(name))
            vars[name] = value;
    for (const auto& [name, value] : env)
        vars[name] = value;
    std::vector<std::string> envText;
    for (const auto& [name, value] : vars)
        if (!value.empty())
            envText.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& text : envText)
        envp.push_back(text.data());
    envp.push_back(nullptr);
    std::string program = TARNEL_PATH;
    std::string tailText = tail ? tail : "";
    std::vector<char*> argv = {program.data()};
    if (tail)
        argv.push_back(tailText.data());
    argv.push_back(nullptr);
    std::string errPath = path_ + "/stderr.txt";

    TarnelRun run;
    pid_t child = fork();
    if (child == 0) {
        int in = open("/dev/null", O_RDONLY);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || err < 0 || chdir(path_.c_str()) != 0)
            _exit(127);
        dup2(in, 0);
        dup2(err, 1);
        dup2(err, 2);
        execve(program.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int status = 0;
    bool ended = false;
    for (int waited = 0; waited < 20000; waited += 5) {
        if (waitpid(child, &status, WNOHANG) == child) {
            ended = true;
            break;
        }
        struct timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    run.exited = ended && WIFEXITED(status);
    run.exitCode = run.exited ? WEXITSTATUS(status) : -1;
    run.stderrText = ReadFileBytes(errPath);
    run.logBytes = ReadFileBytes(LogPath(), &run.logExists);
    return run;
}
