// MoveToEx and LineTo. One-pixel lines are Bresenham lines that leave out
// their last pixel, with GDI's choice at exact ties (a bias in octants 3, 5,
// 6 and 8); the clip is worked out once per line in closed form, so the loop
// itself never tests a pixel. Wide pens draw a band with round ends.
#include "gdi32/dc.h"
#include "gdi32/ellipse_rows.h"
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace w32::gdi {
namespace {

// floor and ceil of n / d for d > 0.
inline int64_t floor_div(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
inline int64_t ceil_div(int64_t n, int64_t d) { return -floor_div(-n, d); }

template <int Bytes>
inline void store(uint8_t* p, uint32_t pixel)
{
    if constexpr (Bytes == 1) *p = uint8_t(pixel);
    else if constexpr (Bytes == 2) std::memcpy(p, &pixel, 2);
    else if constexpr (Bytes == 3) {
        p[0] = uint8_t(pixel);
        p[1] = uint8_t(pixel >> 8);
        p[2] = uint8_t(pixel >> 16);
    } else std::memcpy(p, &pixel, 4);
}

// The walk on its own, out of line, so that its pointer, error term and
// steps live in registers. The compiler makes the pick of the next state
// a branch on the error term; forced conditional moves measured slower (a
// line's steps repeat, so the branch is well predicted, while the moves put
// an add and a select on the error term's chain for every pixel).
template <int Bytes>
__attribute__((noinline)) void walk(uint8_t* p, ptrdiff_t major_step, ptrdiff_t minor_step, int count, int64_t err,
                                    int bias, int64_t add_step, int64_t add_stay, uint32_t pixel)
{
    int64_t e = err + bias;  // the minor axis steps while e > 0
    const ptrdiff_t both = major_step + minor_step;
    for (; count > 0; --count) {
        store<Bytes>(p, pixel);
        // Both next states formed, one picked.
        const int64_t on_step = e + add_step, on_stay = e + add_stay;
        uint8_t* const p_step = p + both;
        uint8_t* const p_stay = p + major_step;
        const bool step = e > 0;
        e = step ? on_step : on_stay;
        p = step ? p_step : p_stay;
    }
}

struct Box {
    int l, t, r, b;
};

// The one-pixel line from (x0, y0) towards (x1, y1), last pixel left out,
// in surface coordinates. Returns the box of pixels drawn (may be empty).
// Inlined into LineTo, whose short lines it mostly draws.
W32_INLINE inline Box cosmetic_line(const Dc& dc, int x0, int y0, int x1, int y1, uint32_t pixel)
{
    const Surface& s = *dc.surface;
    const RECT& c = dc.clip;
    const int dx = x1 - x0, dy = y1 - y0;
    Box none{0, 0, 0, 0};
    if (dx == 0 && dy == 0) return none;
    if (dy == 0) {
        if (y0 < c.top || y0 >= c.bottom) return none;
        int l = dx > 0 ? x0 : x1 + 1, r = dx > 0 ? x1 : x0 + 1;
        l = std::max(l, int(c.left));
        r = std::min(r, int(c.right));
        if (l >= r) return none;
        s.ops->fill_span(row_of(s, y0), l, r - l, pixel);
        return Box{l, y0, r, y0 + 1};
    }
    if (dx == 0) {
        if (x0 < c.left || x0 >= c.right) return none;
        int t = dy > 0 ? y0 : y1 + 1, b = dy > 0 ? y1 : y0 + 1;
        t = std::max(t, int(c.top));
        b = std::min(b, int(c.bottom));
        if (t >= b) return none;
        s.ops->fill_column(row_of(s, t) + ptrdiff_t(x0) * s.ops->bytes, s.stride, b - t, pixel);
        return Box{x0, t, x0 + 1, b};
    }

    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool x_major = adx > ady;
    // GDI's octants 3, 5, 6 and 8 step the minor axis at an exact tie.
    int octant;
    if (dy > 0) octant = dx > 0 ? (dx > dy ? 1 : 2) : (-dx > dy ? 4 : 3);
    else octant = dx < 0 ? (-dx > -dy ? 5 : 6) : (dx > -dy ? 8 : 7);
    const int bias = (octant == 3 || octant == 5 || octant == 6 || octant == 8) ? 1 : 0;

    const int64_t major = x_major ? adx : ady, minor = x_major ? ady : adx;
    const int major_sign = x_major ? (dx > 0 ? 1 : -1) : (dy > 0 ? 1 : -1);
    const int minor_sign = x_major ? (dy > 0 ? 1 : -1) : (dx > 0 ? 1 : -1);
    const int major_start = x_major ? x0 : y0, minor_start = x_major ? y0 : x0;
    const int major_lo = x_major ? c.left : c.top, major_hi = x_major ? c.right : c.bottom;
    const int minor_lo = x_major ? c.top : c.left, minor_hi = x_major ? c.bottom : c.right;

    // Pixel k (0 <= k < major) sits at major_start + major_sign * k on the
    // major axis and minor_start + minor_sign * m(k) on the other, where
    // m(k) = floor((2 minor k + major - 1 + bias) / (2 major)).
    int64_t k0 = 0, k1 = major - 1;  // inclusive
    if (major_sign > 0) {
        k0 = std::max<int64_t>(k0, major_lo - major_start);
        k1 = std::min<int64_t>(k1, major_hi - 1 - major_start);
    } else {
        k0 = std::max<int64_t>(k0, major_start - (major_hi - 1));
        k1 = std::min<int64_t>(k1, major_start - major_lo);
    }
    if (k0 > k1) return none;
    // Minor offsets allowed: [m_lo, m_hi].
    const int64_t m_lo = minor_sign > 0 ? minor_lo - minor_start : minor_start - (minor_hi - 1);
    const int64_t m_hi = minor_sign > 0 ? minor_hi - 1 - minor_start : minor_start - minor_lo;
    if (m_lo > m_hi || m_hi < 0) return none;
    auto first_k_reaching = [&](int64_t m) {  // smallest k with m(k) >= m
        return m <= 0 ? 0 : ceil_div(2 * major * m - major + 1 - bias, 2 * minor);
    };
    k0 = std::max(k0, first_k_reaching(m_lo));
    k1 = std::min(k1, first_k_reaching(m_hi + 1) - 1);
    if (k0 > k1) return none;

    const int64_t m0 = floor_div(2 * minor * k0 + major - 1 + bias, 2 * major);
    const int64_t m1 = floor_div(2 * minor * k1 + major - 1 + bias, 2 * major);
    const int64_t err = 2 * minor * (k0 + 1) - major - 2 * major * m0;
    const int first_major = major_start + major_sign * int(k0), first_minor = minor_start + minor_sign * int(m0);
    const int last_major = major_start + major_sign * int(k1), last_minor = minor_start + minor_sign * int(m1);
    const int px = x_major ? first_major : first_minor, py = x_major ? first_minor : first_major;

    const int bytes = s.ops->bytes;
    const ptrdiff_t x_step = ptrdiff_t(bytes), y_step = s.stride;
    const ptrdiff_t major_step = (x_major ? x_step : y_step) * major_sign;
    const ptrdiff_t minor_step = (x_major ? y_step : x_step) * minor_sign;
    uint8_t* p = row_of(s, py) + ptrdiff_t(px) * bytes;
    const int count = int(k1 - k0 + 1);
    const int64_t add_step = 2 * minor - 2 * major, add_stay = 2 * minor;
    switch (bytes) {
    case 1: walk<1>(p, major_step, minor_step, count, err, bias, add_step, add_stay, pixel); break;
    case 2: walk<2>(p, major_step, minor_step, count, err, bias, add_step, add_stay, pixel); break;
    case 3: walk<3>(p, major_step, minor_step, count, err, bias, add_step, add_stay, pixel); break;
    default: walk<4>(p, major_step, minor_step, count, err, bias, add_step, add_stay, pixel); break;
    }
    const int qx = x_major ? last_major : last_minor, qy = x_major ? last_minor : last_major;
    return Box{std::min(px, qx), std::min(py, qy), std::max(px, qx) + 1, std::max(py, qy) + 1};
}

// A wide line: the round pen at both ends and, between them, the pixel
// centres near the segment (which even widths centre half a pixel up and
// left, like the pen). Each row is one run.
Box wide_line(const Dc& dc, int x0, int y0, int x1, int y1, int width, uint32_t pixel)
{
    const PenShape pen(width);
    // The band is less than width/2 + 1/2 across: width rows or columns on
    // a horizontal or vertical line, a little more on a slanted one.
    const double half = width / 2.0 + 0.5, shift = (width & 1) ? 0.0 : 0.5;
    const double ax = x0 - shift, ay = y0 - shift;
    const double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
    const int top = std::max(std::min(y0, y1) - pen.half() - 1, int(dc.clip.top));
    const int bottom = std::min(std::max(y0, y1) + pen.half() + 2, int(dc.clip.bottom));
    Box box{dc.clip.right, dc.clip.bottom, dc.clip.left, dc.clip.top};
    const Surface& s = *dc.surface;
    for (int y = top; y < bottom; ++y) {
        int lo = INT32_MAX, hi = INT32_MIN;
        for (const POINT end : {POINT{x0, y0}, POINT{x1, y1}}) {
            const Reach r = pen.reach(y - end.y);
            if (r.lo <= r.hi) lo = std::min(lo, int(end.x) + r.lo), hi = std::max(hi, int(end.x) + r.hi);
        }
        if (len > 0) {
            // x with 0 <= ((x, y) - a) . u <= len and |((x, y) - a) x u| < half.
            const double ux = dx / len, uy = dy / len, py = y - ay;
            double from = -1e18, to = 1e18;
            bool empty = false;
            auto slab = [&](double coef, double base, double low, double high, bool open) {
                if (std::abs(coef) < 1e-12) {
                    if (base < low || base > high || (open && (base == low || base == high))) empty = true;
                    return;
                }
                double u = (low - base) / coef, v = (high - base) / coef;
                if (u > v) std::swap(u, v);
                if (open) {
                    u = std::nextafter(u, 1e18);
                    v = std::nextafter(v, -1e18);
                }
                from = std::max(from, u), to = std::min(to, v);
            };
            slab(ux, py * uy - ax * ux, 0, len, false);           // along
            slab(-uy, py * ux + ax * uy, -half, half, true);  // across
            if (!empty && from <= to) {
                const int l = int(std::ceil(from)), r = int(std::floor(to));
                if (l <= r) lo = std::min(lo, l), hi = std::max(hi, r);
            }
        }
        if (lo > hi) continue;
        const int l = std::max(lo, int(dc.clip.left)), r = std::min(hi + 1, int(dc.clip.right));
        if (l >= r) continue;
        s.ops->fill_span(row_of(s, y), l, r - l, pixel);
        box.l = std::min(box.l, l), box.r = std::max(box.r, r);
        box.t = std::min(box.t, y), box.b = std::max(box.b, y + 1);
    }
    return box;
}

}  // namespace
}  // namespace w32::gdi

using namespace w32::gdi;
using w32::row_of;
using w32::Surface;

BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous)
{
    Dc* d = find_dc(dc);
    if (!d) return FALSE;
    if (previous) *previous = d->position;
    d->position.x = x;
    d->position.y = y;
    return TRUE;
}

namespace {

// |v| <= limit as one compare.
inline bool within(int v, int limit) { return uint32_t(v) + uint32_t(limit) <= 2 * uint32_t(limit); }

constexpr int kLimit = 1 << 27;  // GDI's coordinate range: |v| <= kLimit

// Any line: wide pens, slanted lines, clip lists, colours to resolve.
__attribute__((noinline)) BOOL line_general(Dc& dc, int from_x, int from_y, int x, int y)
{
    // Past GDI's own coordinate range nothing is drawn (and the sums stay exact).
    if (!within(from_x, kLimit) || !within(from_y, kLimit) || !within(x, kLimit) || !within(y, kLimit)) return TRUE;
    const Pen& pen = *dc.pen_object;
    const uint32_t pixel = resolve(dc, pen.colour);
    const int x0 = from_x + dc.origin_x, y0 = from_y + dc.origin_y;
    const int x1 = x + dc.origin_x, y1 = y + dc.origin_y;
    auto draw = [&]() W32_INLINE {
        const Box box = pen.width <= 1 ? cosmetic_line(dc, x0, y0, x1, y1, pixel)
                                       : wide_line(dc, x0, y0, x1, y1, pen.width, pixel);
        damage(dc, box.l, box.t, box.r, box.b);
    };
    if (dc.clip_count <= 1) [[likely]]
        draw();
    else
        each_clip(dc, draw);
    return TRUE;
}

// LineTo's paths that need a call: out of line and reached by a jump, so
// that its common path saves no registers.
__attribute__((noinline)) BOOL span_line(const Dc& dc, int y, int l, int r, uint32_t pixel)
{
    const Surface& s = *dc.surface;
    s.ops->fill_span(row_of(s, y), l, r - l, pixel);
    damage(dc, l, y, r, y + 1);
    return TRUE;
}

// The screen damage of a line the DC's fast rectangle did not hold; makes
// the rectangle again, so that the next lines there need none.
__attribute__((noinline)) BOOL line_damage(Dc& d, int l, int t, int r, int b)
{
    const uint32_t epoch = w32::display::screen_damage.epoch();
    w32::display::damage_inside(l, t, r, b);
    remake_fast(d, epoch);
    return TRUE;
}

}  // namespace

// The common lines first: a one-pixel pen in a palette colour, horizontal
// or vertical, on a DC with one clip rectangle, drawn as a span or a column
// with nothing else in between; everything else goes the general way.
BOOL LineTo(HDC dc, int x, int y)
{
    Dc* d = find_dc(dc);
    if (!d) return FALSE;
    // The position read and written a coordinate at a time: a load of both
    // at once would wait for the two stores of the call before to retire.
    const POINT from{d->position.x, d->position.y};
    d->position.x = x;
    d->position.y = y;
    const Pen& pen = *d->pen_object;
    if (pen.null || !d->surface) return TRUE;
    // Coordinates well inside GDI's range, in one compare: past the range
    // nothing is drawn, which the general path works out exactly.
    constexpr uint32_t kBias = uint32_t(kLimit);
    const uint32_t any = (uint32_t(from.x) + kBias) | (uint32_t(from.y) + kBias) | (uint32_t(x) + kBias) |
                         (uint32_t(y) + kBias);
    if (any >= 2 * kBias || pen.width > 1 || d->clip_count > 1 || (from.x != x && from.y != y) ||
        (pen.colour >> 24) != 1 || d->index_epoch != colour_epoch)
        return line_general(*d, from.x, from.y, x, y);
    const unsigned i = pen.colour & 0xFFFF;
    const uint32_t pixel = d->index_pixel[i < 256 ? i : 0];
    // Wholly inside the fast rectangle (a screen DC's clip the damage box
    // already covers): no clip and no damage to work out.
    const RECT& f = d->fast;
    const bool known = d->screen && d->fast_epoch == w32::display::screen_damage.epoch();
    const RECT& c = d->clip;
    const Surface& s = *d->surface;
    int l, t, r, b;  // the pixels drawn, last one left out
    if (from.y == y) {
        if (from.x == x) return TRUE;
        if (known) {
            const int fl = x > from.x ? from.x : x + 1, fr = x > from.x ? x : from.x + 1;
            if (y >= f.top && y < f.bottom && fl >= f.left && fr <= f.right &&
                w32::fill_span_inline(s.format, reinterpret_cast<uint8_t*>(d->fast_base + uintptr_t(d->fast_stride * y)),
                                      fl, fr - fl, pixel))
                return TRUE;
        }
        t = y + d->origin_y, b = t + 1;
        l = (x > from.x ? from.x : x + 1) + d->origin_x;
        r = (x > from.x ? x : from.x + 1) + d->origin_x;
        if (t < c.top || t >= c.bottom) return TRUE;
        l = std::max(l, int(c.left)), r = std::min(r, int(c.right));
        if (l >= r) return TRUE;
        if (!w32::fill_span_inline(s.format, row_of(s, t), l, r - l, pixel)) return span_line(*d, t, l, r, pixel);
    } else {
        if (known) {
            const int ft = y > from.y ? from.y : y + 1, fb = y > from.y ? y : from.y + 1;
            if (x >= f.left && x < f.right && ft >= f.top && fb <= f.bottom) {
                w32::fill_column_inline(s.format,
                                        reinterpret_cast<uint8_t*>(d->fast_base + uintptr_t(d->fast_stride * ft)), x,
                                        d->fast_stride, fb - ft, pixel);
                return TRUE;
            }
        }
        l = x + d->origin_x, r = l + 1;
        t = (y > from.y ? from.y : y + 1) + d->origin_y;
        b = (y > from.y ? y : from.y + 1) + d->origin_y;
        if (l < c.left || l >= c.right) return TRUE;
        t = std::max(t, int(c.top)), b = std::min(b, int(c.bottom));
        if (t >= b) return TRUE;
        w32::fill_column_inline(s.format, row_of(s, t), l, s.stride, b - t, pixel);
    }
    if (d->screen && !w32::display::damage_known(l, t, r, b)) [[unlikely]]
        return line_damage(*d, l, t, r, b);
    return TRUE;
}
