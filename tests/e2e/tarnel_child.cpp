#include "tarnel_child.h"
#include <map>

TarnelRun TarnelFolder::Run(const char* tail, const std::vector<std::pair<std::string, std::string>>& env)
{
    const std::string& path = Path();
    support::ProgramSpec spec;
    spec.program = TARNEL_PATH;
    if (tail)
        spec.args.push_back(tail);
    spec.environment = support::ChildEnvironment(
        {
            {"W32_PRESENTER", "headless"},
            {"W32_CLOCK_SCALE", "100"},
            {"W32_DISPLAY", "640x480x8@60"},
            {"W32_CONFIG_DIR", path + "/config"},
            {"HOME", path},
            {"PATH", "/usr/bin:/bin"},
        },
        env);
    spec.folder = path;
    spec.outputPath = path + "/stderr.txt";
    spec.limitMs = 20000;
    support::ProgramRun ran = support::RunProgram(spec);

    TarnelRun run;
    run.exited = ran.exited;
    run.exitCode = ran.exitCode;
    run.stderrText = ran.output;
    run.logBytes = ReadFileBytes(LogPath(), &run.logExists);
    return run;
}
