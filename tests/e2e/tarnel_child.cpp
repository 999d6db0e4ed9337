#include "tarnel_child.h"

TarnelRun TarnelFolder::Run(const char* tail, const std::vector<std::pair<std::string, std::string>>& env)
{
    support::ProgramRun ran = support::RunHeadless({
        .program = TARNEL_PATH,
        .tail = tail,
        .folder = Path(),
        .defaults = {{"W32_CLOCK_SCALE", "100"}, {"W32_DISPLAY", "640x480x8@60"}},
        .env = env,
        .outputName = "stderr.txt",
        .limitMs = 20000,
    });

    TarnelRun run;
    run.exited = ran.exited;
    run.exitCode = ran.exitCode;
    run.stderrText = ran.output;
    run.logBytes = ReadFileBytes(LogPath(), &run.logExists);
    return run;
}
