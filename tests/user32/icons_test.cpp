#include <windows.h>
#include <gtest/gtest.h>

#include "user32/icons.h"
#include "user32/resources.h"

#include <fstream>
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

// A 2 x 2, 1-bit icon: palette black and white; colour rows (bottom up)
// "10" then "01"; the mask makes the bottom-left pixel transparent.
std::vector<unsigned char> tiny_icon()
{
    std::vector<unsigned char> dib;
    put32(dib, 40); put32(dib, 2); put32(dib, 4); put16(dib, 1); put16(dib, 1);
    for (int i = 0; i < 6; ++i) put32(dib, 0);
    put32(dib, 0x000000); put32(dib, 0xFFFFFF);            // palette (BGRX)
    put32(dib, 0x80000000u >> 24);                          // bottom row: 1 0 -> bytes 0x80
    put32(dib, 0x40);                                       // top row: 0 1
    put32(dib, 0x80);                                       // mask bottom row: left transparent
    put32(dib, 0x00);                                       // mask top row
    std::vector<unsigned char> ico;
    put16(ico, 0); put16(ico, 1); put16(ico, 1);
    ico.push_back(2); ico.push_back(2); ico.push_back(2); ico.push_back(0);
    put16(ico, 1); put16(ico, 1); put32(ico, unsigned(dib.size())); put32(ico, 22);
    ico.insert(ico.end(), dib.begin(), dib.end());
    return ico;
}

TEST(Icons, FromTheResourceScript)
{
    static std::vector<unsigned char> generic = read_file(std::string(TESTS_SOURCE_DIR) + "/../runner/GenericIcon.ico");
    static std::vector<unsigned char> tiny = tiny_icon();
    ASSERT_EQ(generic.size(), 766u);
    static const w32::EmbeddedFile files[] = {{"GenericIcon.ico", generic.data(), generic.size()},
                                              {"tiny.ico", tiny.data(), tiny.size()}};
    static const w32::EmbeddedResources resources = {
        "test.rc",
        "// test resources\nGenericIcon ICON \"GenericIcon.ico\"\n101 ICON \"tiny.ico\"\nOther MENU\n",
        files,
        2};
    static w32::ResourceRegistration registration(&resources);

    HINSTANCE self = GetModuleHandleA(nullptr);
    HICON icon = LoadIconA(self, "GenericIcon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(LoadIconA(self, "GENERICICON"), icon) << "names ignore case; loaded once";
    const w32::user::IconImage* image = w32::user::icon_image(icon);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->width, 32);
    EXPECT_EQ(image->height, 32);
    // The file's top-left pixel: the high nibble of the last colour row.
    const unsigned char* dib = generic.data() + 22;
    const unsigned char* palette = dib + 40;
    unsigned index = dib[40 + 64 + 31 * 16] >> 4;
    uint32_t expected = 0xFF000000u | palette[index * 4 + 2] << 16 | palette[index * 4 + 1] << 8 | palette[index * 4];
    bool masked = dib[40 + 64 + 32 * 16 + 31 * 4] & 0x80;
    EXPECT_EQ(image->pixels[0], masked ? 0u : expected);

    HICON small = LoadIconA(self, MAKEINTRESOURCEA(101));
    ASSERT_NE(small, nullptr);
    image = w32::user::icon_image(small);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->width, 2);
    EXPECT_EQ(image->pixels[0], 0xFF000000u);  // top row: black, white
    EXPECT_EQ(image->pixels[1], 0xFFFFFFFFu);
    EXPECT_EQ(image->pixels[2], 0u);           // bottom-left: masked out
    EXPECT_EQ(image->pixels[3], 0xFF000000u);

    EXPECT_EQ(LoadIconA(self, "Other"), nullptr) << "a menu is not an icon";
    EXPECT_EQ(LoadIconA(self, "Missing"), nullptr);
}

TEST(Icons, CorruptFilesAreRefused)
{
    std::vector<unsigned char> good = tiny_icon();
    w32::user::IconImage image;
    EXPECT_TRUE(w32::user::decode_icon(good.data(), good.size(), 32, image));
    for (size_t cut = 0; cut < good.size(); ++cut)
        EXPECT_FALSE(w32::user::decode_icon(good.data(), cut, 32, image)) << "cut at " << cut;
    std::vector<unsigned char> wrong_offset = good;
    wrong_offset[18] = 0xF0;
    EXPECT_FALSE(w32::user::decode_icon(wrong_offset.data(), wrong_offset.size(), 32, image));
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
