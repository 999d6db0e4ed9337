// What showing the screen costs the drawing thread: the damage mark itself,
// and drawing on the screen with whatever presenter the environment picks.
// Run it headless and under an X server to compare, e.g.
//   W32_PRESENTER=headless build/<dir>/bench/present_bench
//   xvfb-run -a -s "-screen 0 1280x1024x24" env W32_PRESENTER=x11 build/<dir>/bench/present_bench
#include <windows.h>
#include <benchmark/benchmark.h>
#include "display/damage.h"
#include "display/scanout.h"
#include "display/display.h"
#include "gdi32/dc_access.h"
#include "surface/surface.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const bool configured = [] {
    setenv("W32_DISPLAY", std::getenv("W32_DISPLAY") ? std::getenv("W32_DISPLAY") : "1024x768x32", 0);
    return true;
}();

void BM_DamageAlreadyCovered(benchmark::State& state)
{
    w32::display::DamageBox box;
    box.add(0, 0, 1024, 768);
    int i = 0;
    for (auto _ : state) {
        box.add(i & 511, i & 255, (i & 511) + 100, (i & 255) + 100);
        ++i;
    }
}
BENCHMARK(BM_DamageAlreadyCovered);

void BM_DamageGrowing(benchmark::State& state)
{
    w32::display::DamageBox box;
    int i = 0;
    for (auto _ : state) {
        if ((i & 63) == 0) benchmark::DoNotOptimize(box.take());
        box.add(i & 1023, (i * 7) & 511, (i & 1023) + 1, ((i * 7) & 511) + 1);
        ++i;
    }
}
BENCHMARK(BM_DamageGrowing);

// The call GDI makes once per primitive on the screen.
void BM_DisplayDamage(benchmark::State& state)
{
    int i = 0;
    for (auto _ : state) {
        w32::display::damage(i & 511, i & 255, (i & 511) + 100, (i & 255) + 100);
        ++i;
    }
}
BENCHMARK(BM_DisplayDamage);

// One whole 1024 x 768 frame into a 24-bit X image (the scan-out thread's
// work per frame when everything changed), per framebuffer format; the
// second argument scales it down to 800 x 600.
void BM_ScanoutWholeFrame(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const bool scaled = state.range(1) != 0;
    auto surface = w32::create_surface(1024, 768, bits);
    w32::display::PixelLayout layout;
    layout.set_masks(0xFF0000, 0xFF00, 0xFF);
    const int w = scaled ? 800 : 1024, h = scaled ? 600 : 768;
    w32::display::Scanout scanout(*surface, w, h, layout);
    scanout.follow_palette();
    std::vector<uint8_t> image(size_t(w) * size_t(h) * 4);
    for (auto _ : state) {
        scanout.convert(w32::display::Box{0, 0, 1024, 768}, image.data(), ptrdiff_t(w) * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * w * h);
}
BENCHMARK(BM_ScanoutWholeFrame)->ArgsProduct({{8, 16, 24, 32}, {0, 1}});

struct ScreenDc {
    HDC dc;
    int w, h;
    ScreenDc()
    {
        const w32::display::Mode& m = w32::display::mode();
        w = m.width, h = m.height;
        dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, w, h});
    }
};

ScreenDc& Screen()
{
    static ScreenDc s;
    return s;
}

// Small rectangles all over the screen: one damage mark per call.
void BM_ScreenFillRect32(benchmark::State& state)
{
    ScreenDc& s = Screen();
    HBRUSH brush = CreateSolidBrush(RGB(200, 100, 50));
    unsigned seed = 1;
    for (auto _ : state) {
        seed = seed * 1103515245 + 12345;
        const int x = int(seed >> 8) % (s.w - 32), y = int(seed >> 20) % (s.h - 32);
        RECT r = {x, y, x + 32, y + 32};
        FillRect(s.dc, &r, brush);
    }
    state.SetItemsProcessed(state.iterations() * 32 * 32);
    DeleteObject(brush);
}
BENCHMARK(BM_ScreenFillRect32);

// The whole screen per call: the scan-out reads what the drawing writes.
void BM_ScreenFillWhole(benchmark::State& state)
{
    ScreenDc& s = Screen();
    HBRUSH brushes[2] = {CreateSolidBrush(RGB(10, 130, 250)), CreateSolidBrush(RGB(250, 220, 0))};
    RECT r = {0, 0, s.w, s.h};
    int i = 0;
    for (auto _ : state) FillRect(s.dc, &r, brushes[i++ & 1]);
    state.SetItemsProcessed(state.iterations() * s.w * s.h);
    DeleteObject(brushes[0]);
    DeleteObject(brushes[1]);
}
BENCHMARK(BM_ScreenFillWhole);

void BM_ScreenLines(benchmark::State& state)
{
    ScreenDc& s = Screen();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 90, 0));
    HGDIOBJ old = SelectObject(s.dc, pen);
    unsigned seed = 7;
    for (auto _ : state) {
        seed = seed * 1103515245 + 12345;
        MoveToEx(s.dc, int(seed >> 8) % s.w, int(seed >> 18) % s.h, nullptr);
        seed = seed * 1103515245 + 12345;
        LineTo(s.dc, int(seed >> 8) % s.w, int(seed >> 18) % s.h);
    }
    SelectObject(s.dc, old);
    DeleteObject(pen);
}
BENCHMARK(BM_ScreenLines);

void BM_PresenterInUse(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(w32::display::presenter_name());
    state.SetLabel(w32::display::presenter_name());
}
BENCHMARK(BM_PresenterInUse);

}  // namespace
