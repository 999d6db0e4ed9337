// gdiprobe writes a complete, readable catalogue; probediff counts exactly the
// pixels that differ, notices missing cases and judges text by its layout.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;
namespace fs = std::filesystem;

namespace {

struct Output {
    int status = -1;
    std::string text;
};

// Runs a program without a shell; stdout goes to a file that is read back.
Output RunProgram(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv = {})
{
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e)
        env.push_back(*e);
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    std::string outPath = (fs::temp_directory_path() / ("probe-out-" + std::to_string(getpid()))).string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    pid_t pid;
    Output out;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) == 0) {
        int status;
        waitpid(pid, &status, 0);
        out.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    std::ifstream in(outPath);
    std::stringstream s;
    s << in.rdbuf();
    out.text = s.str();
    fs::remove(outPath);
    return out;
}

std::vector<unsigned char> ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFile(const fs::path& p, const std::vector<unsigned char>& bytes)
{
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The catalogue is drawn once for all tests; each test works on copies.
class Probe : public ::testing::Test {
protected:
    static fs::path root, ours;
    static std::vector<std::string> names;
    static void SetUpTestSuite()
    {
        root = fs::temp_directory_path() / ("gdiprobe-test-" + std::to_string(getpid()));
        ours = root / "ours";
        fs::create_directories(ours);
        Output run = RunProgram({GDIPROBE_PATH, ours.string()}, {"W32_PRESENTER=headless", "W32_DISPLAY=640x480x16@60"});
        ASSERT_EQ(run.status, 0);
        std::ifstream index(ours / "index.txt");
        for (std::string line; std::getline(index, line);)
            names.push_back(line);
    }
    static void TearDownTestSuite() { fs::remove_all(root); }

    fs::path Copy(const char* name)
    {
        fs::path to = root / name;
        fs::remove_all(to);
        fs::copy(ours, to);
        return to;
    }
    // Byte offset of pixel (x, y) in a case file: after the header's last line.
    static size_t PixelOffset(const std::vector<unsigned char>& file, int x, int y)
    {
        std::string text(file.begin(), file.end());
        size_t data = text.find("\n255\n") + 5;
        return data + 3 * size_t(y * 48 + x);
    }
    Output Diff(const fs::path& ref) { return RunProgram({PROBEDIFF_PATH, ours.string(), ref.string(), "--quiet"}); }
};
fs::path Probe::root, Probe::ours;
std::vector<std::string> Probe::names;

TEST_F(Probe, EveryListedCaseIsAFullImageOfItsName)
{
    ASSERT_GT(names.size(), 150u);
    std::set<std::string> unique(names.begin(), names.end());
    EXPECT_EQ(unique.size(), names.size());
    for (const char* expected : {"rect_pen_plain", "rect_wide8_both", "ellipse_size30", "line_clip0", "blt_overlap_rd",
                                 "palette_rect", "pixel_outside", "text_clip_part"})
        EXPECT_TRUE(unique.count(expected)) << expected;
    for (const auto& name : names) {
        auto file = ReadFile(ours / (name + ".ppm"));
        std::string head(file.begin(), file.begin() + std::min<size_t>(file.size(), 200));
        EXPECT_EQ(head.rfind("P6\n# gdiprobe case=" + name + " bits=16\n", 0), 0u) << name;
        EXPECT_EQ(file.size(), PixelOffset(file, 0, 0) + 3 * 48 * 48) << name;
    }
}

TEST_F(Probe, SameCataloguesMatch)
{
    Output out = Diff(ours);
    EXPECT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find(std::to_string(names.size()) + " cases: " + std::to_string(names.size()) + " match, 0 differ"),
              std::string::npos)
        << out.text;
}

TEST_F(Probe, CountsExactlyTheChangedPixelsAndNamesMissingCases)
{
    fs::path ref = Copy("changed");
    auto file = ReadFile(ref / "blt_copy.ppm");
    for (auto [x, y] : {std::pair{0, 0}, {47, 0}, {47, 47}})
        file[PixelOffset(file, x, y) + 1] ^= 0x80;
    WriteFile(ref / "blt_copy.ppm", file);
    fs::remove(ref / "line_poly.ppm");

    Output out = Diff(ref);
    EXPECT_EQ(out.status, 1);
    EXPECT_NE(out.text.find("blt_copy                       3 differ"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("(47,47) ours"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("line_poly                  MISSING"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find(" match, 2 differ (some missing)"), std::string::npos) << out.text;
}

// A one-case catalogue made by hand: white but for the given dark pixels.
void MakeCase(const fs::path& dir, const char* clip, const std::vector<std::pair<int, int>>& ink)
{
    fs::create_directories(dir);
    std::ofstream(dir / "index.txt") << "text_case\n";
    std::string head = std::string("P6\n# gdiprobe case=text_case bits=32\n# clip ") + clip + "\n48 48\n255\n";
    std::vector<unsigned char> file(head.begin(), head.end());
    file.resize(file.size() + 3 * 48 * 48, 255);
    for (auto [x, y] : ink)
        file[head.size() + 3 * size_t(y * 48 + x)] = 0;
    WriteFile(dir / "text_case.ppm", file);
}

TEST_F(Probe, TextIsJudgedByLayoutNotPixels)
{
    // Glyphs differ between fonts: a box of ink a pixel or two away still
    // matches; ink outside the clip rectangle, or none at all, does not.
    fs::path a = root / "text_a", near = root / "text_near", out = root / "text_out", blank = root / "text_blank";
    MakeCase(a, "5 5 30 14", {{6, 6}, {20, 12}, {12, 9}});
    MakeCase(near, "5 5 30 14", {{7, 7}, {22, 12}});
    MakeCase(out, "5 5 30 14", {{7, 7}, {22, 12}, {40, 40}});
    MakeCase(blank, "5 5 30 14", {});
    auto diff = [&](const fs::path& ref) { return RunProgram({PROBEDIFF_PATH, a.string(), ref.string()}); };

    Output r = diff(near);
    EXPECT_EQ(r.status, 0) << r.text;
    EXPECT_NE(r.text.find("layout ok"), std::string::npos) << r.text;
    r = diff(out);
    EXPECT_EQ(r.status, 1) << r.text;
    EXPECT_NE(r.text.find("LAYOUT DIFF  ink ours (6,6)-(20,12) ref (7,7)-(40,40)  outside clip ours 0 ref 1"),
              std::string::npos)
        << r.text;
    r = diff(blank);
    EXPECT_EQ(r.status, 1) << r.text;
    EXPECT_NE(r.text.find("ref none"), std::string::npos) << r.text;
}

} // namespace
