// The runner's two BitBlt tests as they copy: strips 1 to n pixels wide and
// h rows high, flush with each corner area's right edge, in the runner's
// order, from the picture bitmap (memory) and from the top centre area
// (screen) of a maximised window's client area. Each benchmark times passes
// through our BitBlt, through memcpy per row and through an inline AVX2 row
// copy, interleaved in one run, and reports them with the runner's credit
// (4 n (n + 1) (h + 1) pixels a pass), in millions of pixels per second, with
// the ratio of ours to the better plain copy.
//   W32_PRESENTER=headless W32_DISPLAY=1024x768x32 build/<dir>/bench/blit_strips_bench
// The display's own format draws on the screen; the other formats on a
// screen-sized bitmap of the same layout. 8 bits per pixel is measured at
// 640 x 480, the rest at 1024 x 768.
#include "display/display.h"
#include "gdi32/dc_access.h"
#include "surface/pixel_ops.h"
#include "surface/surface.h"
#include <benchmark/benchmark.h>
#include <windows.h>
#include <chrono>
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define BLIT_BENCH_X86 1
#endif

namespace {

constexpr int kCaption = 19;  // the maximised window's client area starts below it

struct Layout {
    int width, height;
    RECT areas[4];  // top left, bottom left, top right, bottom right (client coordinates)
    RECT centre;
    int w, h, n;
    double credit;  // pixels credited per pass
};

Layout layout_for(int width, int height)
{
    Layout l{};
    l.width = width;
    l.height = height;
    const int W = width, H = height, mx = W / 20, my = H / 8;
    l.areas[0] = RECT{mx + 14, my + 14, W / 4 + mx - 14, H / 4 + my - 14};
    l.areas[1] = RECT{mx + 14, H - my - H / 4 + 14, W / 4 + mx - 14, H - my - 14};
    l.areas[2] = RECT{W - mx - W / 4 + 14, my + 14, W - mx - 14, H / 4 + my - 14};
    l.areas[3] = RECT{W - mx - W / 4 + 14, H - my - H / 4 + 14, W - mx - 14, H - my - 14};
    const int half = (l.areas[0].right - l.areas[0].left + 1) / 2;
    l.centre = RECT{W / 2 - half, my + 14, W / 2 + half, H / 4 + my - 14};
    l.w = l.areas[0].right - l.areas[0].left;
    l.h = l.areas[0].bottom - l.areas[0].top;
    l.n = l.w - 1;
    l.credit = 4.0 * l.n * (l.n + 1) * (l.h + 1);
    return l;
}

// The window's client DC on a screen-sized surface of the format, and the
// picture bitmap the memory test copies from.
struct Target {
    HDC dc = nullptr;
    HBITMAP screen_bitmap = nullptr;
    HGDIOBJ old_screen = nullptr;
    HDC picture = nullptr;
    HBITMAP picture_bitmap = nullptr;
    HGDIOBJ old_picture = nullptr;
    const w32::Surface* screen = nullptr;
    const w32::Surface* picture_surface = nullptr;

    Target(const Layout& l, int bits)
    {
        const w32::display::Mode& mode = w32::display::mode();
        if (mode.bits == bits && mode.width == l.width && mode.height == l.height && w32::display::screen().pixels) {
            dc = w32::gdi::create_screen_dc(0, kCaption, RECT{0, kCaption, l.width, l.height});
            screen = &w32::display::screen();
        } else {
            // A memory DC has its origin at (0, 0): the client area is
            // reached through a caption-high offset in the copies instead.
            dc = CreateCompatibleDC(nullptr);
            screen_bitmap = w32::gdi::create_bitmap_with_bits(l.width, l.height, bits);
            old_screen = SelectObject(dc, screen_bitmap);
            screen = surface_of(screen_bitmap);
        }
        picture = CreateCompatibleDC(nullptr);
        picture_bitmap = w32::gdi::create_bitmap_with_bits(l.w, l.h, bits);
        old_picture = SelectObject(picture, picture_bitmap);
        picture_surface = surface_of(picture_bitmap);
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; x += 3) SetPixel(picture, x, y, RGB(x * 5, y * 3, x ^ y));
    }
    ~Target()
    {
        SelectObject(picture, old_picture);
        DeleteObject(picture_bitmap);
        DeleteDC(picture);
        if (screen_bitmap) {
            SelectObject(dc, old_screen);
            DeleteObject(screen_bitmap);
        }
        DeleteDC(dc);
    }
    // Client y of the DC's surface row 0.
    int client_row_offset() const { return screen_bitmap ? kCaption : 0; }

    static const w32::Surface* surface_of(HBITMAP bitmap) { return w32::gdi::bitmap_surface(bitmap); }
};

using RowCopy = void (*)(uint8_t* d, const uint8_t* s, size_t n);

void copy_memcpy(uint8_t* d, const uint8_t* s, size_t n) { std::memcpy(d, s, n); }

#ifdef BLIT_BENCH_X86
// The plain inline copy: 32-byte moves with an overlapping last one, and
// overlapping pairs of smaller moves below 32 bytes.
__attribute__((target("avx2"))) void copy_avx2(uint8_t* d, const uint8_t* s, size_t n)
{
    if (n >= 32) {
        size_t i = 0;
        for (; i + 32 <= n; i += 32)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i)));
        if (i < n)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + n - 32),
                                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + n - 32)));
    } else if (n >= 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + n - 16), b);
    } else if (n >= 8) {
        uint64_t a, b;
        std::memcpy(&a, s, 8);
        std::memcpy(&b, s + n - 8, 8);
        std::memcpy(d, &a, 8);
        std::memcpy(d + n - 8, &b, 8);
    } else if (n >= 4) {
        uint32_t a, b;
        std::memcpy(&a, s, 4);
        std::memcpy(&b, s + n - 4, 4);
        std::memcpy(d, &a, 4);
        std::memcpy(d + n - 4, &b, 4);
    } else if (n >= 2) {
        uint16_t a, b;
        std::memcpy(&a, s, 2);
        std::memcpy(&b, s + n - 2, 2);
        std::memcpy(d, &a, 2);
        std::memcpy(d + n - 2, &b, 2);
    } else if (n) {
        *d = *s;
    }
}
#endif

// One pass through BitBlt, as the runner makes it.
void pass_bitblt(const Layout& l, HDC dc, HDC source, int sx, int sy, int row_offset)
{
    const int n = l.n, h = l.h;
    for (int i = 0; i < n; ++i)
        for (const RECT& a : l.areas)
            BitBlt(dc, a.left + 1 + i, a.top + row_offset, n - i, h, source, sx, sy, SRCCOPY);
    for (int i = 0; i < n; ++i)
        for (const RECT& a : l.areas)
            BitBlt(dc, a.left + n - i, a.top + row_offset, i + 1, h, source, sx, sy, SRCCOPY);
}

// The same strips copied row by row with a plain copy.
template <RowCopy Copy>
void pass_plain(const Layout& l, const w32::Surface& dst, const uint8_t* src, ptrdiff_t src_stride)
{
    const int n = l.n, h = l.h, bytes = dst.bits / 8;
    const ptrdiff_t stride = dst.stride;
    auto strip = [&](const RECT& a, int x, int width) {
        uint8_t* d = dst.pixels + (a.top + kCaption) * stride + ptrdiff_t(x) * bytes;
        const uint8_t* s = src;
        const size_t count = size_t(width) * size_t(bytes);
        for (int r = 0; r < h; ++r, d += stride, s += src_stride) Copy(d, s, count);
    };
    for (int i = 0; i < n; ++i)
        for (const RECT& a : l.areas) strip(a, a.left + 1 + i, n - i);
    for (int i = 0; i < n; ++i)
        for (const RECT& a : l.areas) strip(a, a.left + n - i, i + 1);
}

void strips(benchmark::State& state, int bits, bool from_screen)
{
    const Layout l = bits == 8 ? layout_for(640, 480) : layout_for(1024, 768);
    Target t(l, bits);
    if (!t.screen || !t.screen->pixels || !t.picture_surface) {
        state.SkipWithError("no surface");
        return;
    }
    const int bytes = bits / 8;
    const int off = t.client_row_offset();
    HDC source = from_screen ? t.dc : t.picture;
    const int sx = from_screen ? l.centre.left : 0, sy = from_screen ? l.centre.top + off : 0;
    const uint8_t* plain_src = from_screen ? t.screen->pixels + (l.centre.top + kCaption) * t.screen->stride +
                                                 ptrdiff_t(l.centre.left) * bytes
                                           : t.picture_surface->pixels;
    const ptrdiff_t plain_stride = from_screen ? t.screen->stride : t.picture_surface->stride;
    if (from_screen) BitBlt(t.dc, l.centre.left, l.centre.top + off, l.w, l.h, t.picture, 0, 0, SRCCOPY);

    using clock = std::chrono::steady_clock;
    double ours = 0, with_memcpy = 0, inline_copy = 0;
    long passes = 0;
    const bool avx2 =
#ifdef BLIT_BENCH_X86
        __builtin_cpu_supports("avx2");
#else
        false;
#endif
    for (auto _ : state) {
        auto t0 = clock::now();
        pass_bitblt(l, t.dc, source, sx, sy, off);
        auto t1 = clock::now();
        pass_plain<copy_memcpy>(l, *t.screen, plain_src, plain_stride);
        auto t2 = clock::now();
#ifdef BLIT_BENCH_X86
        if (avx2) pass_plain<copy_avx2>(l, *t.screen, plain_src, plain_stride);
#endif
        auto t3 = clock::now();
        benchmark::ClobberMemory();
        ours += std::chrono::duration<double>(t1 - t0).count();
        with_memcpy += std::chrono::duration<double>(t2 - t1).count();
        inline_copy += std::chrono::duration<double>(t3 - t2).count();
        ++passes;
    }
    auto rate = [&](double seconds) { return seconds > 0 ? l.credit * double(passes) / seconds * 1e-6 : 0.0; };
    const double plain = std::max(rate(with_memcpy), avx2 ? rate(inline_copy) : 0.0);
    state.counters["bitblt_MPps"] = rate(ours);
    state.counters["memcpy_MPps"] = rate(with_memcpy);
    state.counters["avx2_MPps"] = avx2 ? rate(inline_copy) : 0.0;
    state.counters["ratio"] = plain > 0 ? rate(ours) / plain : 0.0;
}

void register_all()
{
    for (int bits : {32, 16, 24, 8})
        for (bool screen : {false, true}) {
            const std::string name = std::string("Strips/") + std::to_string(bits) + (screen ? "/screen" : "/memory");
            benchmark::RegisterBenchmark(name.c_str(), [bits, screen](benchmark::State& s) { strips(s, bits, screen); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(1.0);
        }
}

const bool registered = (register_all(), true);

}  // namespace
