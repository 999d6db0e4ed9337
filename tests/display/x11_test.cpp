// The X11 presenter on a throwaway Xvfb: the X window shows what the
// headless snapshot of the same moment shows, in every depth of X screen,
// scaled down when the setting is larger than the X screen; input from X
// reaches the program. Skipped where Xvfb, xdotool or ImageMagick's import
// are missing.
#include <gtest/gtest.h>
#include "display/damage.h"
#include "display/presenter.h"
#include "display_env.h"
#include "runner/picture_png.h"
#include "surface/surface.h"
#include "xserver.h"
#include "xclose.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

struct XCase {
    const char* name;
    int x_width, x_height, x_depth;  // the X screen
    const char* setting;             // W32_DISPLAY
    int width, height;               // the X window it should get
    int tolerance;                   // per channel: an X screen of fewer bits rounds
    bool no_shm;
    bool tarnel = false;             // Tarnel without words (its confirmation box), not the probe
};

const XCase kCases[] = {
    {"X24_Setting16", 1280, 1024, 24, "640x480x16", 640, 480, 0, false},
    {"X24_Setting8", 1280, 1024, 24, "640x480x8", 640, 480, 0, false},
    {"X24_Setting24_WithoutShm", 1280, 1024, 24, "640x480x24", 640, 480, 0, true},
    {"X16_Setting32", 1280, 1024, 16, "640x480x32", 640, 480, 8, false},
    {"X16_Setting16", 1280, 1024, 16, "640x480x16", 640, 480, 4, false},
    {"X24_LargerSettingScaled", 800, 600, 24, "1024x768x32", 800, 600, 0, false},
    {"X24_TallSettingScaled", 800, 600, 24, "640x1200x16", 320, 600, 0, false},
    {"X24_Setting32", 1280, 1024, 24, "640x480x32", 640, 480, 0, false},
};

void PrintTo(const XCase& c, std::ostream* os) { *os << c.name; }

class X11Presenter : public ::testing::TestWithParam<XCase> {
protected:
    void SetUp() override
    {
        xdotool_ = xtest::Find("xdotool");
        import_ = xtest::Find("import");
        if (xtest::Find("Xvfb").empty() || xdotool_.empty() || import_.empty())
            GTEST_SKIP() << "needs Xvfb, xdotool and import";
        const XCase& c = GetParam();
        std::string suite = ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
        std::replace(suite.begin(), suite.end(), '/', '-');
        folder_ = ScratchDir() + "/" + suite + "-" + c.name;
        mkdir(folder_.c_str(), 0700);
        ASSERT_TRUE(x_.Start(c.x_width, c.x_height, c.x_depth)) << "Xvfb did not start";
        xtest::Env env = {{"DISPLAY", x_.Display()},         {"W32_PRESENTER", "x11"},
                          {"W32_DISPLAY", c.setting},        {"W32_SNAPSHOT_DIR", folder_ + "/shots"},
                          {"W32_CONFIG_DIR", folder_ + "/config"}};
        if (c.no_shm) env.push_back({"W32_X11_NO_SHM", "1"});
        // Tarnel writes its log in its current folder: the run goes in ours.
        const std::vector<std::string> program =
            c.tarnel ? std::vector<std::string>{"/usr/bin/env", "-C", folder_, TARNEL_PATH}
                     : std::vector<std::string>{DISPLAY_PROBE_PATH};
        probe_ = xtest::Spawn(program, env, folder_ + "/probe.out", folder_ + "/probe.err");
        ASSERT_GT(probe_, 0);
        std::string id;
        // Found by its title: the top-level window's text reaches the X window.
        const char* title = c.tarnel ? "Function Timing Test" : "^Display probe$";
        ASSERT_EQ(Tool({xdotool_, "search", "--sync", "--name", title}, &id), 0) << "no X window";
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

    std::string LatestSnapshot() const
    {
        std::string latest;
        if (DIR* dir = opendir((folder_ + "/shots").c_str())) {
            while (dirent* e = readdir(dir))
                if (std::strstr(e->d_name, ".png")) latest = std::max(latest, std::string(e->d_name));
            closedir(dir);
        }
        return latest.empty() ? latest : folder_ + "/shots/" + latest;
    }

    // Pixels of the X window unlike the snapshot. Scaled, an X pixel may
    // show any of the source pixels around its place.
    static long Unlike(const RgbImage& shown, const RgbImage& shot, int tolerance)
    {
        long unlike = 0;
        for (int y = 0; y < shown.height; ++y)
            for (int x = 0; x < shown.width; ++x) {
                const double fx = (x + 0.5) * shot.width / shown.width, fy = (y + 0.5) * shot.height / shown.height;
                bool match = false;
                for (int sy = std::max(0, int(fy - 1)); sy <= std::min(shot.height - 1, int(fy + 1)) && !match; ++sy)
                    for (int sx = std::max(0, int(fx - 1)); sx <= std::min(shot.width - 1, int(fx + 1)) && !match;
                         ++sx) {
                        if (shot.width == shown.width && (sx != x || sy != y)) continue;
                        const uint8_t *a = shown.at(x, y), *b = shot.at(sx, sy);
                        match = std::abs(a[0] - b[0]) <= tolerance && std::abs(a[1] - b[1]) <= tolerance &&
                                std::abs(a[2] - b[2]) <= tolerance;
                    }
                unlike += !match;
            }
        return unlike;
    }

    // Compares until the scan-out has caught up (it runs about 60 times a second).
    void ExpectWindowShowsSnapshot()
    {
        const XCase& c = GetParam();
        long unlike = -1;
        std::string shot;
        for (int attempt = 0; attempt < 40 && unlike != 0; ++attempt) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            shot = LatestSnapshot();
            if (shot.empty()) continue;
            RgbImage shown, snapshot;
            const std::string grab = folder_ + "/window.png";
            if (Tool({import_, "-window", window_, "png:" + grab}) != 0 || !ReadPng(grab, shown) ||
                !ReadPng(shot, snapshot))
                continue;
            ASSERT_EQ(shown.width, c.width);
            ASSERT_EQ(shown.height, c.height);
            unlike = Unlike(shown, snapshot, c.tolerance);
        }
        EXPECT_EQ(unlike, 0) << "X window against " << shot;
    }

    // The window manager's close button.
    void SendDeleteWindow()
    {
        ASSERT_TRUE(xtest::SendDeleteWindow(x_.Display(), std::stoul(window_)));
    }

    std::string ProbeOutput() const
    {
        std::string out;
        if (FILE* f = std::fopen((folder_ + "/probe.out").c_str(), "rb")) {
            char buffer[4096];
            out.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
            std::fclose(f);
        }
        return out;
    }

    // Waits until the probe's stdout holds text.
    bool ProbeSaid(const std::string& text)
    {
        for (int i = 0; i < 100; ++i) {
            if (ProbeOutput().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    xtest::Xvfb x_;
    std::string xdotool_, import_, folder_, window_;
    pid_t probe_ = -1;
};

TEST_P(X11Presenter, WindowShowsTheSnapshotAndClosesOnTheCloseButton)
{
    ExpectWindowShowsSnapshot();
    SendDeleteWindow();
    EXPECT_EQ(xtest::Wait(probe_, 10), 2) << "the close button ends the program";
    probe_ = -1;
}

INSTANTIATE_TEST_SUITE_P(Screens, X11Presenter, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<XCase>& info) { return std::string(info.param.name); });

// The X server going away ends the showing, not the program: it goes on
// headless to its own end.
TEST(X11ServerLost, ProgramGoesOnHeadless)
{
    if (xtest::Find("Xvfb").empty() || xtest::Find("xdotool").empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    const std::string folder = ScratchDir() + "/server-lost";
    mkdir(folder.c_str(), 0700);
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(800, 600, 24));
    const pid_t probe = xtest::Spawn({DISPLAY_PROBE_PATH, "3000"},
                                     {{"DISPLAY", x.Display()}, {"W32_PRESENTER", "x11"}, {"W32_DISPLAY", "320x240x32"}},
                                     {}, folder + "/probe.err");
    ASSERT_GT(probe, 0);
    ASSERT_EQ(xtest::Run({xtest::Find("xdotool"), "search", "--sync", "--name", "^Display probe$"},
                         {{"DISPLAY", x.Display()}}, nullptr, folder),
              0);
    x.Stop();
    EXPECT_EQ(xtest::Wait(probe, 20), 5) << "the probe should wait out its time";
}

// Mouse and keys, and the keymap behind GetAsyncKeyState.
class X11Input : public X11Presenter {};

TEST_P(X11Input, ClicksKeysAndTheEscapeKeyReachTheProgram)
{
    const XCase& c = GetParam();
    ExpectWindowShowsSnapshot();
    // The click lands where the setting's screen shows under it (unscaled back).
    const int x = c.width / 3, y = c.height / 3;
    ASSERT_EQ(Tool({xdotool_, "mousemove", std::to_string(x), std::to_string(y), "click", "1"}), 0);
    ASSERT_TRUE(ProbeSaid("down ")) << "no click";
    int sx = -1, sy = -1;
    std::sscanf(ProbeOutput().substr(ProbeOutput().find("down ")).c_str(), "down %d %d", &sx, &sy);
    int screen_w = 0, screen_h = 0;
    std::sscanf(c.setting, "%dx%d", &screen_w, &screen_h);
    EXPECT_NEAR(sx, (x + 0.5) * screen_w / c.width, 1.0);
    EXPECT_NEAR(sy, (y + 0.5) * screen_h / c.height, 1.0);
    ASSERT_EQ(Tool({xdotool_, "key", "q"}), 0);
    EXPECT_TRUE(ProbeSaid("key 81")) << "q as VK 'Q'";
    // A letter with Alt held is a system key, as a menu's access key is.
    ASSERT_EQ(Tool({xdotool_, "key", "alt+f"}), 0);
    EXPECT_TRUE(ProbeSaid("syskey 18")) << "Alt";
    EXPECT_TRUE(ProbeSaid("syskey 70")) << "Alt+F as a system key";
    // Keys sent to the window carry Shift in their state alone (xdotool
    // type --window sends no Shift key): they type what X would.
    ASSERT_EQ(Tool({xdotool_, "type", "--window", window_, "A!"}), 0);
    EXPECT_TRUE(ProbeSaid("char 65\n")) << "A";
    EXPECT_TRUE(ProbeSaid("char 33\n")) << "!";
    ASSERT_EQ(Tool({xdotool_, "type", "--window", window_, "b"}), 0);
    EXPECT_TRUE(ProbeSaid("char 98\n")) << "b after them: no Shift left behind";
    if (c.x_width > c.width) {
        // With the pointer off the window the key goes elsewhere: only the
        // server's keymap can tell the program that Escape is down.
        ASSERT_EQ(Tool({xdotool_, "mousemove", std::to_string(c.x_width - 5), std::to_string(c.x_height - 5),
                        "keydown", "Escape"}),
                  0);
        EXPECT_EQ(xtest::Wait(probe_, 10), 4);
        Tool({xdotool_, "keyup", "Escape"});
    } else {
        ASSERT_EQ(Tool({xdotool_, "key", "Escape"}), 0);
        const int code = xtest::Wait(probe_, 10);
        EXPECT_TRUE(code == 3 || code == 4) << code;
    }
    probe_ = -1;
}

INSTANTIATE_TEST_SUITE_P(Screens, X11Input, ::testing::Values(kCases[0], kCases[5]),
                         [](const ::testing::TestParamInfo<XCase>& info) { return std::string(info.param.name); });

// Tarnel itself, started by hand: while its confirmation box waits, the
// screen stands still, so the X window must show exactly what the headless
// snapshot of that moment holds. Escape then cancels, and nothing is written.
class X11TarnelBox : public X11Presenter {};

TEST_P(X11TarnelBox, ConfirmationBoxShowsAsTheSnapshotAndEscapeCancels)
{
    ExpectWindowShowsSnapshot();
    // With no window manager the key goes to the window under the pointer.
    ASSERT_EQ(Tool({xdotool_, "mousemove", "20", "60", "key", "Escape"}), 0);
    EXPECT_EQ(xtest::Wait(probe_, 10), 0);
    probe_ = -1;
    struct stat st;
    EXPECT_NE(stat((folder_ + "/VideoLog.txt").c_str(), &st), 0) << "a cancelled run opened the log";
}

const XCase kTarnelCases[] = {
    {"Tarnel_X24_Setting8", 1280, 1024, 24, "640x480x8", 640, 480, 0, false, true},
    {"Tarnel_X16_Setting16", 1280, 1024, 16, "800x600x16", 800, 600, 4, false, true},
};

INSTANTIATE_TEST_SUITE_P(Screens, X11TarnelBox, ::testing::ValuesIn(kTarnelCases),
                         [](const ::testing::TestParamInfo<XCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Tarnel itself through the presenter on a 16-bit X screen: it runs to its
// end, its window carries its title, and it writes its figures.
TEST(X11Tarnel, RunsToTheEndOnA16BitXScreen)
{
    if (xtest::Find("Xvfb").empty()) GTEST_SKIP() << "needs Xvfb";
    const std::string folder = ScratchDir() + "/tarnel-x16";
    mkdir(folder.c_str(), 0700);
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(1024, 768, 16));
    // The run goes in the folder: Tarnel writes its log in its current one.
    const std::string start = folder + "/start";
    const pid_t pid = xtest::Spawn({"/usr/bin/env", "-C", folder, TARNEL_PATH, "RUN RUNSECS 1"},
                                   {{"DISPLAY", x.Display()},
                                    {"W32_PRESENTER", "x11"},
                                    {"W32_DISPLAY", "640x480x16"},
                                    {"W32_CLOCK_SCALE", "1e6"},
                                    {"W32_SNAPSHOT_DIR", folder + "/shots"},
                                    {"W32_CONFIG_DIR", folder + "/config"}},
                                   folder + "/tarnel.out", folder + "/tarnel.err");
    ASSERT_GT(pid, 0);
    ASSERT_EQ(xtest::Wait(pid, 120), 0);
    std::string log;
    if (FILE* f = std::fopen((folder + "/VideoLog.txt").c_str(), "rb")) {
        char buffer[8192];
        log.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    EXPECT_NE(log.find("  640  480 16 "), std::string::npos) << log;
    struct stat st;
    EXPECT_EQ(stat((folder + "/shots/0001.png").c_str(), &st), 0) << "the run showed nothing";
}

}  // namespace

namespace {

// The keymap is read once a frame; a program that must not miss a key that
// went down a moment ago (Kelvara after a run ended by Escape held) asks for
// it to be read now. The key goes down through XTEST on the test's own
// connection, just before the reading; several presses, so that a frame
// falling between by luck cannot pass the test.
TEST(X11Keymap, ARefreshSeesAKeyPressedAMomentAgo)
{
    using FakeKey = int (*)(::Display*, unsigned, int, unsigned long);
    void* xtst = dlopen("libXtst.so.6", RTLD_NOW);
    FakeKey fake_key = xtst ? reinterpret_cast<FakeKey>(dlsym(xtst, "XTestFakeKeyEvent")) : nullptr;
    if (xtest::Find("Xvfb").empty() || !fake_key) GTEST_SKIP() << "needs Xvfb and libXtst";
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(800, 600, 24));
    ::Display* d = XOpenDisplay(x.Display().c_str());
    ASSERT_NE(d, nullptr);
    const unsigned escape = XKeysymToKeycode(d, XK_Escape);
    const char* before = std::getenv("DISPLAY");
    const std::string kept = before ? before : "";
    setenv("DISPLAY", x.Display().c_str(), 1);
    auto screen = w32::create_surface(320, 240, 32);
    w32::display::DamageBox damage;
    const char* why = nullptr;
    auto presenter = w32::display::open_x11_presenter(*screen, damage, &why);
    if (before) setenv("DISPLAY", kept.c_str(), 1);
    else unsetenv("DISPLAY");
    ASSERT_TRUE(presenter) << why;
    for (int round = 0; round < 10; ++round) {
        fake_key(d, escape, True, 0);
        XSync(d, False);
        presenter->refresh_keys();
        EXPECT_TRUE(presenter->key_down(0x1B)) << "round " << round;
        fake_key(d, escape, False, 0);
        XSync(d, False);
        presenter->refresh_keys();
        EXPECT_FALSE(presenter->key_down(0x1B)) << "round " << round;
    }
    presenter.reset();
    XCloseDisplay(d);
    dlclose(xtst);
}

}  // namespace

namespace {

// Another client destroying the X window (xdotool windowclose) while Tarnel
// draws: the requests already on their way fail harmlessly, and the program
// takes it as its close button, ending the run without a result line.
TEST(X11Tarnel, WindowDestroyedFromOutsideClosesIt)
{
    const std::string xdotool = xtest::Find("xdotool");
    if (xtest::Find("Xvfb").empty() || xdotool.empty()) GTEST_SKIP() << "needs Xvfb and xdotool";
    const std::string folder = ScratchDir() + "/tarnel-destroyed";
    mkdir(folder.c_str(), 0700);
    xtest::Xvfb x;
    ASSERT_TRUE(x.Start(1024, 768, 24));
    const pid_t pid = xtest::Spawn({"/usr/bin/env", "-C", folder, TARNEL_PATH, "RUN RUNSECS 1"},
                                   {{"DISPLAY", x.Display()},
                                    {"W32_PRESENTER", "x11"},
                                    {"W32_DISPLAY", "640x480x16"},
                                    {"W32_CONFIG_DIR", folder + "/config"}},
                                   folder + "/tarnel.out", folder + "/tarnel.err");
    ASSERT_GT(pid, 0);
    std::string id;
    ASSERT_EQ(xtest::Run({xdotool, "search", "--sync", "--name", "Function Timing Test"}, {{"DISPLAY", x.Display()}},
                         &id, folder),
              0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // into the first test's drawing
    ASSERT_EQ(xtest::Run({xdotool, "windowclose", id.substr(0, id.find('\n'))}, {{"DISPLAY", x.Display()}}, nullptr,
                         folder),
              0);
    EXPECT_EQ(xtest::Wait(pid, 30), 0);
    std::string log;
    if (FILE* f = std::fopen((folder + "/VideoLog.txt").c_str(), "rb")) {
        char buffer[8192];
        log.assign(buffer, std::fread(buffer, 1, sizeof buffer, f));
        std::fclose(f);
    }
    EXPECT_NE(log.find("Resolution"), std::string::npos) << "the run had begun: " << log;
    EXPECT_EQ(log.find("  640  480 16 "), std::string::npos) << log;
}

}  // namespace
