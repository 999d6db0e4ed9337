// What this machine can do for each of Tarnel's eight tests: plain C++ that
// stores the same pixels in the same order as the test does through GDI
// (same shapes, spans, colours and colour changes, same credit), straight
// into the framebuffer. Before timing, one batch (or frame) of each is drawn
// both ways from the same screen and the two framebuffers are compared byte
// for byte, so the limit draws exactly what the test draws.
//   W32_PRESENTER=headless W32_DISPLAY=1024x768x32 build/linux/bench/tarnel_limits [SECONDS]
// Prints one line "W H BITS f1 .. f8" in the units of Tarnel's results log
// (millions of pixels per second, frames per second for 7 and 8) and, on
// standard error, the check of each test. Exits 1 when a check fails.
// SetPixel's limit is one call per pixel that is not inlined and does what
// the API must: check the handle, clip, decode the colour and store.
// With LIMITS_LAYER=1 in the environment, the layer's own batch of each test
// is timed as well, in the same process right after the limit and in slices
// alternating with it (on standard error): a comparison that spares Tarnel's
// start-up and that the machine's slow spells do not tilt.
#include "runner.h"
#include "display/display.h"
#include "gdi32/dc_access.h"
#include "gdi32/ellipse_rows.h"
#include "surface/surface.h"
#include <windows.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The window's client area on the framebuffer.
struct Frame {
    uint8_t* base;      // pixel (0, 0) of the client area
    ptrdiff_t stride;
    int bytes;
    RECT clip;          // client coordinates, inside the screen
};

Frame frame;
uint32_t IndexPixel[256];  // palette index -> stored pixel
COLORREF IndexShown[256];
uint32_t BlackPixel;       // the default pen and BatchCheck's colour

template <int B>
inline void put(uint8_t* p, uint32_t v)
{
    if constexpr (B == 1) *p = uint8_t(v);
    else if constexpr (B == 2) *reinterpret_cast<uint16_t*>(p) = uint16_t(v);
    else if constexpr (B == 3) p[0] = uint8_t(v), p[1] = uint8_t(v >> 8), p[2] = uint8_t(v >> 16);
    else *reinterpret_cast<uint32_t*>(p) = v;
}

// n bytes of a pattern that repeats every 1, 2 or 4 bytes: the widest
// stores, the last one overlapping so that it ends at the end.
typedef uint8_t Bytes32 __attribute__((vector_size(32)));
typedef uint32_t Words8 __attribute__((vector_size(32)));
template <size_t N>
inline void store_n(uint8_t* p, const void* pattern)
{
    std::memcpy(p, pattern, N);
}
inline void fill_bytes(uint8_t* p, size_t n, uint32_t word)
{
    const Words8 w = {word, word, word, word, word, word, word, word};
    if (n >= 32) {
        uint8_t* const end = p + n;
        for (; n > 32; n -= 32, p += 32) store_n<32>(p, &w);
        store_n<32>(end - 32, &w);
    } else if (n >= 16) {
        store_n<16>(p, &w), store_n<16>(p + n - 16, &w);
    } else if (n >= 8) {
        store_n<8>(p, &w), store_n<8>(p + n - 8, &w);
    } else if (n >= 4) {
        store_n<4>(p, &w), store_n<4>(p + n - 4, &w);
    } else {
        for (size_t i = 0; i < n; ++i) p[i] = uint8_t(word);
    }
}

template <int B>
inline void span(uint8_t* row, int x, int n, uint32_t v)
{
    uint8_t* p = row + ptrdiff_t(x) * B;
    if constexpr (B == 1) {
        fill_bytes(p, size_t(n), (v & 0xFF) * 0x01010101u);
    } else if constexpr (B == 2) {
        fill_bytes(p, size_t(n) * 2, (v & 0xFFFF) * 0x00010001u);
    } else if constexpr (B == 3) {
        for (int i = 0; i < n; ++i, p += 3) put<3>(p, v);
    } else {
        fill_bytes(p, size_t(n) * 4, v);
    }
}

inline uint8_t* row(int y) { return frame.base + frame.stride * y; }

// A span [x0, x1) of row y cut to the clip.
template <int B>
inline void clipped_span(int y, int x0, int x1, uint32_t v)
{
    if (y < frame.clip.top || y >= frame.clip.bottom) return;
    x0 = std::max(x0, int(frame.clip.left));
    x1 = std::min(x1, int(frame.clip.right));
    if (x0 < x1) span<B>(row(y), x0, x1 - x0, v);
}

void batch_check()
{
    switch (frame.bytes) {
    case 1: put<1>(row(1) + 2, BlackPixel); break;
    case 2: put<2>(row(1) + 4, BlackPixel); break;
    case 3: put<3>(row(1) + 6, BlackPixel); break;
    default: put<4>(row(1) + 8, BlackPixel); break;
    }
    static volatile uint8_t sink;
    sink = row(1)[2 * frame.bytes];
    (void)sink;
}

// ------------------------------------------------------------ 1 and 6: strips

// A row of n bytes that does not overlap its source, with inline moves: the
// widest the processor has, the last one overlapping so it ends at the end.
template <size_t N>
inline void pair(uint8_t* d, const uint8_t* s, size_t n)
{
    uint8_t a[N], b[N];
    std::memcpy(a, s, N);
    std::memcpy(b, s + n - N, N);
    std::memcpy(d, a, N);
    std::memcpy(d + n - N, b, N);
}
inline void copy_bytes(uint8_t* d, const uint8_t* s, size_t n)
{
    if (n >= 32) {
        size_t i = 0;
        for (; i + 32 < n; i += 32) std::memcpy(d + i, s + i, 32);
        std::memcpy(d + n - 32, s + n - 32, 32);
    } else if (n >= 16) {
        pair<16>(d, s, n);
    } else if (n >= 8) {
        pair<8>(d, s, n);
    } else if (n >= 4) {
        pair<4>(d, s, n);
    } else if (n >= 2) {
        pair<2>(d, s, n);
    } else {
        *d = *s;
    }
}

const uint8_t* StripSource;
ptrdiff_t StripSourceStride;

template <int B>
void strips_pass()
{
    const RECT* const areas[4] = {&RectTopLeft, &RectBottomLeft, &RectTopRight, &RectBottomRight};
    const int n = RectTopLeft.right - RectTopLeft.left - 1, h = RectTopLeft.bottom - RectTopLeft.top;
    auto strip = [&](const RECT& a, int x, int width) {
        uint8_t* d = row(a.top) + ptrdiff_t(x) * B;
        const uint8_t* s = StripSource;
        const size_t bytes = size_t(width) * B;
        for (int r = 0; r < h; ++r, d += frame.stride, s += StripSourceStride) copy_bytes(d, s, bytes);
    };
    for (int i = 0; i < n; ++i)
        for (const RECT* a : areas) strip(*a, a->left + 1 + i, n - i);
    for (int i = 0; i < n; ++i)
        for (const RECT* a : areas) strip(*a, a->left + n - i, i + 1);
}

// ------------------------------------------------------------ ellipses

// Per row of a box: where the outline starts (offset) and where its left run ends.
struct EllipseRow {
    int16_t o, e;
};
struct EllipseTable {
    int w = 0, h = 0;
    std::vector<EllipseRow> rows;
};

EllipseTable ellipse_table(int w, int h)
{
    EllipseTable t;
    t.w = w, t.h = h;
    const w32::gdi::EllipseRows rows(w, h);
    for (int y = 0; y < h; ++y) t.rows.push_back(EllipseRow{int16_t(rows.offset(y)), int16_t(rows.outline_end(y))});
    return t;
}

// A filled ellipse with the one-pixel black outline in box [l, r) x [t, b).
// Stores through byte pointers may alias any global, so the routines take
// the frame's base and stride into locals first (registers, not reloads).
template <int B, bool Clip>
inline void ellipse(const EllipseTable& table, int l, int t, uint32_t fill)
{
    const int w = table.w, r = l + w, h = table.h;
    const EllipseRow* const rows = table.rows.data();
    uint8_t* const base = frame.base;
    const ptrdiff_t stride = frame.stride;
    const uint32_t black = BlackPixel;
    for (int j = 0; j < h; ++j) {
        const int y = t + j;
        const int o = rows[j].o, e = rows[j].e;
        if (Clip) {
            if (e >= w - e) {
                clipped_span<B>(y, l + o, r - o, black);
            } else {
                clipped_span<B>(y, l + o, l + e, black);
                clipped_span<B>(y, l + e, r - e, fill);
                clipped_span<B>(y, r - e, r - o, black);
            }
            continue;
        }
        uint8_t* p = base + stride * y;
        if (e >= w - e) {
            span<B>(p, l + o, w - 2 * o, black);
        } else {
            span<B>(p, l + o, e - o, black);
            span<B>(p, l + e, w - 2 * e, fill);
            span<B>(p, r - e, e - o, black);
        }
    }
}

inline bool box_inside(int l, int t, int r, int b)
{
    return l >= frame.clip.left && t >= frame.clip.top && r <= frame.clip.right && b <= frame.clip.bottom;
}

template <int B>
inline void any_ellipse(const EllipseTable& table, int l, int t, uint32_t fill)
{
    if (box_inside(l, t, l + table.w, t + table.h)) ellipse<B, false>(table, l, t, fill);
    else ellipse<B, true>(table, l, t, fill);
}

EllipseTable GridTable;

template <int B>
void ellipse_pass(int p)
{
    for (int c = 0; c < GridColumns; ++c)
        for (int r = 0; r < 8; ++r)
            any_ellipse<B>(GridTable, GridX[c], GridY[r], IndexPixel[RandomColours[p + 8 * c + r]]);
}

// Test 8: the boxes of each of the 20 steps, and their mirror one pixel wider.
EllipseTable StepTables[20][2];

void plan_ellipse_frame()
{
    const int W = ScreenWidth, H = ScreenHeight;
    const int a = (W - 60) / 30, b = (H - 60) / 30;
    int left = 0, top = 0, right = a, bottom = b;
    for (int step = 0; step < 20; ++step) {
        StepTables[step][0] = ellipse_table(right - left, bottom - top);
        StepTables[step][1] = ellipse_table(right - left + 1, bottom - top);
        left += a - W / 100, right += a + W / 100, top += b - H / 100, bottom += b + H / 100;
    }
}

template <int B>
void ellipse_frame()
{
    const int W = ScreenWidth, H = ScreenHeight;
    const int a = (W - 60) / 30, b = (H - 60) / 30;
    const double dx = a * 0.04, dy = b * 0.04;
    int left = 0, top = 0, right = a, bottom = b;
    int k = 1;
    for (int step = 0; step < 20; ++step) {
        double fx = 0.0, fy = 0.0;
        for (int move = 0; move < 25; ++move) {
            fx += dx, fy += dy;
            const int ix = int(fx), iy = int(fy);
            const uint32_t fill = IndexPixel[k];
            any_ellipse<B>(StepTables[step][0], left + ix, top + iy, fill);
            any_ellipse<B>(StepTables[step][1], W - 1 - (right + ix), top + iy, fill);
            if (++k > 220) k = 1;
        }
        left += a - W / 100, right += a + W / 100, top += b - H / 100, bottom += b + H / 100;
    }
}

// ------------------------------------------------------------ 3: rectangles

// Rectangle with the black outline and a fill (box [l, r) x [t, b), r - l and b - t >= 2).
template <int B>
inline void outlined(const RECT& a, uint32_t fill)
{
    const int l = a.left, w = a.right - a.left;
    const ptrdiff_t stride = frame.stride;
    const uint32_t black = BlackPixel;
    uint8_t* p = row(a.top);
    span<B>(p, l, w, black);
    for (int y = a.top + 1; y < a.bottom - 1; ++y) {
        p += stride;
        put<B>(p + ptrdiff_t(l) * B, black);
        span<B>(p, l + 1, w - 2, fill);
        put<B>(p + ptrdiff_t(l + w - 1) * B, black);
    }
    span<B>(p + stride, l, w, black);
}

template <int B>
void fill_pass()
{
    for (int j = 0; j < 256; j += 3) {
        const uint32_t fill = IndexPixel[RandomColours[j]];
        outlined<B>(RectBottomLeft, fill);
        outlined<B>(RectTopRight, fill);
        outlined<B>(RectBottomRight, fill);
    }
}

// ------------------------------------------------------------ 4: SetPixel

struct PixelTarget {
    uint32_t tag;
    RECT clip;
    uint8_t* base;
    ptrdiff_t stride;
};
constexpr uint32_t kTag = 0x5e7b1e55;
PixelTarget Target{kTag, {}, nullptr, 0};

// Opaque to the caller, as the API's SetPixel is to Tarnel: the compiler may
// not keep the caller's colour counter in a register across it.
#if defined(__GNUC__) && !defined(__clang__)
#define LIMIT_CALL __attribute__((noinline, noipa))
#else
#define LIMIT_CALL __attribute__((noinline))
#endif

template <int B>
LIMIT_CALL COLORREF limit_set_pixel(PixelTarget* target, int x, int y, COLORREF colour)
{
    if (!target || target->tag != kTag) return CLR_INVALID;
    if (x < target->clip.left || x >= target->clip.right || y < target->clip.top || y >= target->clip.bottom)
        return CLR_INVALID;
    uint32_t pixel;
    COLORREF shown;
    if ((colour >> 24) == 1) {
        const unsigned i = colour & 0xFF;
        pixel = IndexPixel[i], shown = IndexShown[i];
    } else {
        pixel = BlackPixel, shown = 0;
    }
    put<B>(target->base + target->stride * y + ptrdiff_t(x) * B, pixel);
    return shown;
}

int Counter;

template <int B>
void setpixel_pass(int p)
{
    if (p == 0) Counter = 0;
    const RECT& top = RectTopRight;
    const RECT& bottom = RectBottomRight;
    outlined<B>(top, IndexPixel[14]);
    outlined<B>(bottom, IndexPixel[14]);
    for (int x = top.left; x <= top.right; ++x) {
        for (int y = top.top; y <= top.bottom; ++y) {
            limit_set_pixel<B>(&Target, x, y, PALETTEINDEX(RandomColours[Counter]));
            if (++Counter > 500) Counter = 0;
        }
        for (int y = bottom.top; y <= bottom.bottom; ++y) {
            limit_set_pixel<B>(&Target, x, y, PALETTEINDEX(RandomColours[Counter]));
            if (++Counter > 500) Counter = 0;
        }
    }
}

// ------------------------------------------------------------ lines

POINT Position;

// The one-pixel line from Position to (x1, y1) without its last pixel, with
// GDI's tie rule, clipped per pixel only when an end lies outside the clip.
template <int B>
inline void line_to(int x1, int y1, uint32_t v)
{
    const int x0 = Position.x, y0 = Position.y;
    Position = POINT{x1, y1};
    const int dx = x1 - x0, dy = y1 - y0;
    if (dx == 0 && dy == 0) return;
    const RECT& c = frame.clip;
    if (dy == 0) {
        clipped_span<B>(y0, dx > 0 ? x0 : x1 + 1, dx > 0 ? x1 : x0 + 1, v);
        return;
    }
    if (dx == 0) {
        if (x0 < c.left || x0 >= c.right) return;
        const int t = std::max(dy > 0 ? y0 : y1 + 1, int(c.top)), b = std::min(dy > 0 ? y1 : y0 + 1, int(c.bottom));
        uint8_t* p = row(t) + ptrdiff_t(x0) * B;
        for (int y = t; y < b; ++y, p += frame.stride) put<B>(p, v);
        return;
    }
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool x_major = adx > ady;
    int octant;
    if (dy > 0) octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
    else octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
    const int bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;
    const int major = x_major ? adx : ady, minor = x_major ? ady : adx;
    const ptrdiff_t sx = dx > 0 ? B : -B, sy = dy > 0 ? frame.stride : -frame.stride;
    const ptrdiff_t major_step = x_major ? sx : sy, minor_step = x_major ? sy : sx;
    const int mx = x_major ? (dx > 0 ? 1 : -1) : 0, my = x_major ? 0 : (dy > 0 ? 1 : -1);
    const int nx = x_major ? 0 : (dx > 0 ? 1 : -1), ny = x_major ? (dy > 0 ? 1 : -1) : 0;
    int err = 2 * minor - major + bias;  // > 0: step the minor axis
    const int add_step = 2 * minor - 2 * major, add_stay = 2 * minor;
    uint8_t* p = row(y0) + ptrdiff_t(x0) * B;
    const bool inside = x0 >= c.left && x0 < c.right && y0 >= c.top && y0 < c.bottom && x1 >= c.left &&
                        x1 < c.right && y1 >= c.top && y1 < c.bottom;
    if (inside) {
        for (int k = 0; k < major; ++k) {
            put<B>(p, v);
            const bool step = err > 0;
            p += major_step + (step ? minor_step : 0);
            err += step ? add_step : add_stay;
        }
        return;
    }
    int x = x0, y = y0;
    for (int k = 0; k < major; ++k) {
        if (x >= c.left && x < c.right && y >= c.top && y < c.bottom) put<B>(p, v);
        const bool step = err > 0;
        p += major_step + (step ? minor_step : 0);
        x += mx + (step ? nx : 0), y += my + (step ? ny : 0);
        err += step ? add_step : add_stay;
    }
}

int LineStep, HalfStep, LineColourLimit = 1;
double LimitLinePixels;

template <int B>
void lineto_pass()
{
    const int s = LineStep, t = HalfStep;
    const RECT& r = RectBottomRight;
    int a = r.right - r.left - s, v = r.bottom - r.top - s, x = r.left + t, y = r.top + t;
    Position = POINT{x, y};
    const uint32_t pixel = IndexPixel[LineColourLimit];
    for (int outline = 0; outline < 9; ++outline) {
        line_to<B>(x + a, y, pixel);
        line_to<B>(x + a, y + v, pixel);
        line_to<B>(x, y + v, pixel);
        line_to<B>(x, y + t, pixel);
        LimitLinePixels += 2 * a + 2 * v - t;
        y += t, x += t, a -= s, v -= s;
    }
    if (++LineColourLimit > 15) LineColourLimit = 1;
}

template <int B>
void lines_frame()
{
    int i = 0, k = 1;
    for (int colour = 0; colour < 200; ++colour) {
        const uint32_t pixel = IndexPixel[k];
        for (int line = 0; line < 50; ++line, ++i) line_to<B>(RandomPointX[i], RandomPointY[i], pixel);
        if (++k > 220) k = 1;
    }
}

// The same frame through GDI, as Tarnel draws it (without its rate text).
void gdi_lines_frame(HDC dc)
{
    int i = 0, k = 1;
    for (int colour = 0; colour < 200; ++colour) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(k));
        HGDIOBJ previous = SelectObject(dc, pen);
        for (int line = 0; line < 50; ++line, ++i) LineTo(dc, RandomPointX[i], RandomPointY[i]);
        SelectObject(dc, previous);
        DeleteObject(pen);
        if (++k > 220) k = 1;
    }
}

// ------------------------------------------------------------ the harness

struct Screen {
    uint8_t* pixels;
    size_t bytes;
};
Screen screen_bytes()
{
    w32::Surface& s = w32::display::screen();
    return Screen{s.pixels, size_t(s.stride) * size_t(s.height)};
}

bool AllSame = true;

// Draws one batch through GDI and through the limit from the same screen and
// compares the two framebuffers; leaves the limit's pixels on the screen.
template <class Gdi, class Plain>
void check(const char* name, Gdi gdi, Plain plain)
{
    const Screen s = screen_bytes();
    std::vector<uint8_t> before(s.pixels, s.pixels + s.bytes);
    gdi();
    std::vector<uint8_t> drawn(s.pixels, s.pixels + s.bytes);
    std::memcpy(s.pixels, before.data(), s.bytes);
    plain();
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < s.bytes; ++i)
        if (drawn[i] != s.pixels[i] && differ++ == 0) first = i;
    if (differ) {
        AllSame = false;
        std::fprintf(stderr, "%s: %zu bytes differ from the layer's, first at row %td byte %td\n", name, differ,
                     ptrdiff_t(first) / w32::display::screen().stride, ptrdiff_t(first) % w32::display::screen().stride);
    } else {
        std::fprintf(stderr, "%s: same bytes as the layer's\n", name);
    }
}

double Seconds = 1.0;
Frame LayerFrame;
int OriginX, OriginY;

// The framebuffer's rows as the layer lays them out, and two layouts of
// the same screen in a private buffer: rows packed (4-byte aligned) and rows
// one cache line longer. The limit is the best of the three.
struct RowLayout {
    const char* name;
    ptrdiff_t stride;  // 0: the layer's framebuffer
};
std::vector<RowLayout> Layouts;
std::vector<uint8_t> Buffer;

void use_layout(const RowLayout& layout)
{
    frame = LayerFrame;
    if (layout.stride) {
        const w32::Surface& s = w32::display::screen();
        Buffer.assign(size_t(layout.stride) * size_t(s.height) + 64, 0);
        uint8_t* base = Buffer.data() + (64 - uintptr_t(Buffer.data()) % 64) % 64;
        for (int y = 0; y < s.height; ++y)
            std::memcpy(base + layout.stride * y, s.pixels + s.stride * y, size_t(s.width) * size_t(frame.bytes));
        frame.base = base + layout.stride * OriginY + ptrdiff_t(OriginX) * frame.bytes;
        frame.stride = layout.stride;
    }
    Target.base = frame.base;
    Target.stride = frame.stride;
}

// Batches per second of batch(), run for Seconds.
template <class Batch>
double batches_per_second(Batch batch)
{
    long batches = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        batch();
        ++batches;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < Seconds);
    return batches / elapsed;
}

// Batches per second of batch(), repeated for Seconds, in each row layout;
// the best, and each one's on standard error. BestLayout is the best one's.
size_t BestLayout = 0;
template <class Batch>
double rate(Batch batch)
{
    double best = 0;
    for (size_t i = 0; i < Layouts.size(); ++i) {
        use_layout(Layouts[i]);
        const double r = batches_per_second(batch);
        std::fprintf(stderr, "  %-22s %12.2f batches/s\n", Layouts[i].name, r);
        if (r > best) best = r, BestLayout = i;
    }
    use_layout(RowLayout{"", 0});
    return best;
}

void black_batch_check_gdi(HDC dc)
{
    SetPixel(dc, 2, 1, 0);
    (void)GetPixel(dc, 2, 1);
}

// When LIMITS_LAYER is set: the layer's own batch against the limit's (in
// its best layout), in ten alternating slices of Seconds / 10 each, so that
// a slow spell of the machine falls on both alike.
template <class Layer, class Limit>
void layer_rate(const char* name, Layer layer, Limit limit)
{
    const char* want = std::getenv("LIMITS_LAYER");
    if (!want || !*want || *want == '0') return;
    const double slice = Seconds / 10;
    long batches[2] = {0, 0};
    double elapsed[2] = {0, 0};
    for (int round = 0; round < 10; ++round)
        for (int who = 0; who < 2; ++who) {
            use_layout(who ? RowLayout{"", 0} : Layouts[BestLayout]);
            const auto start = Clock::now();
            double t = 0;
            do {
                if (who) layer(); else limit();
                ++batches[who];
                t = std::chrono::duration<double>(Clock::now() - start).count();
            } while (t < slice);
            elapsed[who] += t;
        }
    use_layout(RowLayout{"", 0});
    const double limit_rate = batches[0] / elapsed[0], layer_rate = batches[1] / elapsed[1];
    std::fprintf(stderr, "  %-22s %12.2f batches/s against the limit's %.2f, alternated (%s: %.0f %% of the limit)\n",
                 "the layer", layer_rate, limit_rate, name, 100 * layer_rate / limit_rate);
}

template <int B>
void run(HDC dc, double figures[9])
{
    // 1: strips from the picture bitmap.
    BitBltFromMemoryTest.prepare(dc);
    const w32::Surface* picture = w32::gdi::bitmap_surface(PictureBitmap);
    const int n = RectTopLeft.right - RectTopLeft.left - 1;
    StripSource = picture->pixels, StripSourceStride = picture->stride;
    check("BitBlt from memory", [&] { BitBltFromMemoryTest.pass(dc, 0); black_batch_check_gdi(dc); },
          [&] { strips_pass<B>(); batch_check(); });
    {
        auto strips = [&] { strips_pass<B>(); batch_check(); };
        figures[1] = rate(strips) * PassCredit[1] * (2.0 * n) * 1e-6;
        layer_rate("BitBlt from memory", [&] { BitBltFromMemoryTest.pass(dc, 0); black_batch_check_gdi(dc); }, strips);
    }

    // 2: the ellipse grid, 25 passes a batch.
    EllipseTest.prepare(dc);
    GridTable = ellipse_table(EllipseCell, EllipseCell);
    auto ellipses = [&] {
        for (int p = 0; p < 25; ++p) ellipse_pass<B>(p);
        batch_check();
    };
    check("Ellipse", [&] { for (int p = 0; p < 25; ++p) EllipseTest.pass(dc, p); black_batch_check_gdi(dc); },
          ellipses);
    {
        figures[2] = rate(ellipses) * 25 * PassCredit[2] * 1e-6;
        layer_rate("Ellipse", [&] { for (int p = 0; p < 25; ++p) EllipseTest.pass(dc, p); black_batch_check_gdi(dc); },
                   ellipses);
    }

    // 3: 86 colours of three rectangles, 3 passes a batch.
    FillRectangleTest.prepare(dc);
    auto fills = [&] {
        for (int p = 0; p < 3; ++p) fill_pass<B>();
        batch_check();
    };
    check("Fill rectangle", [&] { for (int p = 0; p < 3; ++p) FillRectangleTest.pass(dc, p); black_batch_check_gdi(dc); },
          fills);
    {
        figures[3] = rate(fills) * 3 * PassCredit[3] * 256 * 1e-6;
        layer_rate("Fill rectangle",
                   [&] { for (int p = 0; p < 3; ++p) FillRectangleTest.pass(dc, p); black_batch_check_gdi(dc); }, fills);
    }

    // 4: SetPixel, 4 passes a batch.
    SetPixelTest.prepare(dc);
    auto pixels = [&] {
        for (int p = 0; p < 4; ++p) setpixel_pass<B>(p);
        batch_check();
    };
    check("SetPixel", [&] { for (int p = 0; p < 4; ++p) SetPixelTest.pass(dc, p); black_batch_check_gdi(dc); },
          pixels);
    {
        figures[4] = rate(pixels) * 4 * PassCredit[4] * 1e-6;
        layer_rate("SetPixel", [&] { for (int p = 0; p < 4; ++p) SetPixelTest.pass(dc, p); black_batch_check_gdi(dc); },
                   pixels);
    }
    SetPixelTest.finish(dc, false);

    // 5: LineTo, 50 passes a batch; the pen colour runs on over batches.
    LineToTest.prepare(dc);
    LineStep = ScreenWidth > 800 ? 16 : ScreenWidth == 800 ? 12 : 8;
    HalfStep = LineStep / 2;
    auto outlines = [&] {
        for (int p = 0; p < 50; ++p) lineto_pass<B>();
        batch_check();
    };
    check("LineTo", [&] { for (int p = 0; p < 50; ++p) LineToTest.pass(dc, p); black_batch_check_gdi(dc); },
          outlines);
    {
        // Credit per batch: what one batch of the limit adds.
        LimitLinePixels = 0;
        const int colour = LineColourLimit;
        outlines();
        const double per_batch = LimitLinePixels;
        LineColourLimit = colour;
        figures[5] = rate(outlines) * per_batch * 1e-6;
        layer_rate("LineTo", [&] { for (int p = 0; p < 50; ++p) LineToTest.pass(dc, p); black_batch_check_gdi(dc); },
                   outlines);
    }

    // 6: strips from the top centre area, 5 passes a batch.
    BitBltFromScreenTest.prepare(dc);
    BitBltFromScreenTest.segmentStart(dc);
    StripSource = row(RectTopCentre.top) + ptrdiff_t(RectTopCentre.left) * B, StripSourceStride = frame.stride;
    auto screen_strips = [&] {
        StripSource = row(RectTopCentre.top) + ptrdiff_t(RectTopCentre.left) * B, StripSourceStride = frame.stride;
        for (int p = 0; p < 5; ++p) strips_pass<B>();
        batch_check();
    };
    check("BitBlt from screen",
          [&] { for (int p = 0; p < 5; ++p) BitBltFromScreenTest.pass(dc, p); black_batch_check_gdi(dc); },
          screen_strips);
    {
        figures[6] = rate(screen_strips) * 5 * PassCredit[6] * (2.0 * n) * 1e-6;
        layer_rate("BitBlt from screen",
                   [&] { for (int p = 0; p < 5; ++p) BitBltFromScreenTest.pass(dc, p); black_batch_check_gdi(dc); },
                   screen_strips);
    }

    // 7: 10000 lines a frame, one path from (1, 1) on.
    FillArea(dc, 0, RectClient);
    MoveToEx(dc, 1, 1, nullptr);
    Position = POINT{1, 1};
    check("10000 lines", [&] { gdi_lines_frame(dc); }, [&] { lines_frame<B>(); });
    auto lines = [&] { lines_frame<B>(); };
    figures[7] = rate(lines);
    layer_rate("10000 lines", [&] { gdi_lines_frame(dc); }, lines);

    // 8: 1000 ellipses a frame.
    FillArea(dc, 0, RectClient);
    RepeatFactor = 1;
    plan_ellipse_frame();
    check("1000 ellipses", [&] { DrawEllipseFrame(dc); }, [&] { ellipse_frame<B>(); });
    auto frames = [&] { ellipse_frame<B>(); };
    figures[8] = rate(frames);
    layer_rate("1000 ellipses", [&] { DrawEllipseFrame(dc); }, frames);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int)
{
    if (tail && *tail) Seconds = std::atof(tail);
    if (!(Seconds > 0)) Seconds = 1.0;
    WNDCLASSA wc = {};
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = DefWindowProcA;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = "Limits";
    RegisterClassA(&wc);
    // Tarnel's own window: maximised with a caption, so the client area and
    // its clip are the ones the tests draw in.
    HWND window = CreateWindowExA(0, "Limits", "Limits", WS_MAXIMIZE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0,
                                  GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                                  instance, nullptr);
    ShowWindow(window, SW_SHOWDEFAULT);
    UpdateWindow(window);
    HDC screen = GetDC(nullptr);
    ScreenWidth = GetDeviceCaps(screen, HORZRES);
    ScreenHeight = GetDeviceCaps(screen, VERTRES);
    ScreenBits = GetDeviceCaps(screen, BITSPIXEL);
    ReleaseDC(nullptr, screen);
    MarginY = ScreenHeight / 8;
    MarginX = ScreenWidth / 20;
    SeedRandom(123);
    SetUpLayout();
    HDC dc = GetDC(window);
    SetUpPicture(window, dc);

    w32::Surface& s = w32::display::screen();
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const int bytes = s.bits / 8;
    frame.base = s.pixels + s.stride * origin.y + ptrdiff_t(origin.x) * bytes;
    frame.stride = s.stride;
    frame.bytes = bytes;
    frame.clip = RECT{0, 0, std::min(int(RectClient.right), s.width - int(origin.x)),
                      std::min(int(RectClient.bottom), s.height - int(origin.y))};
    Target.clip = frame.clip;
    Target.base = frame.base;
    Target.stride = frame.stride;
    LayerFrame = frame;
    OriginX = int(origin.x), OriginY = int(origin.y);
    const ptrdiff_t packed = (ptrdiff_t(s.width) * bytes + 3) & ~ptrdiff_t(3);
    Layouts = {{"layer's rows", 0}, {"rows packed", packed}, {"rows 64 bytes longer", packed + 64}};
    // The stored pixel of every palette index and of black, as the layer resolves them.
    auto stored = [&]() {
        uint32_t v = 0;
        std::memcpy(&v, row(1) + 2 * bytes, size_t(bytes));
        return v;
    };
    for (int i = 0; i < 256; ++i) {
        IndexShown[i] = SetPixel(dc, 2, 1, PALETTEINDEX(i));
        IndexPixel[i] = stored();
    }
    SetPixel(dc, 2, 1, 0);
    BlackPixel = stored();

    double figures[9] = {};
    switch (bytes) {
    case 1: run<1>(dc, figures); break;
    case 2: run<2>(dc, figures); break;
    case 3: run<3>(dc, figures); break;
    default: run<4>(dc, figures); break;
    }
    std::printf("%d %d %d", ScreenWidth, ScreenHeight, ScreenBits);
    for (int k = 1; k <= 8; ++k) std::printf(" %.3f", figures[k]);
    std::printf("\n");
    ReleaseDC(window, dc);
    DestroyWindow(window);
    return AllSame ? 0 : 1;
}
