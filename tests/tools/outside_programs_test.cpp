// The two outside programs Kelvara starts: Marlop, the test card, and vesa,
// the display-adapter report. Each runs headless in a folder of its own
// with only the environment a test gives it.
#include <gtest/gtest.h>

#include "support/program_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Ran {
    int status = -1;
    std::string err;
};


Ran run_in(const support::TempFolder& folder, const char* program, std::vector<std::string> env)
{
    env.push_back("W32_PRESENTER=headless");
    env.push_back("W32_CONFIG_DIR=" + folder.File("config"));
    env.push_back("PATH=/usr/bin:/bin");
    // The sanitizers' settings (and their suppressions) reach the programs.
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS"})
        if (const char* value = std::getenv(name))
            env.push_back(std::string(name) + "=" + value);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string errors = folder.File("stderr.txt");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.Path().c_str());
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string path = program;
    char* argv[] = {path.data(), nullptr};
    Ran run;
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv, envp.data()) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(errors);
    std::stringstream text;
    text << in.rdbuf();
    run.err = text.str();
    return run;
}

int count_files(const std::string& folder, const char* suffix)
{
    int count = 0;
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "/%04d%s", n, suffix);
        struct stat info;
        if (stat((folder + name).c_str(), &info) != 0)
            break;
        ++count;
    }
    return count;
}

// ---- Marlop

TEST(Marlop, EndsByItselfShowingTheCountdown)
{
    support::TempFolder folder{"w32-tools"};
    // On a counter 100 times fast, the 15 seconds pass in a fraction of one.
    Ran run = run_in(folder, MARLOP_PATH,
                     {"W32_DISPLAY=800x600x16@75", "W32_CLOCK_SCALE=100", "W32_SNAPSHOT_DIR=" + folder.File("shots")});
    EXPECT_EQ(run.status, 3) << run.err;
    // The card, then the countdown changing: more than two pictures.
    EXPECT_GE(count_files(folder.File("shots"), ".png"), 3) << run.err;
}

TEST(Marlop, EndsOnAKey)
{
    struct Case { const char* keys; int status; } cases[] = {
        {"32:down@1", 0},          // Space one (counter) second in
        {"ESC:down@2", 0},
        {"65:down@1,65:up@1.5", 0},
        {"ESC:down@0", 3},         // held as it opens: not a key press for the card
        {"", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        support::TempFolder folder{"w32-tools"};
        Ran run = run_in(folder, MARLOP_PATH,
                         {"W32_DISPLAY=640x480x8@60", "W32_CLOCK_SCALE=10", std::string("W32_KEYS=") + c.keys});
        EXPECT_EQ(run.status, c.status) << run.err;
    }
}

// ---- vesa

TEST(Vesa, WritesTheVirtualDisplaysLines)
{
    support::TempFolder folder{"w32-tools"};
    std::ofstream(folder.File("whatvesa.txt")) << "an earlier report, much longer than the new one\n";
    Ran run = run_in(folder, VESA_PATH,
                     {"W32_DISPLAY=800x600x16@75", "W32_MODES=640x480x8@60,640x480x8@75,800x600x16@75!restart",
                      "VESA_SYS_ROOT=" + folder.File("nosys")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string report = support::ReadFileBytes(folder.File("whatvesa.txt"));
    for (const char* line : {"Display adapter report\n", "X server: none (DISPLAY not set)\n",
                             "  Current setting: 800 x 600 x 16 bits, 75 Hz\n", "  Modes offered: 3\n",
                             "    640 x 480 x 8 bits at 60 75 Hz\n", "    800 x 600 x 16 bits at 75 Hz\n",
                             "  none found in "})
        EXPECT_NE(report.find(line), std::string::npos) << line << "in:\n" << report;
    EXPECT_EQ(report.find("earlier"), std::string::npos) << "the file is rewritten";
    for (char c : report)
        EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

void put(const std::string& path, const std::string& text)
{
    std::ofstream(path) << text;
}

TEST(Vesa, NamesTheKernelsDisplayDevicesFromTheIdsDatabase)
{
    support::TempFolder folder{"w32-tools"};
    const std::string drm = folder.File("sys/class/drm");
    const std::string bus = folder.File("sys/devices/pci0000:00/0000:01:00.0");
    const std::string drivers = folder.File("sys/bus/pci/drivers/nouveau");
    for (const std::string& dir : {folder.File("sys"), folder.File("sys/class"), drm, folder.File("sys/devices"),
                                   folder.File("sys/devices/pci0000:00"), bus, folder.File("sys/bus"),
                                   folder.File("sys/bus/pci"), folder.File("sys/bus/pci/drivers"), drivers})
        mkdir(dir.c_str(), 0700);
    mkdir((drm + "/card0").c_str(), 0700);
    ASSERT_EQ(symlink(bus.c_str(), (drm + "/card0/device").c_str()), 0);
    ASSERT_EQ(symlink(drivers.c_str(), (bus + "/driver").c_str()), 0);
    put(bus + "/vendor", "0x10de\n");
    put(bus + "/device", "0x1c82\n");
    put(bus + "/subsystem_vendor", "0x1043\n");
    put(bus + "/subsystem_device", "0x8613\n");
    put(bus + "/boot_vga", "1\n");
    mkdir((drm + "/card0-HDMI-A-1").c_str(), 0700);
    put(drm + "/card0-HDMI-A-1/status", "connected\n");
    put(drm + "/card0-HDMI-A-1/modes", "1920x1080\n1280x720\n1024x768\n");
    mkdir((drm + "/card0-DP-1").c_str(), 0700);
    put(drm + "/card0-DP-1/status", "disconnected\n");
    mkdir((drm + "/card1").c_str(), 0700);
    mkdir((drm + "/card1/device").c_str(), 0700);  // no PCI ids: a platform device
    mkdir((drm + "/card2").c_str(), 0700);
    mkdir((drm + "/card2/device").c_str(), 0700);
    put(drm + "/card2/device/vendor", "0x1234\n");
    put(drm + "/card2/device/device", "0x1111\n");
    mkdir((drm + "/renderD128").c_str(), 0700);
    put(folder.File("pci.ids"),
        "# a few lines in the database's own layout\n"
        "1002  Advanced Micro Devices, Inc. [AMD/ATI]\n"
        "\t1c82  not this one\n"
        "1043  ASUSTeK Computer Inc.\n"
        "10de  NVIDIA Corporation\n"
        "\t1c81  GP107 [GeForce GTX 1050]\n"
        "\t\t1043 8613  not this device's board\n"
        "\t1c82  GP107 [GeForce GTX 1050 Ti]\n"
        "\t\t1043 8612  another board\n"
        "\t\t1043 8613  Phoenix GeForce GTX 1050 Ti\n"
        "\t1c8c  GP107M\n"
        "1234  Technical \x1b[31mCorp\n"
        "C 03  Display controller\n"
        "\t00  VGA compatible controller\n");

    struct Case { std::string ids; std::vector<std::string> lines; } cases[] = {
        {folder.File("pci.ids"),
         {"  card0: NVIDIA Corporation GP107 [GeForce GTX 1050 Ti] (10de:1c82)\n",
          "    Board: Phoenix GeForce GTX 1050 Ti (1043:8613)\n",
          "    Driver: nouveau, at 0000:01:00.0, boot display\n",
          "    Output DP-1: disconnected\n",
          "    Output HDMI-A-1: connected, 1920x1080 first of 3 modes\n",
          "  card1: not a PCI device\n    Driver: none\n",
          "  card2: Technical ?[31mCorp device 1111 (1234:1111)\n"}},
        // Without the database: the numbers.
        {folder.File("no-such.ids"),
         {"  card0: PCI device 10de:1c82\n", "    Board: subsystem (1043:8613)\n", "  card2: PCI device 1234:1111\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ids);
        Ran run = run_in(folder, VESA_PATH,
                         {"W32_DISPLAY=640x480x32@60", "VESA_SYS_ROOT=" + folder.File("sys"), "VESA_PCI_IDS=" + c.ids});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string report = support::ReadFileBytes(folder.File("whatvesa.txt"));
        for (const std::string& line : c.lines)
            EXPECT_NE(report.find(line), std::string::npos) << line << "in:\n" << report;
        EXPECT_EQ(report.find("renderD128"), std::string::npos);
        EXPECT_EQ(report.find("not this"), std::string::npos);
    }
}

}  // namespace
