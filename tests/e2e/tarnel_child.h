// Runs the real Tarnel headless in a fresh folder, with a chosen environment
// and command tail, and collects what it left behind.
#pragma once
#include <string>
#include <utility>
#include <vector>

struct TarnelRun {
    bool exited = false;   // ended by itself (not killed by a signal or the time limit)
    int exitCode = -1;
    std::string stderrText;
    bool logExists = false;
    std::string logBytes;  // VideoLog.txt as stored
};

class TarnelFolder {
public:
    TarnelFolder();
    ~TarnelFolder();
    const std::string& Path() const { return path_; }
    std::string LogPath() const { return path_ + "/VideoLog.txt"; }
    // Runs Tarnel with the tail as its one argument (none when tail is null)
    // and the given variables on top of a headless, quickly clocked default.
    TarnelRun Run(const char* tail, const std::vector<std::pair<std::string, std::string>>& env = {});

private:
    std::string path_;
};

std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
void WriteFileBytes(const std::string& path, const std::string& bytes);
