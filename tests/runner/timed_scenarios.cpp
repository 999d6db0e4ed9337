// What the child process runs for the timing cases (see timed_child.h):
//   segments  the timed skeleton with a test of its own that only counts, at
//             RUNNER_SECS seconds per test;
//   run       the eight tests on a full-screen window as the run sequence
//             steps through them, at RUNNER_SECS seconds.
#include <gtest/gtest.h>
#include "runner.h"
#include "timed_child.h"

#include <cstdlib>
#include <ctime>

namespace {

// RUNSECS as the command words bring it into range.
void SetSeconds()
{
    const char* text = std::getenv("RUNNER_SECS");
    const int seconds = text ? std::atoi(text) : 1;
    TestSeconds = seconds < 1 ? 1 : seconds > 900 ? 900 : seconds;
    SegmentSeconds = TestSeconds < 5 ? TestSeconds : 5.0;
}

int Segments, Passes;
double ElapsedAtSegmentStart[200];

void CountSegment(HDC)
{
    if (Segments < 200)
        ElapsedAtSegmentStart[Segments] = TestElapsed;
    ++Segments;
}
// A pass lasts five real microseconds, so the scaled clock's batches have
// a known least length.
void CountPass(HDC, int)
{
    ++Passes;
    timespec start, now;
    clock_gettime(CLOCK_MONOTONIC, &start);
    do
        clock_gettime(CLOCK_MONOTONIC, &now);
    while ((now.tv_sec - start.tv_sec) * 1000000000L + (now.tv_nsec - start.tv_nsec) < 5000);
}
double NoRate() { return 42.0; }

void SegmentsScenario()
{
    SetSeconds();
    MeasureScreen();
    SetUpLayout();
    SetBatchCounts();
    HDC dc = GetDC(NULL);
    const PixelRateTest counting = {3, "Counting                          ", nullptr, CountSegment,
                                    &RectBottomLeft, false, 24, CountPass, NoRate, nullptr, nullptr};
    TestStep = 3;
    RunPixelRateTest(dc, counting);
    Report("segments", Segments);
    Report("passes", Passes);
    Report("passtotal", PassTotal[3]);
    Report("elapsed", TestElapsed);
    Report("segmentseconds", SegmentSeconds);
    for (int s = 0; s < Segments && s < 200; ++s) {
        char name[32];
        snprintf(name, sizeof name, "start%d", s);
        Report(name, ElapsedAtSegmentStart[s]);
    }
    Report("result", ResultSet[3]);
    Report("teststep", TestStep);
    Report("escape", EscapeFlag);
}

void RunScenario()
{
    SetSeconds();
    HWND window = OpenTestWindow();
    TestStep = 1;
    PixelCheck = 0;
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);
    EscapeKeyState = (SHORT)GetAsyncKeyState(VK_ESCAPE);
    SetBatchCounts();
    ProgressRedraw(dc);
    HGDIOBJ defaultBrush = GetStockObject(WHITE_BRUSH);
    while (TestStep <= 8) {
        const int step = TestStep;
        RunTestStep(dc, step);
        ++TestStep;
        if (step == 4) {
            // Whatever way test 4 ended, the DC's own brush is back.
            HGDIOBJ selected = SelectObject(dc, defaultBrush);
            Report("brushrestored", selected == defaultBrush);
        }
        if (TestStep <= 6)
            ProgressRedraw(dc);
    }
    for (int k = 1; k <= 8; ++k) {
        char name[32];
        snprintf(name, sizeof name, "result%d", k);
        Report(name, ResultSet[k]);
        snprintf(name, sizeof name, "passes%d", k);
        Report(name, PassTotal[k]);
    }
    for (int k = 1; k <= 6; ++k) {
        char name[32];
        snprintf(name, sizeof name, "label%d", k);
        ReportText(name, TestLabel[k]);
    }
    Report("teststep", TestStep);
    Report("escape", EscapeFlag);
    Report("snapshot", SnapshotDC != NULL && SnapshotBitmap != NULL);
    Report("repeat", RepeatFactor);
    Report("pixelcheck", PixelCheck);
}

// Test 8 alone on the real clock: its calibration frame sets RepeatFactor.
void EllipsesScenario()
{
    SetSeconds();
    HWND window = OpenTestWindow();
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);
    EscapeKeyState = (SHORT)GetAsyncKeyState(VK_ESCAPE);
    TestStep = 8;
    TestThousandEllipses(dc);
    Report("repeat", RepeatFactor);
    Report("frames", PassTotal[8]);
    Report("result", ResultSet[8]);
    Report("elapsed", LastElapsed);
    Report("escape", EscapeFlag);
}

// The batch check on the window, then on a 1 x 1 bitmap where (2, 1) lies
// outside: GetPixel fails there with every bit set.
void BatchCheckScenario()
{
    HWND window = OpenTestWindow();
    HDC dc = GetDC(window);
    PixelCheck = 0;
    StartClock();
    BatchCheck(dc);
    Report("window", PixelCheck);
    const double first = LastElapsed;
    BatchCheck(dc);
    Report("clockmoved", LastElapsed > first && first > 0.0);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP one = CreateCompatibleBitmap(dc, 1, 1);
    HGDIOBJ previous = SelectObject(memory, one);
    BatchCheck(memory);
    Report("outside", PixelCheck);
    SelectObject(memory, previous);
    DeleteObject(one);
    DeleteDC(memory);
}

const ChildScenario segments("segments", SegmentsScenario);
const ChildScenario batchCheck("batchcheck", BatchCheckScenario);
const ChildScenario ellipses("ellipses", EllipsesScenario);
const ChildScenario run("run", RunScenario);

}  // namespace
