// Window DCs on the screen: drawing lands at the window's origin, stays inside
// its clip, and reports the changed area to the display.
#include "canvas.h"
#include "display/display.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <vector>

namespace {

w32::Surface& headless_screen()
{
    setenv("W32_PRESENTER", "headless", 1);
    return w32::display::screen();
}

// R, G, B of a screen pixel.
std::vector<int> screen_rgb(int x, int y)
{
    uint8_t rgb[3];
    w32::surface_to_rgb24(headless_screen(), x, y, 1, rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

}  // namespace

TEST(ScreenDcTest, DrawsAtTheOriginInsideTheClip)
{
    w32::Surface& screen = headless_screen();
    ASSERT_TRUE(screen.pixels);
    const RECT clip{100, 50, 110, 58};
    HDC dc = w32::gdi::create_screen_dc(100, 50, clip);
    ASSERT_NE(dc, nullptr);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const RECT big{-20, -20, 40, 40};
    FillRect(dc, &big, red);
    DeleteObject(red);
    EXPECT_EQ(screen_rgb(100, 50), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(screen_rgb(109, 57), (std::vector<int>{255, 0, 0}));
    EXPECT_EQ(screen_rgb(110, 57), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(screen_rgb(99, 50), (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(screen_rgb(100, 58), (std::vector<int>{0, 0, 0}));
    // Client coordinates read back; outside the clip is invalid.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 10, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, -1, 0), CLR_INVALID);

    // Moved: the same DC now draws at the new place.
    w32::gdi::set_screen_dc_geometry(dc, 200, 60, RECT{200, 60, 204, 64});
    SetPixel(dc, 1, 1, RGB(0, 0, 255));
    EXPECT_EQ(screen_rgb(201, 61), (std::vector<int>{0, 0, 255}));
    EXPECT_EQ(SetPixel(dc, 5, 1, RGB(0, 0, 255)), CLR_INVALID);
    DeleteDC(dc);
}

TEST(ScreenDcTest, BlitsBetweenScreenAndMemoryInTheScreensFormat)
{
    w32::Surface& screen = headless_screen();
    HDC dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, screen.width, screen.height});
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), screen.bits);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), w32::display::mode().width);
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 8, 8);
    HGDIOBJ old = SelectObject(memory, bitmap);
    EXPECT_EQ(GetDeviceCaps(memory, BITSPIXEL), screen.bits);
    SetPixel(memory, 3, 4, RGB(255, 255, 0));
    BitBlt(dc, 300, 300, 8, 8, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(screen_rgb(303, 304), (std::vector<int>{255, 255, 0}));
    BitBlt(dc, 400, 300, 8, 8, dc, 300, 300, SRCCOPY);  // screen to screen
    EXPECT_EQ(GetPixel(dc, 403, 304), RGB(255, 255, 0));
    // The window DC of the whole screen reads back what the display shows.
    HDC whole = CreateCompatibleDC(nullptr);
    EXPECT_EQ(GetDeviceCaps(whole, BITSPIXEL), screen.bits);
    DeleteDC(whole);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    DeleteDC(dc);
}

TEST(ScreenDcTest, ResetPutsTheDefaultsBack)
{
    w32::Surface& screen = headless_screen();
    HDC dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, screen.width, screen.height});
    HPEN pen = CreatePen(PS_SOLID, 3, RGB(1, 2, 3));
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(9, 9, 9));
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 5, 5, nullptr);
    w32::gdi::reset_dc_state(dc);
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(SetBkMode(dc, OPAQUE), OPAQUE);
    POINT p{};
    MoveToEx(dc, 0, 0, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_TRUE(DeleteObject(pen));  // no longer selected
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), GetStockObject(BLACK_PEN));
    DeleteDC(dc);
}
