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
    EllipseRows() = default;
    EllipseRows(int w, int h) { build(w, h); }

    bool is(int w, int h) const { return w == w_ && h == h_; }

    void build(int w, int h)
    {
        w_ = w, h_ = h, a_ = w - 1, b_ = h - 1, aa_ = int64_t(a_) * a_, bb_ = int64_t(b_) * b_;
        half_ = (h + 1) / 2;
        if (half_ > kTableRows) {
            half_ = 0;  // too tall for the table: rows are worked out one by one
            return;
        }
        // Along the rows of the top half (row j at doubled height b - 2j).
        for (int j = 0; j < half_; ++j) {
            const int64_t yd = b_ - 2 * int64_t(j);
            table_[j] = int32_t(std::max<int64_t>(a_ & 1, nearest(a_, bb_, aa_ * (bb_ - yd * yd))));
        }
        // Along the columns, outermost first: each column reaches down to its
        // nearest pixel, and a row takes the outermost column reaching it.
        int next = half_;
        for (int64_t x = a_; x >= (a_ & 1) && next > 0; x -= 2) {
            const int64_t reach = nearest(b_, aa_, bb_ * (aa_ - x * x));
            int64_t first = (b_ - reach + 1) / 2;  // rows j >= first have b - 2j <= reach
            if (first < 0) first = 0;
            for (int j = int(first); j < next; ++j) table_[j] = int32_t(std::max<int64_t>(table_[j], x));
            if (first < next) next = int(first);
        }
        for (int j = 0; j < half_; ++j) table_[j] = int32_t((a_ - table_[j]) / 2);
    }

    // Left offset of row y, -1 outside the box.
    int offset(int y) const
    {
        if (y < 0 || y >= h_) return -1;
        if (half_) return table_[std::min(y, h_ - 1 - y)];
        return direct_offset(y);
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
    static constexpr int kTableRows = 2048;

    int direct_offset(int y) const
    {
        const int64_t yd = std::abs(2 * int64_t(y) - b_);
        int64_t e = std::max<int64_t>(a_ & 1, nearest(a_, bb_, aa_ * (bb_ - yd * yd)));
        // The outermost column whose nearest pixel reaches this row.
        int64_t lo = e, hi = a_ + 2;  // lo is covered; hi is not (past the box)
        while (hi - lo > 2) {
            int64_t mid = lo + ((hi - lo) / 4) * 2;
            if (mid == lo) mid += 2;
            if (nearest(b_, aa_, bb_ * (aa_ - mid * mid)) >= yd) lo = mid;
            else hi = mid;
        }
        return int((a_ - lo) / 2);
    }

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

    int w_ = 0, h_ = 0, a_ = 0, b_ = 0;
    int64_t aa_ = 0, bb_ = 0;
    int half_ = 0;
    int32_t table_[kTableRows];
};

// The runner draws the same ellipse many times over: keep the last two.
const EllipseRows& ellipse_rows(int w, int h)
{
    static EllipseRows cache[2];
    static int next = 0;
    for (const EllipseRows& rows : cache)
        if (rows.is(w, h)) return rows;
    EllipseRows& slot = cache[next];
    next ^= 1;
    slot.build(w, h);
    return slot;
}

// Where a round pen of width w centred on pixel (0, 0) reaches in row dy:
// [lo, hi], or lo > hi. The pen is the filled ellipse of a w x w box that
// starts w/2 before the centre (so even widths reach one pixel less after it).
struct Reach {
    int lo, hi;
};
class PenShape {
public:
    explicit PenShape(int width) : width_(width), half_(width / 2), rows_(std::max(width, 3), std::max(width, 3)) {}
    Reach reach(int dy) const
    {
        const int j = dy + half_;
        if (j < 0 || j >= width_) return Reach{1, 0};
        const int o = width_ < 3 ? 0 : rows_.offset(j);
        return Reach{o - half_, width_ - 1 - o - half_};
    }
    int half() const { return half_; }

private:
    int width_, half_;
    EllipseRows rows_;
};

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
    // A one-pixel pen outlines nothing narrower or lower than two pixels; a
    // wide one still leaves its mark on the short path.
    if (r == l || b == t) return;
    if (pen.width <= 1 && (r - l < 2 || b - t < 2)) return;

    if (pen.width <= 1) {
        // Row by row: outline rows, then each middle row's edges and inside.
        int dl = l, dt = t, dr = r, db = b;
        if (!clip_rect(dc, dl, dt, dr, db)) return;
        const Surface& s = *dc.surface;
        const PixelOps& ops = *s.ops;
        const bool left_in = l >= dc.clip.left, right_in = r - 1 < dc.clip.right;
        const int il = std::max(l + 1, int(dc.clip.left)), ir = std::min(r - 1, int(dc.clip.right));
        uint8_t* row = row_of(s, dt);
        for (int y = dt; y < db; ++y, row += s.stride) {
            if (y == t || y == b - 1) {
                ops.fill_span(row, dl, dr - dl, line);
                continue;
            }
            if (left_in) ops.put(row, l, line);
            if (!brush.null && il < ir) ops.fill_span(row, il, ir - il, fill);
            if (right_in) ops.put(row, r - 1, line);
        }
        damage(dc, dl, dt, dr, db);
        return;
    }

    // Wide pen: the round pen swept along the outline through columns l and
    // r - 1 and rows t and b - 1; the brush fills the hole it leaves.
    const PenShape shape(pen.width);
    const Reach side = shape.reach(0);
    const int reach = shape.half() + 1;
    const int y0 = std::max(t - reach, int(dc.clip.top)), y1 = std::min(b - 1 + reach + 1, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        const Reach top = shape.reach(y - t), bottom = shape.reach(y - (b - 1));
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
    const EllipseRows& rows = ellipse_rows(r - l, b - t);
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
    const EllipseRows& rows = ellipse_rows(r - l, b - t);
    const int w = r - l, h = b - t;
    const PenShape shape(width);
    const int reach_up = shape.half() + 1;
    drawn = RECT{l - reach_up, t - reach_up, r + reach_up, b + reach_up};
    const int y0 = std::max(t - reach_up, int(dc.clip.top)), y1 = std::min(b + reach_up, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        // Union of the pen's reach from the outline rows around this one,
        // kept apart for the left and the right run.
        int left_lo = INT32_MAX, left_hi = INT32_MIN, right_lo = INT32_MAX, right_hi = INT32_MIN;
        for (int src = std::max(0, y - t - reach_up); src <= std::min(h - 1, y - t + reach_up); ++src) {
            const Reach reach = shape.reach(y - t - src);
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
        if (brush.null) return;
        ellipse_cosmetic(dc, l, t, r, b, false, 0, true, fill);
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
    const Resolved c = resolve_full(*d, colour);
    w32::Surface& s = *d->surface;
    s.ops->put(row_of(s, y), x, c.pixel);
    if (d->screen) report_damage(*d, x, y, x + 1, y + 1);
    return c.shown;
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
