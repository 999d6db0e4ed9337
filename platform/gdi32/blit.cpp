// BitBlt: row copies between DCs of one format (the format's copy_rows, so
// overlapping areas of one surface copy correctly in either direction),
// pixel conversion between formats, and the raster operations that only fill.
#include "gdi32/dc.h"
#include <algorithm>
#include <cstring>

namespace w32::gdi {
namespace {

// The pixel of the destination format nearest to what a source pixel shows.
uint32_t convert(const Dc& dst, COLORREF shown)
{
    if (dst.format == PixelFormat::Indexed8) return nearest_shared_slot(GetRValue(shown), GetGValue(shown), GetBValue(shown));
    return pixel_ops(dst.format).encode(GetRValue(shown), GetGValue(shown), GetBValue(shown));
}

void copy_rows(const Dc& dst, int dx, int dy, const Dc& src, int sx, int sy, int w, int h)
{
    const Surface& ds = *dst.surface;
    const Surface& ss = *src.surface;
    if (ds.format == ss.format) {
        const int bytes = ds.ops->bytes;
        uint8_t* d = row_of(ds, dy) + ptrdiff_t(dx) * bytes;
        const uint8_t* s = row_of(ss, sy) + ptrdiff_t(sx) * bytes;
        ptrdiff_t d_stride = ds.stride, s_stride = ss.stride;
        // Bottom up when the destination lies below the source on one surface.
        if (&ds == &ss && dy > sy) {
            d += d_stride * (h - 1);
            s += s_stride * (h - 1);
            d_stride = -d_stride;
            s_stride = -s_stride;
        }
        ds.ops->copy_rows(d, d_stride, s, s_stride, w, h);
        return;
    }
    // Different formats are never the same surface: no overlap to mind.
    for (int row = 0; row < h; ++row) {
        const uint8_t* s = row_of(ss, sy + row);
        uint8_t* d = row_of(ds, dy + row);
        uint32_t last_in = ~0u, last_out = 0;
        for (int i = 0; i < w; ++i) {
            const uint32_t in = ss.ops->get(s, sx + i);
            if (in != last_in) last_in = in, last_out = convert(dst, ss.ops->decode(in));
            ds.ops->put(d, dx + i, last_out);
        }
    }
}

// Calls f(rect) for each clip rectangle of dc, ordered so that a copy on one
// surface moving by (move_x, move_y) reads every piece before another piece
// writes over it: bands against the vertical move, rectangles of a band
// against the horizontal one.
template <class F>
void ordered_clip(const Dc& dc, int move_x, int move_y, F&& f)
{
    if (dc.clip_count <= 1) {
        f(dc.clip);
        return;
    }
    const RECT* r = clip_rects(dc);
    const int n = dc.clip_count;
    auto band = [&](int first, int last) {  // [first, last)
        if (move_x > 0)
            for (int i = last - 1; i >= first; --i) f(r[i]);
        else
            for (int i = first; i < last; ++i) f(r[i]);
    };
    if (move_y > 0) {
        for (int last = n; last > 0;) {
            int first = last - 1;
            while (first > 0 && r[first - 1].top == r[last - 1].top) --first;
            band(first, last);
            last = first;
        }
    } else {
        for (int first = 0; first < n;) {
            int last = first + 1;
            while (last < n && r[last].top == r[first].top) ++last;
            band(first, last);
            first = last;
        }
    }
}

}  // namespace
}  // namespace w32::gdi

using namespace w32::gdi;

BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    Dc* d = find_dc(dst);
    if (!d || width <= 0 || height <= 0) return FALSE;
    if (!d->surface) return TRUE;
    int l = x + d->origin_x, t = y + d->origin_y, r = l + width, b = t + height;

    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        uint32_t pixel;
        if (rop == PATCOPY) {
            if (d->brush_object->null) return TRUE;
            pixel = resolve(*d, d->brush_object->colour);
        } else {
            pixel = resolve(*d, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
        each_clip(*d, [&]() W32_INLINE {
            int cl = l, ct = t, cr = r, cb = b;
            if (!clip_rect(*d, cl, ct, cr, cb)) return;
            fill_clipped(*d, cl, ct, cr, cb, pixel);
            damage(*d, cl, ct, cr, cb);
        });
        return TRUE;
    }
    if (rop != SRCCOPY) return FALSE;

    const Dc* s = find_dc(src);
    if (!s) return FALSE;
    if (!s->surface) return TRUE;
    // Source origin in its surface; both clips cut the same rectangle.
    int sl = srcX + s->origin_x, st = srcY + s->origin_y;
    const int shift_x = sl - l, shift_y = st - t;
    auto piece = [&](const RECT& dclip, const RECT& sclip) W32_INLINE {
        const int pl = std::max({l, int(dclip.left), int(sclip.left) - shift_x});
        const int pt = std::max({t, int(dclip.top), int(sclip.top) - shift_y});
        const int pr = std::min({r, int(dclip.right), int(sclip.right) - shift_x});
        const int pb = std::min({b, int(dclip.bottom), int(sclip.bottom) - shift_y});
        if (pl >= pr || pt >= pb) return;
        copy_rows(*d, pl, pt, *s, pl + shift_x, pt + shift_y, pr - pl, pb - pt);
        damage(*d, pl, pt, pr, pb);
    };
    if (d->clip_count <= 1 && s->clip_count <= 1) [[likely]] {
        piece(d->clip, s->clip);
        return TRUE;
    }
    // Clip lists: every destination piece against every source piece, in an
    // order that keeps a copy within one surface exact.
    const int move_x = -shift_x, move_y = -shift_y;
    ordered_clip(*d, move_x, move_y, [&](const RECT& dclip) {
        ordered_clip(*s, move_x, move_y, [&](const RECT& sclip) { piece(dclip, sclip); });
    });
    return TRUE;
}
