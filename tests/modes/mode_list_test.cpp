// The display's mode list: the W32_MODES text, the default list, and which
// offered mode a request names.
#include <gtest/gtest.h>
#include <windows.h>
#include "display/modes.h"

#include <cstring>
#include <set>
#include <string>
#include <tuple>

using w32::display::Mode;
using w32::display::ModeMark;
using w32::display::OfferedMode;

namespace {

// Accepted rows fill modes and leave says out; refused rows leave modes empty and give a fragment
// that the error text must contain.
struct ListCase {
    const char* text;
    bool ok;
    std::vector<OfferedMode> modes;
    const char* says = "";  // part of the error message
};

// Blanks around an item are accepted, as before the comma in "1024x768x32@60!fail ,1024x768x24",
// but blanks inside one are not. A missing rate reads as 60, and a mark may be in capitals. Two
// items clash when size, depth and rate all agree, whatever their marks: 800x600x8@60 and
// 800x600x8@60!fail are refused together, while 640x480x32 at 60 and at 75 is a good list.
const ListCase kListCases[] = {
    {"800x600x16@75", true, {{{800, 600, 16, 75}, ModeMark::none}}},
    {"640x480x8@60,800x600x8@60,640x480x16@60",
     true,
     {{{640, 480, 8, 60}, ModeMark::none}, {{800, 600, 8, 60}, ModeMark::none}, {{640, 480, 16, 60}, ModeMark::none}}},
    {"1024x768x16@60!restart, 1024x768x32@60!fail ,1024x768x24",
     true,
     {{{1024, 768, 16, 60}, ModeMark::restart},
      {{1024, 768, 32, 60}, ModeMark::fail},
      {{1024, 768, 24, 60}, ModeMark::none}}},
    {"640x480x32@85!FAIL", true, {{{640, 480, 32, 85}, ModeMark::fail}}},
    {"640x480x32@60,640x480x32@75", true, {{{640, 480, 32, 60}, ModeMark::none}, {{640, 480, 32, 75}, ModeMark::none}}},
    {"16384x16384x32@60", true, {{{16384, 16384, 32, 60}, ModeMark::none}}},
    // Refused.
    {"", false, {}, "empty"},
    {"640x480x8@60,", false, {}, "item 2 is empty"},
    {",640x480x8@60", false, {}, "item 1 is empty"},
    {"640x480x8@60,,800x600x8@60", false, {}, "item 2 is empty"},
    {"640x480x15@60", false, {}, "item 1 \"640x480x15@60\" is not"},
    {"640x480x8@60!later", false, {}, "mark"},
    {"640x480x8@60!", false, {}, "mark"},
    {"640x480x8@60!fail!restart", false, {}, "mark"},
    {"639x480x8@60", false, {}, "smaller than 640 x 480"},
    {"640x479x32@60", false, {}, "smaller than 640 x 480"},
    {"800x600x8@60,320x200x8@70", false, {}, "item 2 \"320x200x8@70\" is smaller"},
    {"1x1x32", false, {}, "smaller"},
    {"800x600x8@60,800x600x8@60!fail", false, {}, "twice"},
    {"800x600x8@60;1024x768x8@60", false, {}, "is not"},
    {"800 x 600 x 8", false, {}, "is not"},
    {"800x600x8@60\n", false, {}, "is not"},
};

TEST(ModeList, ParsesAsATable)
{
    for (const ListCase& c : kListCases) {
        SCOPED_TRACE(c.text);
        // The list starts with one made-up mode, 1x2x3@4. An accepted list has to replace it
        // rather than add to it, and a refused one has to leave a single entry.
        std::vector<OfferedMode> modes{{{1, 2, 3, 4}, ModeMark::none}};
        std::string error;
        ASSERT_EQ(w32::display::parse_mode_list(c.text, modes, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.says), std::string::npos) << error;
            ASSERT_EQ(modes.size(), 1u) << "a refused list leaves the old one";
            continue;
        }
        // The sizes must agree before the loop runs, since it indexes c.modes by positions in
        // modes.
        ASSERT_EQ(modes.size(), c.modes.size());
        for (size_t i = 0; i < modes.size(); ++i) {
            EXPECT_TRUE(w32::display::same_mode(modes[i].mode, c.modes[i].mode)) << i;
            EXPECT_EQ(modes[i].mark, c.modes[i].mark) << i;
        }
    }
    std::vector<OfferedMode> modes;
    std::string error;
    EXPECT_FALSE(w32::display::parse_mode_list(nullptr, modes, error));
}

TEST(ModeList, MessageShowsNoControlBytesAndStaysShort)
{
    std::vector<OfferedMode> modes;
    std::string error;
    // The first item is valid, so the refusal falls on the second, which is 504 characters long
    // and begins with an escape character. A message that quoted it whole would fail both checks
    // below.
    const std::string text = "800x600x8@60,\x1b[2J" + std::string(500, 'x');
    ASSERT_FALSE(w32::display::parse_mode_list(text.c_str(), modes, error));
    EXPECT_EQ(error.find('\x1b'), std::string::npos);
    EXPECT_LT(error.size(), 160u);
}

TEST(ModeList, DefaultOffersTheWholeGridAtThreeRates)
{
    const auto modes = w32::display::default_mode_list();
    std::set<std::tuple<int, int, int, int>> offered;
    for (const OfferedMode& m : modes) {
        EXPECT_TRUE(w32::display::large_enough(m.mode));
        EXPECT_EQ(m.mark, ModeMark::none);
        // insert returns false in second when the tuple is already in the set, so a repeated mode
        // shows here.
        EXPECT_TRUE(offered.insert({m.mode.width, m.mode.height, m.mode.bits, m.mode.hz}).second) << "listed twice";
    }
    const int sizes[9][2] = {{640, 480},   {800, 600},   {1024, 768},  {1152, 864}, {1280, 1024},
                             {1600, 1200}, {1800, 1440}, {1920, 1440}, {2048, 1536}};
    for (const auto& size : sizes)
        for (int bits : {8, 16, 24, 32})
            for (int hz : {60, 75, 85})
                EXPECT_TRUE(offered.count({size[0], size[1], bits, hz})) << size[0] << "x" << size[1] << "x" << bits
                                                                         << "@" << hz;
    EXPECT_TRUE(offered.count({1920, 1080, 32, 60})) << "a wide mode";
    // The grid alone is 9 sizes by 4 depths by 3 rates, 108 modes. 1920x1080 is not one of the
    // nine sizes, so the total has to be larger.
    EXPECT_GT(modes.size(), 9u * 4u * 3u);
    // Depths outer; within a depth by size, then by rate.
    for (size_t i = 1; i < modes.size(); ++i) {
        // std::tie compares from left to right, so 2048x1536x8@85 comes before 640x480x16@60. The
        // strict comparison also rules out equal neighbours.
        const Mode& a = modes[i - 1].mode;
        const Mode& b = modes[i].mode;
        EXPECT_TRUE(std::tie(a.bits, a.width, a.height, a.hz) < std::tie(b.bits, b.width, b.height, b.hz)) << i;
    }
}

TEST(ModeList, RequestNamesAnOfferedMode)
{
    std::vector<OfferedMode> modes;
    std::string error;
    // 70 Hz is listed ahead of 60 and 85, so a default-rate request that gives index 0 has taken
    // the first listed mode, not the lowest or highest rate.
    ASSERT_TRUE(w32::display::parse_mode_list(
        "1024x768x16@70,1024x768x16@60,1024x768x16@85,800x600x8@72!restart,800x600x32@60", modes, error));
    // Rates 0 and 1 both ask for the default, but 2 is an ordinary rate: 800x600x32@2 finds
    // nothing although 800x600x32@60 is offered.
    struct Case {
        Mode wanted;
        int index;  // -1: not offered
    } cases[] = {
        {{1024, 768, 16, 60}, 1},  {{1024, 768, 16, 85}, 2}, {{1024, 768, 16, 75}, -1},  // a rate not offered
        {{1024, 768, 16, 0}, 0},   {{1024, 768, 16, 1}, 0},                              // the default rate: first listed
        {{1024, 768, 32, 60}, -1}, {{1024, 600, 16, 60}, -1}, {{800, 600, 8, 0}, 3},
        {{800, 600, 8, 72}, 3},    {{800, 600, 32, 2}, -1},   {{-1, 600, 32, 60}, -1},
    };
    for (const Case& c : cases) {
        const OfferedMode* found = w32::display::find_offered(modes, c.wanted);
        // The subtraction gives an index only because found points into modes itself; a pointer to
        // a copy would make it meaningless.
        const int index = found ? int(found - modes.data()) : -1;
        EXPECT_EQ(index, c.index) << c.wanted.width << "x" << c.wanted.height << "x" << c.wanted.bits << "@"
                                  << c.wanted.hz;
    }
}

}  // namespace

namespace {

// Programs keep tables of records and copy them whole; the fields they read
// sit where the documented layout puts them.
TEST(DevMode, DocumentedLayout)
{
    EXPECT_EQ(sizeof(DEVMODEA), 156u);
    DEVMODEA dm;
    std::memset(&dm, 0, sizeof dm);
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL | DM_DISPLAYFREQUENCY;
    dm.dmBitsPerPel = 16;
    dm.dmPelsWidth = 1024;
    dm.dmPelsHeight = 768;
    dm.dmDisplayFrequency = 75;
    unsigned char bytes[156];
    std::memcpy(bytes, &dm, sizeof bytes);
    // Bytes are joined lowest first: 0x9C and 0x00 at offset 36 give 156, the value put in dmSize.
    // Reading by offset checks the layout without relying on the field names.
    auto word = [&](size_t at) { return unsigned(bytes[at] | bytes[at + 1] << 8); };
    auto dword = [&](size_t at) { return word(at) | word(at + 2) << 16; };
    EXPECT_EQ(word(36), 156u);
    // The four field flags add up to this: 0x40000 for depth, 0x80000 for width, 0x100000 for
    // height and 0x400000 for frequency.
    EXPECT_EQ(dword(40), 0x005C0000u);
    EXPECT_EQ(dword(104), 16u);
    EXPECT_EQ(dword(108), 1024u);
    EXPECT_EQ(dword(112), 768u);
    EXPECT_EQ(dword(120), 75u);
    // The flag values are the documented ones.
    EXPECT_EQ(CDS_UPDATEREGISTRY, 1);
    EXPECT_EQ(CDS_TEST, 2);
    EXPECT_EQ(DISP_CHANGE_RESTART, 1);
    EXPECT_EQ(DISP_CHANGE_FAILED, -1);
    EXPECT_EQ(DISP_CHANGE_BADMODE, -2);
    EXPECT_EQ(ENUM_CURRENT_SETTINGS, 0xFFFFFFFFu);
    EXPECT_EQ(ENUM_REGISTRY_SETTINGS, 0xFFFFFFFEu);
}

}  // namespace
