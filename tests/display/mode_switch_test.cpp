// A change of setting while a program runs: the snapshots take the new size
// and show the repainted window; under Xvfb the X window follows the new
// setting (scaled down when larger than the X screen) and clicks keep landing
// at the setting's coordinates. The X cases skip where Xvfb, xdotool or
// ImageMagick's import are missing.
#include <gtest/gtest.h>
#include "support/program_run.h"
#include "display_env.h"
#include "runner/picture_png.h"
#include "xserver.h"

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>

namespace {

std::vector<std::string> Pngs(const std::string& dir)
{
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strstr(e->d_name, ".png")) names.insert(dir + "/" + e->d_name);
        closedir(d);
    }
    return {names.begin(), names.end()};
}

bool Is(const uint8_t* p, int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; }

TEST(ModeSwitch, SnapshotsFollowTheNewSettingHeadless)
{
    struct Case {
        const char* from;
        const char* to;
        int width, height;
    };
    const Case cases[] = {{"64x40x16", "96x30x8", 96, 30}, {"64x40x8", "32x48x32", 32, 48}, {"40x40x32", "80x20x24", 80, 20}};
    for (const Case& c : cases) {
        const std::string folder = ScratchDir() + "/switch-" + c.from + "-" + c.to;
        mkdir(folder.c_str(), 0700);
        const pid_t pid = xtest::Spawn({MODE_PROBE_PATH, std::string(c.to) + " now"},
                                       {{"W32_PRESENTER", "headless"},
                                        {"W32_DISPLAY", c.from},
                                        {"W32_SNAPSHOT_DIR", folder + "/shots"},
                                        {"W32_CONFIG_DIR", folder + "/config"}},
                                       folder + "/out", folder + "/err");
        ASSERT_GT(pid, 0);
        ASSERT_EQ(xtest::Wait(pid, 30), 0) << c.to << ": " << support::ReadFileBytes(folder + "/err");
        EXPECT_NE(support::ReadFileBytes(folder + "/out").find("switched " + std::to_string(c.width) + " " + std::to_string(c.height)),
                  std::string::npos)
            << "GetSystemMetrics follows the setting";
        const std::vector<std::string> shots = Pngs(folder + "/shots");
        ASSERT_EQ(shots.size(), 2u) << c.to;
        RgbImage before, after;
        ASSERT_TRUE(ReadPng(shots[0], before));
        ASSERT_TRUE(ReadPng(shots[1], after));
        int fw = 0, fh = 0;
        std::sscanf(c.from, "%dx%d", &fw, &fh);
        EXPECT_EQ(before.width, fw);
        EXPECT_EQ(before.height, fh);
        ASSERT_EQ(after.width, c.width);
        ASSERT_EQ(after.height, c.height);
        // The repainted bars cover the new screen: green, blue, white, red.
        EXPECT_TRUE(Is(after.at(0, 0), 0, 255, 0)) << c.to;
        EXPECT_TRUE(Is(after.at(c.width / 4 + 1, c.height - 1), 0, 0, 255)) << c.to;
        EXPECT_TRUE(Is(after.at(c.width - 1, c.height - 1), 255, 0, 0)) << c.to;
    }
}

// Under X: the window follows a change of setting.
struct XModeCase {
    const char* name;
    int x_width, x_height;       // the X screen (24 bits)
    const char* from;            // W32_DISPLAY
    const char* to;              // the setting switched to
    int before_w, before_h;      // the X window's size before and after
    int after_w, after_h;
};

const XModeCase kXCases[] = {
    {"Grows", 1280, 1024, "320x240x16", "640x480x32", 320, 240, 640, 480},
    {"Shrinks", 1280, 1024, "800x600x32", "320x200x8", 800, 600, 320, 200},
    {"GrowsPastTheXScreenScaled", 800, 600, "320x240x16", "1024x768x8", 320, 240, 800, 600},
    // The X image is the framebuffer itself at 32 bits on a 24-bit screen:
    // the new setting's replaces the old one's.
    {"GrowsAt32Bits", 1280, 1024, "640x480x32", "800x600x32", 640, 480, 800, 600},
};

void PrintTo(const XModeCase& c, std::ostream* os) { *os << c.name; }

class XModeSwitch : public ::testing::TestWithParam<XModeCase> {
protected:
    void SetUp() override
    {
        xdotool_ = xtest::Find("xdotool");
        import_ = xtest::Find("import");
        if (xtest::Find("Xvfb").empty() || xdotool_.empty() || import_.empty())
            GTEST_SKIP() << "needs Xvfb, xdotool and import";
        const XModeCase& c = GetParam();
        folder_ = ScratchDir() + "/xswitch-" + c.name;
        mkdir(folder_.c_str(), 0700);
        ASSERT_TRUE(x_.Start(c.x_width, c.x_height, 24));
        probe_ = xtest::Spawn({MODE_PROBE_PATH, c.to},
                              {{"DISPLAY", x_.Display()},
                               {"W32_PRESENTER", "x11"},
                               {"W32_DISPLAY", c.from},
                               {"W32_SNAPSHOT_DIR", folder_ + "/shots"},
                               {"W32_CONFIG_DIR", folder_ + "/config"}},
                              folder_ + "/out", folder_ + "/err");
        ASSERT_GT(probe_, 0);
        std::string id;
        ASSERT_EQ(Tool({xdotool_, "search", "--sync", "--class", "w32layer"}, &id), 0);
        window_ = id.substr(0, id.find('\n'));
    }
    void TearDown() override
    {
        if (probe_ > 0) xtest::Wait(probe_, 0);
    }
    int Tool(const std::vector<std::string>& argv, std::string* out = nullptr)
    {
        return xtest::Run(argv, {{"DISPLAY", x_.Display()}}, out, folder_);
    }
    bool Said(const std::string& text)
    {
        for (int i = 0; i < 200; ++i) {
            if (support::ReadFileBytes(folder_ + "/out").find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // Waits until the X window has the size and shows the bars of the
    // setting in force (first colour at the left, the next at the right).
    void ExpectShown(int width, int height, bool switched)
    {
        RgbImage shown;
        bool right = false;
        for (int attempt = 0; attempt < 50 && !right; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string grab = folder_ + "/window.png";
            if (Tool({import_, "-window", window_, "png:" + grab}) != 0 || !ReadPng(grab, shown)) continue;
            right = shown.width == width && shown.height == height &&
                    (switched ? Is(shown.at(2, 2), 0, 255, 0) && Is(shown.at(width - 3, height - 3), 255, 0, 0)
                              : Is(shown.at(2, 2), 255, 0, 0) && Is(shown.at(width - 3, height - 3), 255, 255, 255));
        }
        EXPECT_TRUE(right) << "X window " << shown.width << "x" << shown.height << ", wanted " << width << "x"
                           << height;
    }
    xtest::Xvfb x_;
    std::string xdotool_, import_, folder_, window_;
    pid_t probe_ = -1;
};

TEST_P(XModeSwitch, WindowFollowsTheNewSettingAndClicksMapToIt)
{
    const XModeCase& c = GetParam();
    ExpectShown(c.before_w, c.before_h, false);
    ASSERT_EQ(Tool({xdotool_, "mousemove", "--window", window_, "5", "5", "click", "1"}), 0);
    int w = 0, h = 0;
    std::sscanf(c.to, "%dx%d", &w, &h);
    ASSERT_TRUE(Said("switched " + std::to_string(w) + " " + std::to_string(h))) << support::ReadFileBytes(folder_ + "/err");
    ExpectShown(c.after_w, c.after_h, true);
    // A click in the middle of the X window lands in the middle of the new setting.
    ASSERT_EQ(Tool({xdotool_, "mousemove", "--window", window_, std::to_string(c.after_w / 2),
                    std::to_string(c.after_h / 2), "click", "1"}),
              0);
    ASSERT_TRUE(Said("down ")) << "no click after the change";
    const std::string out = support::ReadFileBytes(folder_ + "/out");
    int sx = -1, sy = -1;
    std::sscanf(out.substr(out.find("down ")).c_str(), "down %d %d", &sx, &sy);
    EXPECT_NEAR(sx, (c.after_w / 2 + 0.5) * w / c.after_w, 1.0);
    EXPECT_NEAR(sy, (c.after_h / 2 + 0.5) * h / c.after_h, 1.0);
    ASSERT_EQ(Tool({xdotool_, "key", "Escape"}), 0);
    EXPECT_EQ(xtest::Wait(probe_, 10), 3);
    probe_ = -1;
}

INSTANTIATE_TEST_SUITE_P(Settings, XModeSwitch, ::testing::ValuesIn(kXCases),
                         [](const ::testing::TestParamInfo<XModeCase>& info) { return std::string(info.param.name); });

}  // namespace
