// Control flow of the timed runs, each case in a fresh child process with a
// sped-up clock and a scripted Escape key (see timed_child.h).
#include <gtest/gtest.h>
#include "runner.h"
#include "timed_child.h"

#include <cmath>

namespace {

std::string Env(const char* name, const std::string& value) { return std::string(name) + "=" + value; }

// The counting test's passes last five real microseconds each. A
// W32_CLOCK_SCALE of 1e4 makes a batch 0.15 s of the scaled clock, so a
// segment takes many batches; 1e6 (the most the clock takes) makes every
// batch outlast a segment.
ChildReport CountingTest(int seconds, const std::string& keys = "", const char* scale = "1e4")
{
    std::vector<std::string> env = {Env("RUNNER_SCENARIO", "segments"), Env("RUNNER_SECS", std::to_string(seconds)),
                                    Env("W32_CLOCK_SCALE", scale), Env("W32_DISPLAY", "640x480x8")};
    if (!keys.empty())
        env.push_back(Env("W32_KEYS", keys));
    return RunChildScenario(env);
}

TEST(TimedSkeleton, SegmentsPerRunLength)
{
    struct { int seconds; int segments; double segmentSeconds; } cases[] = {
        {1, 1, 1.0}, {3, 1, 3.0}, {5, 1, 5.0}, {7, 2, 5.0}, {12, 3, 5.0}, {900, 180, 5.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "RUNSECS " << c.seconds);
        ChildReport r = CountingTest(c.seconds);
        ASSERT_EQ(r.number("done"), 1) << r.output;
        EXPECT_EQ(r.number("segments"), c.segments);
        EXPECT_EQ(r.number("segmentseconds"), c.segmentSeconds);
        // Passes come in whole batches of three, all counted.
        EXPECT_EQ(r.number("passtotal"), r.number("passes"));
        EXPECT_EQ((int)r.number("passes") % 3, 0);
        EXPECT_GT(r.number("passes"), 3 * c.segments) << "a segment should take many batches here";
        // No segment is cut short; each adds its own clock reading.
        EXPECT_EQ(r.number("start0"), 0.0);
        for (int s = 1; s < c.segments; ++s)
            EXPECT_GE(r.number("start" + std::to_string(s)), s * c.segmentSeconds) << "segment " << s;
        EXPECT_GE(r.number("elapsed"), c.segments * c.segmentSeconds);
        EXPECT_EQ(r.number("result"), 42.0);
        EXPECT_EQ(r.number("escape"), 0);
    }
}

// The first key read of the counting test is its first batch end.
TEST(TimedSkeleton, EscapeAtBatchEndLeavesNoFigure)
{
    ChildReport r = CountingTest(12, "ESC:down#1");
    ASSERT_EQ(r.number("done"), 1) << r.output;
    EXPECT_EQ(r.number("segments"), 1);
    EXPECT_EQ(r.number("passtotal"), 3);   // the batch itself is counted
    EXPECT_EQ(r.number("elapsed"), 0.0);   // but its segment is not
    EXPECT_EQ(r.number("result"), 0.0);
    EXPECT_EQ(r.number("escape"), 1);
    EXPECT_EQ(r.number("teststep"), 9);
}

// One batch per segment: reads alternate batch end, redraw; the fourth is
// the redraw closing the second segment.
TEST(TimedSkeleton, EscapeInRedrawEndsAfterTheSegmentIsCounted)
{
    ChildReport r = CountingTest(12, "ESC:down#4", "1e6");
    ASSERT_EQ(r.number("done"), 1) << r.output;
    EXPECT_EQ(r.number("segments"), 2);
    EXPECT_EQ(r.number("passtotal"), 6);
    EXPECT_GT(r.number("elapsed"), 0.0);
    EXPECT_EQ(r.number("result"), 0.0);
    EXPECT_EQ(r.number("escape"), 1);
    EXPECT_EQ(r.number("teststep"), 9);
}

// The read-back at (2, 1) after the flush: black on the window leaves
// PixelCheck alone; a failed read sets every bit. The clock is read last.
TEST(TimedSkeleton, BatchCheckGathersReadBacks)
{
    ChildReport r = RunChildScenario({"RUNNER_SCENARIO=batchcheck", "W32_DISPLAY=640x480x16"});
    ASSERT_EQ(r.number("done"), 1) << r.output;
    EXPECT_EQ(r.number("window"), 0);
    EXPECT_EQ(r.number("clockmoved"), 1);
    EXPECT_EQ(r.number("outside"), 4294967295.0);
}

ChildReport EightTests(const char* display, const std::string& keys = "")
{
    // One batch per segment and one frame per frame-rate test at RUNSECS 1.
    std::vector<std::string> env = {Env("RUNNER_SCENARIO", "run"), Env("RUNNER_SECS", "1"),
                                    Env("W32_CLOCK_SCALE", "1e6"), Env("W32_DISPLAY", display)};
    if (!keys.empty())
        env.push_back(Env("W32_KEYS", keys));
    return RunChildScenario(env);
}

const PixelRateTest* const pixelRateTests[1 + 6] = {nullptr, &BitBltFromMemoryTest, &EllipseTest,
                                                    &FillRectangleTest, &SetPixelTest, &LineToTest,
                                                    &BitBltFromScreenTest};

// Figures 1..filled are set, the rest 0.0.
void ExpectFiguresUpTo(const ChildReport& r, int filled)
{
    for (int k = 1; k <= 8; ++k) {
        const double figure = r.number("result" + std::to_string(k));
        if (k <= filled)
            EXPECT_GT(figure, 0.0) << "test " << k;
        else
            EXPECT_EQ(figure, 0.0) << "test " << k;
    }
}

TEST(EightTests, CompleteRunAtEachDepth)
{
    for (const char* display : {"640x480x8", "800x600x16", "1024x768x24", "1024x768x32"}) {
        SCOPED_TRACE(display);
        ChildReport r = EightTests(display);
        ASSERT_EQ(r.number("done"), 1) << r.output;
        ASSERT_EQ(r.number("window"), 1);
        ExpectFiguresUpTo(r, 8);
        const int batch[1 + 6] = {0, 1, 25, 3, 4, 50, 5};
        for (int k = 1; k <= 6; ++k)
            EXPECT_EQ(r.number("passes" + std::to_string(k)), batch[k]) << "test " << k;
        EXPECT_EQ(r.number("passes7"), 1);
        EXPECT_EQ(r.number("passes8"), 1);
        EXPECT_EQ(r.number("repeat"), 1);
        EXPECT_EQ(r.number("teststep"), 9);
        EXPECT_EQ(r.number("escape"), 0);
        EXPECT_EQ(r.number("snapshot"), 1);
        EXPECT_EQ(r.number("brushrestored"), 1);
        EXPECT_EQ(r.number("pixelcheck"), 0) << "every read-back at (2, 1) should be black";
        for (int k = 1; k <= 5; ++k)
            EXPECT_NE(r.text("label" + std::to_string(k)), pixelRateTests[k]->name) << "test " << k;
        EXPECT_EQ(r.text("label6"), BitBltFromScreenTest.name);
    }
}

// Key reads in a run of one batch per segment: 1 set-up, 2 first redraw;
// test n of 1..5 reads at its batch end, its segment's redraw, then the run
// sequence's redraw (3n, 3n + 1, 3n + 2); test 6 at 18, 19; test 7's frame
// at 20; test 8's calibration steps 21-40, its frame's steps 41-60, then 61.
struct EscapeCase {
    int read;
    const char* place;
    int filled;      // tests with a figure
    int testStep;    // 10 when a test saw it, 9 when a redraw between tests or test 8's frame did
    int snapshot;
    int passes8;
};

const EscapeCase escapeCases[] = {
    {2, "before the first test", 0, 9, 0, 0},
    {3, "test 1 batch end", 0, 10, 0, 0},
    {9, "test 3 batch end", 2, 10, 0, 0},
    {10, "test 3 segment redraw", 2, 10, 0, 0},
    {11, "redraw after test 3", 3, 9, 0, 0},
    {12, "test 4 batch end", 3, 10, 0, 0},
    {13, "test 4 segment redraw", 3, 10, 0, 0},
    {14, "redraw after test 4", 4, 9, 1, 0},
    {19, "test 6 segment redraw", 5, 10, 1, 0},
    {20, "after test 7's frame", 7, 10, 1, 0},
    {21, "test 8 calibration, first step", 7, 9, 1, 0},
    {40, "test 8 calibration, last step", 7, 9, 1, 0},
    {45, "test 8 frame, fifth step", 7, 9, 1, 0},
    {61, "after test 8's frame", 8, 10, 1, 1},
};

TEST(EightTests, EscapeAtEachPlace)
{
    for (const EscapeCase& c : escapeCases) {
        SCOPED_TRACE(::testing::Message() << "Escape at read " << c.read << ": " << c.place);
        ChildReport r = EightTests("640x480x8", "ESC:down#" + std::to_string(c.read));
        ASSERT_EQ(r.number("done"), 1) << r.output;
        ExpectFiguresUpTo(r, c.filled);
        EXPECT_EQ(r.number("escape"), 1);
        EXPECT_EQ(r.number("teststep"), c.testStep);
        EXPECT_EQ(r.number("snapshot"), c.snapshot);
        EXPECT_EQ(r.number("passes8"), c.passes8);
        if (c.read >= 12) {
            EXPECT_EQ(r.number("brushrestored"), 1);
        }
        // A test stopped by Escape keeps its name as its label.
        const int stopped = c.filled + 1;
        if (c.testStep == 10 && stopped <= 6) {
            EXPECT_EQ(r.text("label" + std::to_string(stopped)), pixelRateTests[stopped]->name);
        }
    }
}

// A calibration frame far shorter than a second makes each counted frame
// draw every ellipse RepeatFactor times, so frames are credited in steps of
// it; the figure is the credited frames over the clock at the last one.
TEST(EightTests, ThousandEllipsesCalibratesOnTheRealClock)
{
    ChildReport r = RunChildScenario({"RUNNER_SCENARIO=ellipses", "RUNNER_SECS=1", "W32_DISPLAY=640x480x32"});
    ASSERT_EQ(r.number("done"), 1) << r.output;
    const double repeat = r.number("repeat"), frames = r.number("frames");
    EXPECT_GE(repeat, 2) << "a frame of 1000 small ellipses should take well under half a second";
    EXPECT_GE(frames, repeat);
    EXPECT_EQ(std::fmod(frames, repeat), 0.0);
    EXPECT_GE(r.number("elapsed"), 1.0);
    EXPECT_DOUBLE_EQ(r.number("result"), frames / r.number("elapsed"));
    EXPECT_EQ(r.number("escape"), 0);
}

}  // namespace
