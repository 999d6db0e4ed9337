// BitBlt: row copies between DCs of one format (memmove, so overlapping areas
// of one surface copy correctly in either direction), pixel conversion between
// formats, and the raster operations that only fill.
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
        const size_t n = size_t(w) * size_t(bytes);
        // Copy upwards when the destination lies below the source on one surface.
        const bool upwards = &ds == &ss && dy > sy;
        for (int i = 0; i < h; ++i) {
            const int row = upwards ? h - 1 - i : i;
            std::memmove(row_of(ds, dy + row) + ptrdiff_t(dx) * bytes, row_of(ss, sy + row) + ptrdiff_t(sx) * bytes, n);
        }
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
        if (!clip_rect(*d, l, t, r, b)) return TRUE;
        uint32_t pixel;
        if (rop == PATCOPY) {
            if (d->brush_object->null) return TRUE;
            pixel = resolve(*d, d->brush_object->colour);
        } else {
            pixel = resolve(*d, rop == BLACKNESS ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
        fill_clipped(*d, l, t, r, b, pixel);
        damage(*d, l, t, r, b);
        return TRUE;
    }
    if (rop != SRCCOPY) return FALSE;

    const Dc* s = find_dc(src);
    if (!s) return FALSE;
    if (!s->surface) return TRUE;
    // Source origin in its surface; both clips cut the same rectangle.
    int sl = srcX + s->origin_x, st = srcY + s->origin_y;
    const int shift_x = sl - l, shift_y = st - t;
    l = std::max({l, int(d->clip.left), int(s->clip.left) - shift_x});
    t = std::max({t, int(d->clip.top), int(s->clip.top) - shift_y});
    r = std::min({r, int(d->clip.right), int(s->clip.right) - shift_x});
    b = std::min({b, int(d->clip.bottom), int(s->clip.bottom) - shift_y});
    if (l >= r || t >= b) return TRUE;
    copy_rows(*d, l, t, *s, l + shift_x, t + shift_y, r - l, b - t);
    damage(*d, l, t, r, b);
    return TRUE;
}
