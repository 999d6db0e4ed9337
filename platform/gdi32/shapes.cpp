// Filled shapes and single pixels: Rectangle, Ellipse, FillRect, SetPixel,
// GetPixel. Shapes are drawn as row spans clipped once per row; a cosmetic pen
// outlines the shape's own pixels, a wide pen is centred on that outline.
#include "gdi32/dc.h"
#include <algorithm>
#include <cmath>
#include <utility>

namespace w32::gdi {
namespace {

// One horizontal run [x0, x1) in surface coordinates, clipped here.
inline void span(const Dc& dc, int y, int x0, int x1, uint32_t pixel)
{
    if (x0 < dc.clip.left) x0 = dc.clip.left;
    if (x1 > dc.clip.right) x1 = dc.clip.right;
    if (x0 < x1) dc.surface->ops->fill_span(row_of(*dc.surface, y), x0, x1 - x0, pixel);
}

// The rows of an ellipse through the pixel centres of the box [0, w) x [0, h)
// (w, h >= 3). Each row is one run [offset, w - offset). Along each row, and
// along each column, the pixel nearer the curve by the ellipse's own
// equation b^2 x^2 + a^2 y^2 - a^2 b^2 is taken; a row holds its own pixel
// and every column's that reaches it. All in doubled integer coordinates.
class EllipseRows {
public:
    EllipseRows(int w, int h) : w_(w), h_(h), a_(w - 1), b_(h - 1), aa_(int64_t(a_) * a_), bb_(int64_t(b_) * b_) {}

    // Left offset of row y, -1 outside the box.
    int offset(int y) const
    {
        if (y < 0 || y >= h_) return -1;
        const int64_t yd = std::abs(2 * int64_t(y) - b_);
        int64_t e = std::max<int64_t>(a_ & 1, nearest(a_, bb_, aa_ * (bb_ - yd * yd)));
        if (e < a_ && column_reaches(e + 2, yd)) {
            // Columns further out still reach this row: find the last one.
            int64_t lo = e + 2, hi = a_;  // lo reaches; is hi reached?
            if (column_reaches(hi, yd)) {
                lo = hi;
            } else {
                while (hi - lo > 2) {
                    int64_t mid = lo + (hi - lo) / 2;
                    if ((mid & 1) != (a_ & 1)) --mid;
                    if (mid <= lo) mid = lo + 2;
                    if (column_reaches(mid, yd)) lo = mid;
                    else hi = mid;
                }
            }
            e = lo;
        }
        return int((a_ - e) / 2);
    }

    // End (exclusive) of the left run of the one-pixel outline in row y: the
    // pixels that keep the curve 8-connected to the narrower neighbour row.
    int outline_end(int y) const
    {
        const int o = offset(y), above = offset(y - 1), below = offset(y + 1);
        if (above < 0 || below < 0) return w_;  // top and bottom rows are all outline
        return std::max({o + 1, above, below});
    }

private:
    // Of the two grid values (parity of limit, 0..limit) around the curve
    // point v with v^2 k = room, the one with the smaller |k x^2 - room|.
    static int64_t nearest(int64_t limit, int64_t k, __int128 room)
    {
        const int64_t first = limit & 1;
        if (room <= 0) return first;
        int64_t lo = int64_t(std::sqrt(double(room) / double(k)));
        if ((lo & 1) != first) --lo;
        while (lo + 2 <= limit && __int128(lo + 2) * (lo + 2) * k <= room) lo += 2;
        while (lo > first && __int128(lo) * lo * k > room) lo -= 2;
        if (lo < first) lo = first;
        const int64_t hi = lo + 2;
        if (hi > limit) return lo;
        // k hi^2 - room < room - k lo^2
        return (__int128(hi) * hi + __int128(lo) * lo) * k < 2 * room ? hi : lo;
    }

    // Does column x (doubled offset) reach row yd (doubled, >= 0)?
    bool column_reaches(int64_t x, int64_t yd) const
    {
        if (x > a_) return false;
        return nearest(b_, aa_, bb_ * (aa_ - x * x)) >= yd;
    }

    int w_, h_, a_, b_;
    int64_t aa_, bb_;
};

// Where a round pen of width w centred on pixel (0, 0) reaches in row dy:
// [lo, hi], or lo > hi. Even widths centre the pen half a pixel up and left,
// as their band runs width/2 before the outline and width/2 - 1 after it.
struct Reach {
    int lo, hi;
};
inline Reach pen_reach(int width, int dy)
{
    const int shift = (width & 1) ? 0 : 1;
    const int64_t yd = 2 * int64_t(dy) + shift;
    const int64_t room = int64_t(width) * width - yd * yd;
    if (room < 0) return Reach{1, 0};
    int64_t s = int64_t(std::sqrt(double(room)));
    while (s * s > room) --s;
    while ((s + 1) * (s + 1) <= room) ++s;
    // 2x + shift in [-s, s]
    const int64_t lo = -((s + shift) / 2), hi = (s - shift) >= 0 ? (s - shift) / 2 : -((shift - s + 1) / 2);
    return Reach{int(lo), int(hi)};
}

// The classic Windows scheme, for FillRect with (HBRUSH)(COLOR_x + 1).
COLORREF system_colour(int index)
{
    static constexpr COLORREF kColours[31] = {
        RGB(192, 192, 192), RGB(0, 128, 128),   RGB(0, 0, 128),     RGB(128, 128, 128), RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(192, 192, 192), RGB(128, 128, 128), RGB(0, 0, 128),     RGB(255, 255, 255),
        RGB(192, 192, 192), RGB(128, 128, 128), RGB(128, 128, 128), RGB(0, 0, 0),       RGB(192, 192, 192),
        RGB(255, 255, 255), RGB(0, 0, 0),       RGB(223, 223, 223), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(180, 180, 180), RGB(0, 0, 255),     RGB(16, 132, 208),  RGB(181, 181, 181), RGB(0, 0, 128),
        RGB(192, 192, 192),
    };
    return index >= 0 && index < 31 ? kColours[index] : RGB(0, 0, 0);
}

}  // namespace

static void draw_rectangle(Dc& dc, int l, int t, int r, int b)
{
    if (!dc.surface) return;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l += dc.origin_x, r += dc.origin_x, t += dc.origin_y, b += dc.origin_y;
    const Pen& pen = *dc.pen_object;
    const Brush& brush = *dc.brush_object;
    const uint32_t fill = brush.null ? 0 : resolve(dc, brush.colour);
    const uint32_t line = pen.null ? 0 : resolve(dc, pen.colour);

    if (pen.null) {
        // Without a pen the fill stops one pixel short on the right and bottom.
        if (brush.null) return;
        int fl = l, ft = t, fr = r - 1, fb = b - 1;
        if (clip_rect(dc, fl, ft, fr, fb)) {
            fill_clipped(dc, fl, ft, fr, fb, fill);
            damage(dc, fl, ft, fr, fb);
        }
        return;
    }
    // A pen outlines nothing narrower or lower than two pixels.
    if (r - l < 2 || b - t < 2) return;

    if (pen.width <= 1) {
        if (!brush.null) fill_rect(dc, l + 1, t + 1, r - 1, b - 1, fill);
        fill_rect(dc, l, t, r, t + 1, line);
        fill_rect(dc, l, b - 1, r, b, line);
        fill_rect(dc, l, t + 1, l + 1, b - 1, line);
        fill_rect(dc, r - 1, t + 1, r, b - 1, line);
        int dl = l, dt = t, dr = r, db = b;
        if (clip_rect(dc, dl, dt, dr, db)) damage(dc, dl, dt, dr, db);
        return;
    }

    // Wide pen: the round pen swept along the outline through columns l and
    // r - 1 and rows t and b - 1; the brush fills the hole it leaves.
    const int width = pen.width;
    const Reach side = pen_reach(width, 0);
    const int reach = width / 2 + 1;
    const int y0 = std::max(t - reach, int(dc.clip.top)), y1 = std::min(b - 1 + reach + 1, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        const Reach top = pen_reach(width, y - t), bottom = pen_reach(width, y - (b - 1));
        const bool across = top.lo <= top.hi || bottom.lo <= bottom.hi;
        const bool sides = y >= t && y <= b - 1;
        if (sides && !across) {
            span(dc, y, l + side.lo, l + side.hi + 1, line);
            if (!brush.null) span(dc, y, l + side.hi + 1, r - 1 + side.lo, fill);
            span(dc, y, r - 1 + side.lo, r + side.hi, line);
        } else if (sides) {
            span(dc, y, l + side.lo, r + side.hi, line);
        } else if (across) {
            const Reach edge = top.lo <= top.hi ? top : bottom;
            span(dc, y, l + edge.lo, r + edge.hi, line);
        }
    }
    int dl = l + side.lo, dt = t - reach, dr = r + side.hi, db = b + reach;
    if (clip_rect(dc, dl, dt, dr, db)) damage(dc, dl, dt, dr, db);
}

// The ellipse in box [l, r) x [t, b) (surface coordinates, w and h >= 3):
// with outline, its one-pixel outline in line and the inside in fill (when
// filled); without, all of it in fill.
static void ellipse_cosmetic(const Dc& dc, int l, int t, int r, int b, bool outline, uint32_t line, bool filled,
                             uint32_t fill)
{
    const EllipseRows rows(r - l, b - t);
    const int w = r - l;
    const int y0 = std::max(t, int(dc.clip.top)), y1 = std::min(b, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        const int o = rows.offset(y - t);
        if (!outline) {
            span(dc, y, l + o, r - o, fill);
            continue;
        }
        const int e = rows.outline_end(y - t);
        if (e >= w - e) {
            span(dc, y, l + o, r - o, line);
        } else {
            span(dc, y, l + o, l + e, line);
            if (filled) span(dc, y, l + e, r - e, fill);
            span(dc, y, r - e, r - o, line);
        }
    }
}

// The ellipse with a wide pen: the round pen swept along the one-pixel
// outline, and the brush inside the outline where the pen leaves it.
static void ellipse_wide(const Dc& dc, int l, int t, int r, int b, int width, uint32_t line, bool filled,
                         uint32_t fill, RECT& drawn)
{
    const EllipseRows rows(r - l, b - t);
    const int w = r - l, h = b - t;
    const int reach_up = width / 2 + 1;
    drawn = RECT{l - reach_up, t - reach_up, r + reach_up, b + reach_up};
    const int y0 = std::max(t - reach_up, int(dc.clip.top)), y1 = std::min(b + reach_up, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        // Union of the pen's reach from the outline rows around this one,
        // kept apart for the left and the right run.
        int left_lo = INT32_MAX, left_hi = INT32_MIN, right_lo = INT32_MAX, right_hi = INT32_MIN;
        for (int src = std::max(0, y - t - reach_up); src <= std::min(h - 1, y - t + reach_up); ++src) {
            const Reach reach = pen_reach(width, y - t - src);
            if (reach.lo > reach.hi) continue;
            const int o = rows.offset(src), e = std::min(rows.outline_end(src), w - o);
            left_lo = std::min(left_lo, l + o + reach.lo);
            left_hi = std::max(left_hi, l + e - 1 + reach.hi);
            right_lo = std::min(right_lo, r - e + reach.lo);
            right_hi = std::max(right_hi, r - o - 1 + reach.hi);
        }
        if (left_lo > left_hi) continue;
        if (filled && y >= t && y < b) {
            const int o = rows.offset(y - t);
            span(dc, y, std::max(l + o, left_hi + 1), std::min(r - o, right_lo), fill);
        }
        if (left_hi + 1 >= right_lo) {
            span(dc, y, left_lo, std::max(left_hi, right_hi) + 1, line);
        } else {
            span(dc, y, left_lo, left_hi + 1, line);
            span(dc, y, right_lo, right_hi + 1, line);
        }
    }
}

static void draw_ellipse(Dc& dc, int l, int t, int r, int b)
{
    if (!dc.surface) return;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    // Boxes too thin to curve are drawn as rectangles.
    if (r - l <= 2 || b - t <= 2) {
        draw_rectangle(dc, l, t, r, b);
        return;
    }
    l += dc.origin_x, r += dc.origin_x, t += dc.origin_y, b += dc.origin_y;
    const Pen& pen = *dc.pen_object;
    const Brush& brush = *dc.brush_object;
    const uint32_t fill = brush.null ? 0 : resolve(dc, brush.colour);
    const uint32_t line = pen.null ? 0 : resolve(dc, pen.colour);
    int dl = l, dt = t, dr = r, db = b;

    if (pen.null) {
        // Without a pen the shape is that of the box one pixel smaller.
        if (brush.null) return;
        if (r - l <= 3 || b - t <= 3) {
            fill_rect(dc, l, t, r - 1, b - 1, fill);
        } else {
            ellipse_cosmetic(dc, l, t, r - 1, b - 1, false, 0, true, fill);
        }
        dr = r - 1, db = b - 1;
    } else if (pen.width <= 1) {
        ellipse_cosmetic(dc, l, t, r, b, true, line, !brush.null, fill);
    } else {
        RECT drawn;
        ellipse_wide(dc, l, t, r, b, pen.width, line, !brush.null, fill, drawn);
        dl = drawn.left, dt = drawn.top, dr = drawn.right, db = drawn.bottom;
    }
    if (clip_rect(dc, dl, dt, dr, db)) damage(dc, dl, dt, dr, db);
}

}  // namespace w32::gdi

using namespace w32::gdi;

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom)
{
    Dc* d = find_dc(dc);
    if (!d) return FALSE;
    draw_rectangle(*d, left, top, right, bottom);
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    Dc* d = find_dc(dc);
    if (!d) return FALSE;
    draw_ellipse(*d, left, top, right, bottom);
    return TRUE;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    Dc* d = find_dc(dc);
    if (!d || !rect) return 0;
    COLORREF colour;
    if (auto* s = brushes().find(brush)) {
        if (s->object.null) return 1;
        colour = s->object.colour;
    } else if (uintptr_t(brush) >= 1 && uintptr_t(brush) <= 31) {
        colour = system_colour(int(uintptr_t(brush)) - 1);  // (HBRUSH)(COLOR_x + 1)
    } else {
        return 0;
    }
    if (!d->surface) return 1;
    int l = rect->left + d->origin_x, t = rect->top + d->origin_y;
    int r = rect->right + d->origin_x, b = rect->bottom + d->origin_y;
    if (clip_rect(*d, l, t, r, b)) {
        fill_clipped(*d, l, t, r, b, resolve(*d, colour));
        damage(*d, l, t, r, b);
    }
    return 1;
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    Dc* d = find_dc(dc);
    if (!d) [[unlikely]]
        return CLR_INVALID;
    x += d->origin_x;
    y += d->origin_y;
    if (x < d->clip.left || x >= d->clip.right || y < d->clip.top || y >= d->clip.bottom) return CLR_INVALID;
    const int slot = resolve_slot(*d, colour);
    w32::Surface& s = *d->surface;
    s.ops->put(row_of(s, y), x, d->cache_pixel[slot]);
    if (d->screen) report_damage(*d, x, y, x + 1, y + 1);
    return d->cache_shown[slot];
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    const Dc* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    x += d->origin_x;
    y += d->origin_y;
    if (x < d->clip.left || x >= d->clip.right || y < d->clip.top || y >= d->clip.bottom) return CLR_INVALID;
    const w32::Surface& s = *d->surface;
    return s.ops->decode(s.ops->get(row_of(s, y), x));
}
