// Rectangle, Ellipse and FillRect, drawn as row spans clipped once per row.
// A one-pixel pen draws the shape's outline pixels; a wide pen is the round
// pen swept along that outline, so it is centred on it.
#include "gdi32/dc.h"
#include "gdi32/dc_access.h"
#include "gdi32/ellipse_rows.h"
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace w32::gdi {
namespace {

// One horizontal run [x0, x1) in surface coordinates, clipped here.
inline void span(const Dc& dc, int y, int x0, int x1, uint32_t pixel)
{
    if (x0 < dc.clip.left) x0 = dc.clip.left;
    if (x1 > dc.clip.right) x1 = dc.clip.right;
    if (x0 < x1) dc.surface->ops->fill_span(row_of(*dc.surface, y), x0, x1 - x0, pixel);
}

}  // namespace

namespace {

// An ellipse's rows, and the same as outlined runs for the per-format
// drawing, worked out once per size.
struct EllipseShape {
    EllipseRows rows;
    std::vector<OutlinedRun> runs;
};

// The last two sizes drawn (the tests draw one size, or two in turn).
constinit EllipseShape shape_cache[2];
int shape_last = 0;

__attribute__((noinline)) EllipseShape& make_ellipse_shape(int w, int h)
{
    EllipseShape& other = shape_cache[shape_last ^ 1];
    shape_last ^= 1;
    if (other.rows.is(w, h)) return other;
    other.rows.build(w, h);
    other.runs.resize(size_t(h));
    for (int y = 0; y < h; ++y) {
        const int o = other.rows.offset(y), e = other.rows.outline_end(y);
        // A row that is all outline: the two edge runs meet (or overlap by a pixel).
        other.runs[size_t(y)] = OutlinedRun{o, e >= w - e ? (w + 1) / 2 : e};
    }
    return other;
}

inline EllipseShape& ellipse_shape(int w, int h)
{
    EllipseShape& last = shape_cache[shape_last];
    if (last.rows.is(w, h)) [[likely]]
        return last;
    return make_ellipse_shape(w, h);
}

}  // namespace

const EllipseRows& ellipse_rows(int w, int h) { return ellipse_shape(w, h).rows; }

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
    // The outline is the closed path through the corner pixels: a single
    // pixel is a path of no length, which a one-pixel pen leaves out.
    if (r == l || b == t) return;
    if (pen.width <= 1 && r - l == 1 && b - t == 1) return;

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
            if (left_in && right_in && !brush.null) {
                // Both sides showing: every middle row left in one call.
                const int rows = std::min(db, b - 1) - y;
                ops.framed_rows(row, s.stride, l, r - l, rows, line, fill);
                y += rows - 1;
                row += s.stride * (rows - 1);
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
            // Beyond the corner rows: what the nearer corners' pens reach.
            int lo = INT32_MAX, hi = INT32_MIN;
            for (const Reach& edge : {top, bottom})
                if (edge.lo <= edge.hi) lo = std::min(lo, edge.lo), hi = std::max(hi, edge.hi);
            span(dc, y, l + lo, r + hi, line);
        }
    }
    int dl = l + side.lo, dt = t - reach, dr = r + side.hi, db = b + reach;
    if (clip_rect(dc, dl, dt, dr, db)) damage(dc, dl, dt, dr, db);
}

// The ellipse in box [l, r) x [t, b) (surface coordinates, w and h >= 3)
// where the clip cuts it: row by row. With outline, its one-pixel outline in
// line and the inside in fill (when filled); without, all of it in fill.
__attribute__((noinline)) static void ellipse_cosmetic_clipped(const Dc& dc, const EllipseRows& rows, int l, int t,
                                                                int r, int b, bool outline, uint32_t line,
                                                                bool filled, uint32_t fill)
{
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

// Pixels of row y within half of the unit diagonal step from (px, py) to
// (px + dx, py + dy), measured from half a pixel left of both: [lo, hi].
static void diagonal_step_reach(int px, int py, int dx, int dy, int y, double half, int& lo, int& hi)
{
    const double k = 0.7071067811865476;  // 1 / sqrt(2)
    const double ux = dx * k, uy = dy * k, ax = px - 0.5, ry = y - py;
    // along: 0 <= (x - ax) ux + ry uy <= sqrt(2); across: |-(x - ax) uy + ry ux| <= half
    double from = -1e18, to = 1e18;
    auto slab = [&](double coef, double base, double low, double high) {
        double u = (low - base) / coef, v = (high - base) / coef;
        if (u > v) std::swap(u, v);
        from = std::max(from, u), to = std::min(to, v);
    };
    slab(ux, ry * uy - ax * ux, 0, 1.4142135623730951);
    slab(-uy, ry * ux + ax * uy, -half, half);
    const double eps = 1e-9;
    const int l = int(std::ceil(from - eps)), r = int(std::floor(to + eps));
    if (l <= r) lo = std::min(lo, l), hi = std::max(hi, r);
}

// The ellipse with a wide pen: the round pen at every pixel of the one-pixel
// outline, and a band of the pen's width along each diagonal step of it, as
// GDI strokes the outline as a path; the brush inside where the pen leaves it.
static void ellipse_wide(const Dc& dc, int l, int t, int r, int b, int width, uint32_t line, bool filled,
                         uint32_t fill, RECT& drawn)
{
    const EllipseRows& rows = ellipse_rows(r - l, b - t);
    const int w = r - l, h = b - t;
    const PenShape shape(width);
    const double half = width / 2.0;
    const int reach_up = shape.half() + 2;
    drawn = RECT{l - reach_up, t - reach_up, r + reach_up, b + reach_up};
    struct Run {
        int lo, hi;
    };
    // The left and right runs of the outline in row src (the same run twice
    // in the top and bottom rows).
    auto runs = [&](int src, Run& left, Run& right) {
        const int o = rows.offset(src), e = std::min(rows.outline_end(src), w - o);
        left = Run{l + o, l + e - 1};
        right = Run{r - e, r - o - 1};
    };
    const int y0 = std::max(t - reach_up, int(dc.clip.top)), y1 = std::min(b + reach_up, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        // Union of the pen's reach from the outline rows around this one,
        // kept apart for the left and the right run.
        int left_lo = INT32_MAX, left_hi = INT32_MIN, right_lo = INT32_MAX, right_hi = INT32_MIN;
        const int first = std::max(0, y - t - reach_up), last = std::min(h - 1, y - t + reach_up);
        for (int src = first; src <= last; ++src) {
            Run left, right;
            runs(src, left, right);
            const Reach reach = shape.reach(y - t - src);
            if (reach.lo <= reach.hi) {
                left_lo = std::min(left_lo, left.lo + reach.lo);
                left_hi = std::max(left_hi, left.hi + reach.hi);
                right_lo = std::min(right_lo, right.lo + reach.lo);
                right_hi = std::max(right_hi, right.hi + reach.hi);
            }
            if (src == last || src + 1 >= h) continue;
            // Diagonal steps to the next row, where the runs only touch at a corner.
            Run next_left, next_right;
            runs(src + 1, next_left, next_right);
            const int ty = y;
            auto step = [&](const Run& a, const Run& n, int& lo, int& hi) {
                if (n.hi == a.lo - 1) diagonal_step_reach(a.lo, t + src, -1, 1, ty, half, lo, hi);
                if (n.lo == a.hi + 1) diagonal_step_reach(a.hi, t + src, 1, 1, ty, half, lo, hi);
            };
            step(left, next_left, left_lo, left_hi);
            step(right, next_right, right_lo, right_hi);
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

    if (pen.null || pen.width <= 1) {
        if (pen.null && brush.null) return;
        const EllipseShape& shape = ellipse_shape(r - l, b - t);
        if (l >= dc.clip.left && t >= dc.clip.top && r <= dc.clip.right && b <= dc.clip.bottom) [[likely]] {
            // Wholly inside the clip: every row in one call, with no test per
            // span, and the box is the damage as it stands.
            const Surface& s = *dc.surface;
            const unsigned parts = (pen.null ? 0 : kRunEdges) | (brush.null ? 0 : kRunInside);
            s.ops->outlined_runs(row_of(s, t), s.stride, l, r - l, shape.runs.data(), b - t, line, fill, parts);
            damage(dc, l, t, r, b);
            return;
        }
        ellipse_cosmetic_clipped(dc, shape.rows, l, t, r, b, !pen.null, line, !brush.null, fill);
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
    if (d->clip_count <= 1) [[likely]]
        draw_rectangle(*d, left, top, right, bottom);
    else
        each_clip(*d, [&] { draw_rectangle(*d, left, top, right, bottom); });
    return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom)
{
    Dc* d = find_dc(dc);
    if (!d) return FALSE;
    if (d->clip_count <= 1) [[likely]]
        draw_ellipse(*d, left, top, right, bottom);
    else
        each_clip(*d, [&] { draw_ellipse(*d, left, top, right, bottom); });
    return TRUE;
}

int w32::gdi::fill_rect(HDC dc, const RECT* rect, HBRUSH brush)
{
    Dc* d = find_dc(dc);
    if (!d || !rect) return 0;
    COLORREF colour;
    if (auto* s = brushes().find(brush)) {
        if (s->object.null) return 1;
        colour = s->object.colour;
    } else {
        return 0;
    }
    if (!d->surface) return 1;
    int l = rect->left + d->origin_x, t = rect->top + d->origin_y;
    int r = rect->right + d->origin_x, b = rect->bottom + d->origin_y;
    const uint32_t pixel = resolve(*d, colour);
    each_clip(*d, [&]() W32_INLINE {
        int cl = l, ct = t, cr = r, cb = b;
        if (clip_rect(*d, cl, ct, cr, cb)) {
            fill_clipped(*d, cl, ct, cr, cb, pixel);
            damage(*d, cl, ct, cr, cb);
        }
    });
    return 1;
}
