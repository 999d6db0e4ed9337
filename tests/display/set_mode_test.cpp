// Changing the display setting in place: the screen surface stays the one
// object DCs point at, in the new size and format, blank and wholly changed;
// the system palette stays; a setting that cannot be made changes nothing.
#include <gtest/gtest.h>
#include "display/display.h"
#include "display_env.h"
#include "gdi32/dc_access.h"
#include "surface/surface.h"

#include <cstring>

namespace {

using w32::display::Mode;

// Puts the test process's setting back, whatever a test did.
class SetMode : public ::testing::Test {
protected:
    void TearDown() override { ASSERT_TRUE(w32::display::set_mode(Mode{kScreenWidth, kScreenHeight, kScreenBits, 60})); }
};

struct ModeCase {
    Mode mode;
    w32::PixelFormat format;
    int stride;
};

const ModeCase kModes[] = {
    {{32, 20, 8, 75}, w32::PixelFormat::Indexed8, 32},
    {{33, 7, 16, 60}, w32::PixelFormat::Rgb565, 68},   // rows padded to 4 bytes
    {{13, 9, 24, 85}, w32::PixelFormat::Bgr24, 40},
    {{100, 50, 32, 60}, w32::PixelFormat::Bgrx32, 400},
};

TEST_F(SetMode, ScreenTakesTheNewSizeAndFormatInPlace)
{
    w32::Surface* before = &w32::display::screen();
    uint32_t generation = w32::display::screen_generation();
    for (const ModeCase& c : kModes) {
        const std::string label = std::to_string(c.mode.width) + "x" + std::to_string(c.mode.height) + "x" +
                                  std::to_string(c.mode.bits);
        // Something drawn before the change must not survive it.
        w32::Surface& old = w32::display::screen();
        std::memset(old.pixels, 0x5A, size_t(old.stride) * size_t(old.height));
        (void)w32::display::screen_damage.take();
        w32::display::screen_changed = false;

        ASSERT_TRUE(w32::display::set_mode(c.mode)) << label;
        EXPECT_EQ(w32::display::screen_generation(), ++generation) << label;
        w32::Surface& s = w32::display::screen();
        EXPECT_EQ(&s, before) << label << ": DCs keep pointing at the one screen object";
        EXPECT_EQ(s.width, c.mode.width) << label;
        EXPECT_EQ(s.height, c.mode.height) << label;
        EXPECT_EQ(s.bits, c.mode.bits) << label;
        EXPECT_EQ(s.format, c.format) << label;
        EXPECT_EQ(s.stride, c.stride) << label;
        EXPECT_TRUE(s.is_screen) << label;
        ASSERT_NE(s.pixels, nullptr) << label;
        bool blank = true;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width * s.bits / 8; ++x) blank = blank && s.pixels[s.stride * y + x] == 0;
        EXPECT_TRUE(blank) << label;

        const Mode& m = w32::display::mode();
        EXPECT_EQ(m.width, c.mode.width) << label;
        EXPECT_EQ(m.height, c.mode.height) << label;
        EXPECT_EQ(m.bits, c.mode.bits) << label;
        EXPECT_EQ(m.hz, c.mode.hz) << label;

        const w32::display::Box d = w32::display::screen_damage.take();
        EXPECT_EQ(d.left, 0) << label;
        EXPECT_EQ(d.top, 0) << label;
        EXPECT_EQ(d.right, c.mode.width) << label;
        EXPECT_EQ(d.bottom, c.mode.height) << label;
        EXPECT_TRUE(w32::display::screen_changed.load()) << label;
    }
}

TEST_F(SetMode, DrawingAfterTheChangeUsesTheNewFormat)
{
    ASSERT_TRUE(w32::display::set_mode(Mode{20, 10, 24, 60}));
    HDC dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, 20, 10});
    ASSERT_NE(dc, nullptr);
    SetPixel(dc, 19, 9, RGB(0x12, 0x34, 0x56));
    const w32::Surface& s = w32::display::screen();
    const uint8_t* p = s.pixels + s.stride * 9 + 3 * 19;
    EXPECT_EQ(p[0], 0x56);
    EXPECT_EQ(p[1], 0x34);
    EXPECT_EQ(p[2], 0x12);
    DeleteDC(dc);
}

TEST_F(SetMode, SystemPaletteStays)
{
    ASSERT_TRUE(w32::display::set_mode(Mode{16, 16, 8, 60}));
    const uint32_t generation = w32::system_palette_generation();
    PALETTEENTRY before[256];
    std::memcpy(before, w32::system_palette(), sizeof before);
    ASSERT_TRUE(w32::display::set_mode(Mode{24, 8, 8, 60}));
    ASSERT_TRUE(w32::display::set_mode(Mode{24, 8, 16, 60}));
    EXPECT_EQ(w32::system_palette_generation(), generation);
    EXPECT_EQ(std::memcmp(before, w32::system_palette(), sizeof before), 0);
}

TEST_F(SetMode, SettingThatCannotBeMadeChangesNothing)
{
    const Mode bad[] = {{0, 10, 16, 60}, {10, 0, 16, 60}, {10, 10, 12, 60}, {-5, 10, 32, 60}, {70000, 2, 32, 60}};
    for (const Mode& m : bad) {
        const uint8_t* pixels = w32::display::screen().pixels;
        const uint32_t generation = w32::display::screen_generation();
        EXPECT_FALSE(w32::display::set_mode(m)) << m.width << "x" << m.height << "x" << m.bits;
        EXPECT_EQ(w32::display::screen().pixels, pixels);
        EXPECT_EQ(w32::display::screen_generation(), generation);
        EXPECT_EQ(w32::display::screen().width, kScreenWidth);
        EXPECT_EQ(w32::display::mode().width, kScreenWidth);
        EXPECT_EQ(w32::display::mode().bits, kScreenBits);
    }
}

}  // namespace
