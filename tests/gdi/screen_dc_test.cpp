// Window DCs on the screen: drawing lands at the window's origin, stays inside
// its clip, and reports the changed area to the display.
#include "canvas.h"
#include "display/display.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <sched.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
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

namespace {

// Whether a taken box holds the screen pixel (x, y).
bool holds(const w32::display::Box& b, int x, int y) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }

}  // namespace

// SetPixel keeps a rectangle where it needs no damage of its own (the clip
// cut to the damage box) for as long as nothing took the box: each pixel
// after a take is damage again, wherever the pixels before it went.
TEST(ScreenDcTest, SetPixelDamagesEachPixelAfterATake)
{
    headless_screen();
    HDC dc = w32::gdi::create_screen_dc(30, 20, RECT{30, 20, 130, 120});
    const POINT after[] = {{10, 10}, {10, 11}, {0, 0}, {99, 99}, {49, 49}, {50, 50}, {10, 10}};
    for (const POINT p : after) {
        for (int x = 0; x < 50; ++x)
            for (int y = 0; y < 50; ++y) SetPixel(dc, x, y, PALETTEINDEX(x & 15));
        (void)w32::display::screen_damage.take();
        ASSERT_NE(SetPixel(dc, p.x, p.y, PALETTEINDEX(9)), CLR_INVALID);
        const w32::display::Box b = w32::display::screen_damage.take();
        EXPECT_TRUE(holds(b, p.x + 30, p.y + 20)) << p.x << "," << p.y << ": box " << b.left << "," << b.top
                                                  << "-" << b.right << "," << b.bottom;
    }
    DeleteDC(dc);
}

// The scan-out takes the box on its own thread while SetPixel draws, in the
// runner's column order: every pixel must be in some take. Each round is
// checked on its own, and the rounds draw over each other. The taker has
// taken once before a round draws, and rounds go on (for up to 20 s on a
// loaded machine) until one ran beside several takes. Given one CPU, the drawing lets the taker in between
// columns, where otherwise it would rarely be let in at all.
TEST(ScreenDcTest, SetPixelLosesNoDamageToAConcurrentTaker)
{
    headless_screen();
    constexpr int kW = 300, kH = 200;
    HDC dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, kW, kH});
    cpu_set_t cpus;
    const bool one_cpu = sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) < 2;
    size_t most_takes = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; (round < 8 || most_takes < 4) && std::chrono::steady_clock::now() < until; ++round) {
        (void)w32::display::screen_damage.take();
        std::atomic<bool> done{false};
        std::atomic<int> takes{0};
        std::vector<w32::display::Box> taken;
        std::thread taker([&] {
            while (!done.load(std::memory_order_acquire)) {
                if (const w32::display::Box b = w32::display::screen_damage.take(); !b.empty()) taken.push_back(b);
                takes.fetch_add(1, std::memory_order_release);
                if (one_cpu) std::this_thread::yield();
            }
        });
        while (takes.load(std::memory_order_acquire) == 0) std::this_thread::yield();
        for (int x = 0; x < kW; ++x) {
            for (int y = 0; y < kH; ++y) SetPixel(dc, x, y, PALETTEINDEX((x + y + round) & 15));
            if (one_cpu) std::this_thread::yield();
        }
        done.store(true, std::memory_order_release);
        taker.join();
        if (const w32::display::Box b = w32::display::screen_damage.take(); !b.empty()) taken.push_back(b);
        std::vector<char> covered(size_t(kW) * kH, 0);
        for (const w32::display::Box& b : taken)
            for (int y = std::max(b.top, 0); y < std::min(b.bottom, kH); ++y)
                for (int x = std::max(b.left, 0); x < std::min(b.right, kW); ++x) covered[size_t(y) * kW + x] = 1;
        int lost = 0;
        for (char c : covered) lost += !c;
        ASSERT_EQ(lost, 0) << "round " << round << ", over " << taken.size() << " takes";
        most_takes = std::max(most_takes, taken.size());
    }
    EXPECT_GE(most_takes, 4u) << "the taker never ran beside SetPixel";
    DeleteDC(dc);
}

// A clip made smaller, a DC moved, or the screen looked at (the snapshots'
// "changed since" flag) all end SetPixel's rectangle.
TEST(ScreenDcTest, SetPixelFollowsItsDcAndTheLook)
{
    headless_screen();
    HDC dc = w32::gdi::create_screen_dc(300, 200, RECT{300, 200, 400, 300});
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) SetPixel(dc, x, y, PALETTEINDEX(1));
    w32::gdi::set_screen_dc_geometry(dc, 300, 200, RECT{300, 200, 310, 210});
    EXPECT_EQ(SetPixel(dc, 50, 50, PALETTEINDEX(12)), CLR_INVALID) << "outside the smaller clip";
    EXPECT_EQ(screen_rgb(350, 250), screen_rgb(301, 201)) << "drawn outside the smaller clip";

    w32::gdi::set_screen_dc_geometry(dc, 500, 400, RECT{500, 400, 600, 500});
    for (int x = 0; x < 100; ++x)
        for (int y = 0; y < 100; ++y) SetPixel(dc, x, y, PALETTEINDEX(1));
    w32::gdi::set_screen_dc_geometry(dc, 520, 410, RECT{500, 400, 600, 500});
    const COLORREF blue = SetPixel(dc, 5, 5, PALETTEINDEX(12));
    EXPECT_EQ(screen_rgb(525, 415), (std::vector<int>{GetRValue(blue), GetGValue(blue), GetBValue(blue)}))
        << "not at the new origin";

    (void)w32::display::take_screen_changed();
    SetPixel(dc, 6, 6, PALETTEINDEX(12));
    EXPECT_TRUE(w32::display::take_screen_changed()) << "a pixel drawn after the look left the screen unchanged";
    DeleteDC(dc);
}

// LineTo's straight lines share SetPixel's rectangle: after a take each line
// is damage again, and a line reaching past the clip is still cut to it.
TEST(ScreenDcTest, StraightLinesDamageAfterATakeAndStayInTheClip)
{
    headless_screen();
    {
        // Black around the clip, whatever tests before this one drew there.
        HDC all = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, 200, 200});
        const RECT around{0, 0, 200, 200};
        FillRect(all, &around, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        DeleteDC(all);
    }
    HDC dc = w32::gdi::create_screen_dc(40, 30, RECT{40, 30, 140, 130});
    HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(9));
    HGDIOBJ old = SelectObject(dc, pen);
    struct Case {
        POINT from, to;
        RECT want;  // the pixels drawn, screen coordinates
    };
    const Case cases[] = {
        {{10, 10}, {60, 10}, {50, 40, 100, 41}},   {{60, 20}, {10, 20}, {51, 50, 101, 51}},
        {{30, 5}, {30, 70}, {70, 35, 71, 100}},    {{31, 70}, {31, 5}, {71, 36, 72, 101}},
        {{90, 50}, {130, 50}, {130, 80, 140, 81}}, {{50, 95}, {50, 160}, {90, 125, 91, 130}},
    };
    for (const Case& k : cases) {
        // Lines all over the clip first, so its rectangle covers it.
        for (int y = 0; y < 100; y += 3) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, 100, y);
        }
        (void)w32::display::screen_damage.take();
        MoveToEx(dc, k.from.x, k.from.y, nullptr);
        LineTo(dc, k.to.x, k.to.y);
        const w32::display::Box b = w32::display::screen_damage.take();
        EXPECT_TRUE(holds(b, k.want.left, k.want.top) && holds(b, k.want.right - 1, k.want.bottom - 1))
            << k.from.x << "," << k.from.y << " to " << k.to.x << "," << k.to.y << ": box " << b.left << ","
            << b.top << "-" << b.right << "," << b.bottom;
        EXPECT_LE(b.right, 140);
        EXPECT_LE(b.bottom, 130);
    }
    // Nothing past the clip's right and bottom edges.
    const std::vector<int> black{0, 0, 0};
    for (int y = 30; y < 130; ++y) EXPECT_EQ(screen_rgb(140, y), black) << y;
    for (int x = 40; x < 140; ++x) EXPECT_EQ(screen_rgb(x, 130), black) << x;
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteDC(dc);
}
