// Runs the real Tarnel headless in a fresh folder, with a chosen environment
// and command tail, and collects what it left behind.
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "support/program_run.h"

struct TarnelRun {
    bool exited = false;   // ended by itself (not killed by a signal or the time limit)
    int exitCode = -1;
    std::string stderrText;
    bool logExists = false;
    std::string logBytes;  // VideoLog.txt as stored
};

class TarnelFolder {
public:
    const std::string& Path() const { return folder_.Path(); }
    std::string LogPath() const { return folder_.File("VideoLog.txt"); }
    // Runs Tarnel with the tail as its one argument (none when tail is null)
    // and the given variables on top of a headless, quickly clocked default.
    TarnelRun Run(const char* tail, const std::vector<std::pair<std::string, std::string>>& env = {});

private:
    support::TempFolder folder_{"tarnel_e2e"};
};

using support::ReadFileBytes;
using support::WriteFileBytes;
