// Runs this test program again as a child with its own environment, so each
// case gets a fresh process: the runner's program-wide state, the scaled
// clock (read once at load) and the scripted keyboard (W32_KEYS) are all
// per process. The child runs the disabled case RunnerChild.DISABLED_Scenario,
// which prints "@@ name value" lines; the parent reads them back.
#pragma once
#include <map>
#include <string>
#include <vector>

struct ChildReport {
    int exitStatus = -1;
    std::map<std::string, std::string> values;
    std::string output;  // everything the child printed, for failure messages

    bool has(const std::string& name) const { return values.count(name) != 0; }
    double number(const std::string& name) const;
    const std::string& text(const std::string& name) const;
};

// Environment entries NAME=VALUE added to (and replacing) the parent's;
// W32_KEYS, W32_CLOCK_SCALE, W32_DISPLAY, W32_SNAPSHOT_DIR are cleared first.
ChildReport RunChildScenario(const std::vector<std::string>& environment);

// A scenario the child can run, picked by RUNNER_SCENARIO=name.
struct ChildScenario {
    ChildScenario(const char* name, void (*run)());
};

// In the child: the screen measured as the runner does it (sizes, margins,
// StatusText), and a full-screen window of an own class like the test
// window's (CS_OWNDC), laid out, shown and updated.
#include <windows.h>
void MeasureScreen();
HWND OpenTestWindow();

// A fresh folder under /tmp for a case's images, and its removal (with
// the files in it) once the case has passed.
std::string MakeTempFolder(const char* stem);
void RemoveFolder(const std::string& path);

// In the child: one "@@ name value" line.
void Report(const char* name, double value);
void ReportText(const char* name, const char* text);
