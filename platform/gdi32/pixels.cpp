// SetPixel and GetPixel: the shortest path from a handle to one pixel, with
// the colour resolved through the DC's caches.
#include "gdi32/dc.h"

#include <algorithm>

using namespace w32::gdi;

namespace {

// SetPixel's paths off the common one: a point outside the DC's fast
// rectangle (outside the clip rectangle, maybe inside a clip list, or where
// the screen's damage box does not reach yet), a colour other than a palette
// index below 256, or an index table out of date. Out of line, so the common
// path keeps its few values in registers. Makes the fast rectangle again.
// x and y are logical.
__attribute__((noinline)) COLORREF set_pixel_general(Dc& d, int x, int y, COLORREF colour)
{
    x += d.origin_x;
    y += d.origin_y;
    if (x < d.clip.left || x >= d.clip.right || y < d.clip.top || y >= d.clip.bottom)
        if (!in_clip_list(d, x, y)) return CLR_INVALID;
    const Resolved c = resolve_full(d, colour);
    w32::Surface& s = *d.surface;
    w32::put_pixel(s.format, row_of(s, y), x, c.pixel);
    const uint32_t epoch = w32::display::screen_damage.epoch();
    if (d.screen) w32::display::damage_point(x, y);
    remake_fast(d, epoch);
    return c.shown;
}

}  // namespace

// The common path: a palette index below 256 (as the runner draws) inside
// the DC's fast rectangle, whose epoch is current.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour)
{
    Dc* d = find_dc(dc);
    if (!d) [[unlikely]]
        return CLR_INVALID;
    // Every member through the one pointer: else the compiler remakes the
    // slot's address from its index for each table it reads.
    asm("" : "+r"(d));
    if (x < d->fast.left || x >= d->fast.right || y < d->fast.top || y >= d->fast.bottom ||
        (colour & 0xFFFFFF00u) != 0x01000000u || d->fast_epoch != w32::display::screen_damage.epoch()) [[unlikely]]
        return set_pixel_general(*d, x, y, colour);
    // The fast rectangle is made only with the index table current, and
    // every change of colours changes the epoch.
    const unsigned e = colour & 0xFF;
    const uint32_t pixel = d->index_pixel[e];
    const COLORREF shown = d->index_shown[e];
    w32::put_pixel(d->format, reinterpret_cast<uint8_t*>(d->fast_base + uintptr_t(d->fast_stride * y)), x, pixel);
    return shown;
}

COLORREF GetPixel(HDC dc, int x, int y)
{
    const Dc* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    x += d->origin_x;
    y += d->origin_y;
    if (x < d->clip.left || x >= d->clip.right || y < d->clip.top || y >= d->clip.bottom) [[unlikely]]
        if (!in_clip_list(*d, x, y)) return CLR_INVALID;
    const w32::Surface& s = *d->surface;
    return s.ops->decode(s.ops->get(row_of(s, y), x));
}
