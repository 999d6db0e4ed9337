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

// The pen's band around an outline through pixel columns a..b (inclusive):
// it starts width/2 before the outline and is width pixels wide.
struct Band {
    int outer_l, outer_t, outer_r, outer_b;  // exclusive right/bottom
    int inner_l, inner_t, inner_r, inner_b;
};

Band band_of(int l, int t, int r, int b, int width)
{
    const int before = width / 2;
    return Band{l - before, t - before, r - 1 - before + width, b - 1 - before + width,
                l - before + width, t - before + width, r - 1 - before, b - 1 - before};
}

// Left offset of row y's run in an ellipse filling the box [0, w) x [0, h):
// pixel centres inside the ellipse through the box's edges. -1: row empty.
class EllipseRows {
public:
    EllipseRows(int w, int h) : w_(w), h_(h), ww_(double(w) * w), hh_(double(h) * h) {}
    int offset(int y) const
    {
        if (y < 0 || y >= h_) return -1;
        const double yd = 2.0 * y - (h_ - 1);  // doubled, from the centre
        const double room = ww_ * (hh_ - yd * yd);
        if (room < 0) return -1;
        long x = std::lround(std::sqrt(room / hh_));
        // Exact check of the rounded root in integers (doubles hold these).
        while (x > 0 && double(x) * x * hh_ > room) --x;
        while (double(x + 1) * (x + 1) * hh_ <= room) ++x;
        if ((x & 1) != ((w_ - 1) & 1)) --x;  // doubled offsets share the width's parity
        if (x < 0) return -1;
        return int((w_ - 1 - x) / 2);
    }

private:
    int w_, h_;
    double ww_, hh_;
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
    if (r == l || b == t) return;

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

    // Wide pen: a band centred on the outline, with round outer corners.
    const Band band = band_of(l, t, r, b, pen.width);
    if (!brush.null) fill_rect(dc, band.inner_l, band.inner_t, band.inner_r, band.inner_b, fill);
    const int radius = pen.width / 2;
    const long radius2 = long(radius) * radius;
    const int y0 = std::max(band.outer_t, int(dc.clip.top)), y1 = std::min(band.outer_b, int(dc.clip.bottom));
    for (int y = y0; y < y1; ++y) {
        int xl = band.outer_l, xr = band.outer_r;
        // Above the top corners or below the bottom ones the band is rounded.
        const int dy = y < t ? t - y : (y > b - 1 ? y - (b - 1) : 0);
        if (dy) {
            int k = 0;
            while (k < radius && long(k + 1) * (k + 1) + long(dy) * dy <= radius2) ++k;
            xl = l - k;
            xr = std::min(r - 1 + k + 1, band.outer_r);
        }
        if (y >= band.inner_t && y < band.inner_b && band.inner_l < band.inner_r) {
            span(dc, y, xl, band.inner_l, line);
            span(dc, y, band.inner_r, xr, line);
        } else {
            span(dc, y, xl, xr, line);
        }
    }
    int dl = band.outer_l, dt = band.outer_t, dr = band.outer_r, db = band.outer_b;
    if (clip_rect(dc, dl, dt, dr, db)) damage(dc, dl, dt, dr, db);
}

// Fills the ellipse in box [l, r) x [t, b) (surface coordinates); with
// outline, its boundary pixels (those with a 4-neighbour outside) are drawn
// in line and the rest in fill; without, all of it in fill.
static void ellipse_spans(const Dc& dc, int l, int t, int r, int b, bool outline, uint32_t line, bool filled,
                          uint32_t fill)
{
    const int w = r - l, h = b - t;
    if (w <= 0 || h <= 0) return;
    const EllipseRows rows(w, h);
    const int y0 = std::max(t, int(dc.clip.top)), y1 = std::min(b, int(dc.clip.bottom));
    if (y0 >= y1) return;
    int above = rows.offset(y0 - t - 1), here = rows.offset(y0 - t);
    for (int y = y0; y < y1; ++y) {
        const int below = rows.offset(y - t + 1);
        const int o = here;
        if (o >= 0) {
            if (!outline) {
                span(dc, y, l + o, r - o, fill);
            } else {
                int inner = o + 1;
                if (above < 0 || below < 0) inner = w;  // the top and bottom rows are all outline
                inner = std::max({inner, above, below});
                if (inner >= w - inner) {
                    span(dc, y, l + o, r - o, line);
                } else {
                    span(dc, y, l + o, l + inner, line);
                    if (filled) span(dc, y, l + inner, r - inner, fill);
                    span(dc, y, r - inner, r - o, line);
                }
            }
        }
        above = here;
        here = below;
    }
}

static void draw_ellipse(Dc& dc, int l, int t, int r, int b)
{
    if (!dc.surface) return;
    if (l > r) std::swap(l, r);
    if (t > b) std::swap(t, b);
    l += dc.origin_x, r += dc.origin_x, t += dc.origin_y, b += dc.origin_y;
    const Pen& pen = *dc.pen_object;
    const Brush& brush = *dc.brush_object;
    const uint32_t fill = brush.null ? 0 : resolve(dc, brush.colour);
    const uint32_t line = pen.null ? 0 : resolve(dc, pen.colour);
    int dl = l, dt = t, dr = r, db = b;

    if (pen.null) {
        if (brush.null) return;
        ellipse_spans(dc, l, t, r - 1, b - 1, false, 0, true, fill);
        dr = r - 1, db = b - 1;
    } else if (pen.width <= 1) {
        ellipse_spans(dc, l, t, r, b, true, line, !brush.null, fill);
    } else {
        const Band band = band_of(l, t, r, b, pen.width);
        // The outer ellipse in the pen, then the inner one in the brush.
        ellipse_spans(dc, band.outer_l, band.outer_t, band.outer_r, band.outer_b, false, 0, true, line);
        if (!brush.null)
            ellipse_spans(dc, band.inner_l, band.inner_t, band.inner_r, band.inner_b, false, 0, true, fill);
        dl = band.outer_l, dt = band.outer_t, dr = band.outer_r, db = band.outer_b;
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
