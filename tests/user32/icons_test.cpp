#include <windows.h>
#include <gtest/gtest.h>

#include "user32/icons.h"
#include "user32/resources.h"

#include <array>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

std::vector<unsigned char> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

void put16(std::vector<unsigned char>& v, unsigned x) { v.push_back(x & 0xFF); v.push_back((x >> 8) & 0xFF); }
void put32(std::vector<unsigned char>& v, unsigned x) { put16(v, x & 0xFFFF); put16(v, x >> 16); }

// A 2 x 2, 1-bit icon image as resources keep it: palette black and white;
// colour rows (bottom up) "10" then "01"; the mask makes the bottom-left
// pixel transparent.
std::vector<unsigned char> tiny_dib()
{
    std::vector<unsigned char> dib;
    put32(dib, 40); put32(dib, 2); put32(dib, 4); put16(dib, 1); put16(dib, 1);
    for (int i = 0; i < 6; ++i) put32(dib, 0);
    put32(dib, 0x000000); put32(dib, 0xFFFFFF);            // palette (BGRX)
    put32(dib, 0x80);                                       // bottom row: 1 0
    put32(dib, 0x40);                                       // top row: 0 1
    put32(dib, 0x80);                                       // mask bottom row: left transparent
    put32(dib, 0x00);                                       // mask top row
    return dib;
}

TEST(Icons, TarnelsIconFromItsCompiledResources)
{
    std::vector<unsigned char> file = read_file(std::string(TESTS_SOURCE_DIR) + "/../runner/GenericIcon.ico");
    ASSERT_EQ(file.size(), 766u);
    HINSTANCE self = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(self, "GenericIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(self, "GENERICICON"), icon) << "names ignore case; loaded once";
    const w32::user::IconImage* image = w32::user::icon_image(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    // Every pixel as the .ico file has it (4 bits, rows bottom up, then the mask).
    const unsigned char* dib = file.data() + 22;
    const unsigned char* palette = dib + 40;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            unsigned byte = dib[40 + 64 + (31 - y) * 16 + x / 2];
            unsigned index = (x & 1) ? byte & 0xF : byte >> 4;
            uint32_t expected = 0xFF000000u | palette[index * 4 + 2] << 16 | palette[index * 4 + 1] << 8 |
                                palette[index * 4];
            bool masked = dib[40 + 64 + 32 * 16 + (31 - y) * 4 + x / 8] & (0x80 >> (x % 8));
            ASSERT_EQ(image->pixels[size_t(y * 32 + x)], masked ? 0u : expected) << x << "," << y;
        }
}

TEST(Icons, AGroupGivesItsLargestColourImageOfTheIconSize)
{
    HINSTANCE self = GetModuleHandleA(nullptr);
    for (LPCSTR name : {static_cast<LPCSTR>("SizesIcon"), static_cast<LPCSTR>(MAKEINTRESOURCEA(101))}) {
        HICON icon = LoadIconA(self, name);
        ASSERT_NE(icon, nullptr);
        const w32::user::IconImage* image = w32::user::icon_image(icon);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, 32);
        EXPECT_EQ(image->height, 32);
        EXPECT_EQ(image->pixels[0], 0xFF00FF00u) << "the 8-bit 32 x 32 image is the green one";
        EXPECT_EQ(image->pixels[1], 0xFF000000u);
    }
    EXPECT_EQ(LoadIconA(self, "GenericMenu"), nullptr) << "a menu is not an icon";
    EXPECT_EQ(LoadIconA(self, "Missing"), nullptr);
    EXPECT_EQ(LoadIconA(self, MAKEINTRESOURCEA(1)), nullptr) << "an image number is not a group";
}

std::vector<unsigned char> group(std::initializer_list<std::array<unsigned, 4>> images)
{
    // Each image: width, height, bits, RT_ICON id.
    std::vector<unsigned char> g;
    put16(g, 0); put16(g, 1); put16(g, unsigned(images.size()));
    for (const auto& i : images) {
        g.push_back(uint8_t(i[0])); g.push_back(uint8_t(i[1])); g.push_back(0); g.push_back(0);
        put16(g, 1); put16(g, i[2]); put32(g, 100); put16(g, i[3]);
    }
    return g;
}

TEST(Icons, TheChoiceWithinAGroup)
{
    struct Case {
        std::vector<unsigned char> data;
        int wanted;
        unsigned id;
    };
    const Case cases[] = {
        {group({{16, 16, 8, 1}, {32, 32, 4, 2}, {32, 32, 8, 3}, {48, 48, 8, 4}}), 32, 3},
        {group({{16, 16, 8, 1}, {32, 32, 4, 2}, {32, 32, 8, 3}, {48, 48, 8, 4}}), 16, 1},
        {group({{16, 16, 4, 1}, {64, 64, 4, 2}}), 32, 1},  // nearest size
        {group({{0, 0, 32, 7}}), 256, 7},                  // 0 stands for 256
        {group({}), 32, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w32::user::choose_group_icon(c.data.data(), c.data.size(), c.wanted), c.id);
    std::vector<unsigned char> good = group({{32, 32, 8, 3}});
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<unsigned char> part(good.begin(), good.begin() + cut);
        EXPECT_EQ(w32::user::choose_group_icon(part.data(), part.size(), 32), 0u) << "cut at " << cut;
    }
}

TEST(Icons, ImagesDecodeAndDamagedOnesAreRefused)
{
    std::vector<unsigned char> good = tiny_dib();
    w32::user::IconImage image;
    ASSERT_TRUE(w32::user::decode_icon_dib(good.data(), good.size(), image));
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels[0], 0xFF000000u);  // top row: black, white
    EXPECT_EQ(image.pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(image.pixels[2], 0u);           // bottom-left: masked out
    EXPECT_EQ(image.pixels[3], 0xFF000000u);
    for (size_t cut = 0; cut < good.size(); ++cut) {
        std::vector<unsigned char> part(good.begin(), good.begin() + cut);
        EXPECT_FALSE(w32::user::decode_icon_dib(part.data(), part.size(), image)) << "cut at " << cut;
    }
    std::vector<unsigned char> huge_header = good;
    huge_header[0] = 0xF0; huge_header[3] = 0x7F;
    EXPECT_FALSE(w32::user::decode_icon_dib(huge_header.data(), huge_header.size(), image));
}

TEST(Icons, StockIconsAndCursor)
{
    HICON info = LoadIconA(nullptr, IDI_ASTERISK);
    HICON stop = LoadIconA(nullptr, IDI_HAND);
    HICON app = LoadIconA(nullptr, IDI_APPLICATION);
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    ASSERT_TRUE(info && stop && app && arrow);
    EXPECT_NE(info, stop);
    EXPECT_NE(HICON(arrow), app) << "same number, different kind";
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(5)), nullptr);
    const w32::user::IconImage* image = w32::user::icon_image(stop);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->pixels[16 * 32 + 4], 0xFFFF0000u) << "the stop sign is red";
}

}  // namespace
