// A throwaway X server (Xvfb) for one test, and the outside tools the tests
// run against it, started without a shell.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace xtest {

using Env = std::vector<std::pair<std::string, std::string>>;

// The program's path on PATH, or empty.
inline std::string Find(const std::string& name)
{
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= dirs.size()) {
        size_t end = dirs.find(':', at);
        if (end == std::string::npos) end = dirs.size();
        const std::string candidate = dirs.substr(at, end - at) + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        at = end + 1;
    }
    return {};
}

// Starts argv[0] (a path) with env added; stdout to out_path when given,
// stderr to err_path when given. Returns the pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& argv, const Env& env, const std::string& out_path = {},
                   const std::string& err_path = {}, int keep_fd = -1)
{
    std::vector<std::string> vars;
    for (char** e = environ; *e; ++e) {
        std::string var = *e;
        bool replaced = false;
        for (auto& [key, value] : env) replaced = replaced || var.rfind(key + "=", 0) == 0;
        if (!replaced) vars.push_back(var);
    }
    for (auto& [key, value] : env) vars.push_back(key + "=" + value);
    std::vector<char*> envp, args;
    for (auto& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<std::string> copy = argv;
    for (auto& a : copy) args.push_back(a.data());
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_path.empty() ? "/dev/null" : out_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err_path.empty() ? "/dev/null" : err_path.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    (void)keep_fd;  // inherited as it is: made without close-on-exec
    pid_t pid = -1;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Waits for pid up to seconds; the exit code, or -1 (killed when it overran).
inline int Wait(pid_t pid, double seconds)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (got < 0) return -1;
        if (std::chrono::steady_clock::now() > until) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Runs a tool to its end (at most 20 s): exit code and stdout.
inline int Run(const std::vector<std::string>& argv, const Env& env, std::string* out, const std::string& scratch)
{
    const std::string out_path = scratch + "/tool.out";
    const pid_t pid = Spawn(argv, env, out_path);
    if (pid < 0) return -1;
    const int code = Wait(pid, 20);
    if (out) {
        out->clear();
        if (FILE* f = std::fopen(out_path.c_str(), "rb")) {
            char buffer[4096];
            size_t n;
            while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->append(buffer, n);
            std::fclose(f);
        }
    }
    return code;
}

// Xvfb on a display number it picks itself (-displayfd).
class Xvfb {
public:
    bool Start(int width, int height, int depth)
    {
        const std::string xvfb = Find("Xvfb");
        if (xvfb.empty()) return false;
        int fds[2];
        if (pipe(fds) != 0) return false;
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
        pid_ = Spawn({xvfb, "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp"}, {},
                     {}, {}, fds[1]);
        close(fds[1]);
        std::string number;
        pollfd p = {fds[0], POLLIN, 0};
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (pid_ > 0 && std::chrono::steady_clock::now() < until && poll(&p, 1, 100) >= 0) {
            if (!(p.revents & (POLLIN | POLLHUP))) continue;
            char c;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) return false;
        display_ = ":" + number;
        return true;
    }
    ~Xvfb()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            Wait(pid_, 5);
        }
    }
    const std::string& Display() const { return display_; }

    // Ends the server now, as a session that goes away does.
    void Stop()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            Wait(pid_, 5);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace xtest
