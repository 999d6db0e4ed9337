// Device contexts: the surface they draw on, its clip, and the selected
// objects and attributes. Drawing code gets a Dc from a handle and works in
// surface coordinates, clipped once per primitive.
#pragma once
#include "display/display.h"
#include "gdi32/objects.h"
#include "surface/pixel_ops.h"
#include <windows.h>

#include <algorithm>

namespace w32::gdi {

struct Dc {
    Surface* surface = nullptr;  // screen, or the selected bitmap's surface
    PixelFormat format = PixelFormat::Bgrx32;
    int bits = 32;
    bool screen = false;         // draws on the display's framebuffer
    bool memory = false;

    HBITMAP bitmap = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HPALETTE palette = nullptr;
    HFONT font = nullptr;
    const Pen* pen_object = nullptr;
    const Brush* brush_object = nullptr;
    Palette* palette_object = nullptr;
    bool palette_background = false;

    COLORREF text_colour = RGB(0, 0, 0);
    COLORREF bk_colour = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    POINT position{0, 0};

    int origin_x = 0, origin_y = 0;  // logical (0, 0) on the surface
    // What the primitives clip to (surface coordinates, inside the surface):
    // the whole clip when it is one rectangle; with a clip list, empty
    // between calls (so a point test against it sends every point to the
    // list) and the piece being drawn while each_clip runs.
    RECT clip{0, 0, 0, 0};
    int clip_count = 0;  // see clip_inline

    // SetPixel's rectangle, in logical coordinates: a pixel in it needs
    // neither a clip test of its own nor damage, for as long as the screen
    // damage box's epoch is fast_epoch (memory DCs: the clip itself; screen
    // DCs: the clip cut to the damage box). Logical (0, 0) is at fast_base
    // (an address kept as a number, as it may lie outside the pixels), rows
    // fast_stride apart. Emptied when the clip changes (and so whenever the
    // origin or the pixels do); SetPixel's general path makes it again.
    RECT fast{0, 0, 0, 0};
    uint32_t fast_epoch = 1;
    uintptr_t fast_base = 0;
    ptrdiff_t fast_stride = 0;

    // Two most recent COLORREF -> pixel resolutions, valid for one epoch.
    uint32_t cache_epoch = 0;
    uint32_t cache_next = 0;
    COLORREF cache_colour[2] = {};
    uint32_t cache_pixel[2] = {};
    COLORREF cache_shown[2] = {};  // what the pixel shows

    // Every entry of the selected palette resolved, for PALETTEINDEX colours
    // (entries past the palette's end as its entry 0).
    uint32_t index_epoch = 0;
    uint32_t index_pixel[256];
    COLORREF index_shown[256];

    // When clip_count is more than one, the clip is these disjoint rectangles,
    // in bands from the top, each band's from the left. Windows partly behind
    // others need a few; a longer list spills to the heap (set only when the
    // DC's geometry changes, never while drawing; freed by DeleteDC). Kept
    // last: the drawing paths of an undivided clip never read it. Plain
    // members keep the DC pool free of constructors and destructors.
    static constexpr int kInlineClip = 16;
    RECT clip_inline[kInlineClip];
    RECT* clip_spill = nullptr;
    int clip_spill_capacity = 0;
};

using DcPool = Pool<Dc, 1024, Kind::Dc>;
extern DcPool dc_pool;
inline DcPool& dcs() { return dc_pool; }

inline Dc* find_dc(HDC handle)
{
    auto* slot = dcs().find(handle);
    return slot ? &slot->object : nullptr;
}

// The pixel value of a colour on this DC's surface (slow path of resolve()).
uint32_t resolve_uncached(const Dc& dc, COLORREF colour);

struct Resolved {
    uint32_t pixel;
    COLORREF shown;  // the colour the pixel shows
};

void build_index_table(Dc& dc);

// What a COLORREF draws may have changed for some DC: the caches keyed to
// colour_epoch are out of date, and so are the SetPixel rectangles keyed to
// the damage box's epoch (so that SetPixel needs to test only that one).
inline void colours_changed()
{
    ++colour_epoch;
    display::screen_damage.forget_covers();
}

// The pixel of a colour on this DC, through the palette table for
// PALETTEINDEX colours and a two-entry cache for the others.
inline Resolved resolve_full(Dc& dc, COLORREF colour)
{
    if ((colour >> 24) == 1) {
        if (dc.index_epoch != colour_epoch) [[unlikely]]
            build_index_table(dc);
        // The table holds entry 0 past the palette's end, so only an index
        // past the table needs a test (and no look at the palette itself).
        const unsigned i = colour & 0xFFFF;
        const unsigned e = i < 256 ? i : 0;
        return Resolved{dc.index_pixel[e], dc.index_shown[e]};
    }
    if (dc.cache_epoch != colour_epoch) [[unlikely]] {
        dc.cache_epoch = colour_epoch;
        dc.cache_colour[0] = dc.cache_colour[1] = CLR_INVALID;
    }
    if (dc.cache_colour[0] == colour) return Resolved{dc.cache_pixel[0], dc.cache_shown[0]};
    if (dc.cache_colour[1] == colour) return Resolved{dc.cache_pixel[1], dc.cache_shown[1]};
    const uint32_t pixel = resolve_uncached(dc, colour);
    const int i = int(dc.cache_next);
    dc.cache_next ^= 1;
    dc.cache_colour[i] = colour;
    dc.cache_pixel[i] = pixel;
    dc.cache_shown[i] = pixel_ops(dc.format).decode(pixel);
    return Resolved{pixel, dc.cache_shown[i]};
}

inline uint32_t resolve(Dc& dc, COLORREF colour) { return resolve_full(dc, colour).pixel; }

// What a pixel value shows, as a COLORREF.
inline COLORREF pixel_colour(const Dc& dc, uint32_t pixel) { return pixel_ops(dc.format).decode(pixel); }

// Makes the DC's fast rectangle (see Dc::fast) again, after the caller's
// damage, from the box as it stands now and the epoch the caller read before
// that damage: a take after that read changes the epoch, so the rectangle is
// kept no longer than the box holds it (an odd epoch is a take under way).
// Not with the index table out of date, which SetPixel's fast path reads.
inline void remake_fast(Dc& d, uint32_t epoch)
{
    if (d.index_epoch != colour_epoch || d.clip_count > 1) return;
    RECT fast = d.clip;
    if (d.screen) {
        const display::Box b = display::screen_damage.peek();
        if ((epoch & 1) || !display::screen_changed.load(std::memory_order_relaxed)) return;
        fast = RECT{std::max<LONG>(fast.left, b.left), std::max<LONG>(fast.top, b.top),
                    std::min<LONG>(fast.right, b.right), std::min<LONG>(fast.bottom, b.bottom)};
    }
    const Surface& s = *d.surface;
    d.fast = RECT{fast.left - d.origin_x, fast.top - d.origin_y, fast.right - d.origin_x, fast.bottom - d.origin_y};
    d.fast_epoch = epoch;
    d.fast_stride = s.stride;
    d.fast_base = uintptr_t(s.pixels) + uintptr_t(s.stride * d.origin_y + ptrdiff_t(d.origin_x) * (s.bits / 8));
}

// Reports a changed area of the screen (surface coordinates, exclusive,
// already inside the DC's clip and so inside the screen).
inline void damage(const Dc& dc, int left, int top, int right, int bottom)
{
    if (dc.screen && left < right && top < bottom) display::damage_inside(left, top, right, bottom);
}

// Cuts a rectangle to clip; false when nothing is left.
inline bool clip_to(const RECT& clip, int& l, int& t, int& r, int& b)
{
    if (l < clip.left) l = clip.left;
    if (t < clip.top) t = clip.top;
    if (r > clip.right) r = clip.right;
    if (b > clip.bottom) b = clip.bottom;
    return l < r && t < b;
}

inline const RECT* clip_rects(const Dc& dc)
{
    return dc.clip_count > Dc::kInlineClip ? dc.clip_spill : dc.clip_inline;
}

// The clip becomes one rectangle (memory DCs, undivided windows).
inline void set_single_clip(Dc& dc, const RECT& clip)
{
    dc.clip = clip;
    dc.clip_count = 0;
    dc.fast = RECT{0, 0, 0, 0};
}

// For a point outside dc.clip: true when a clip list holds it.
inline bool in_clip_list(const Dc& dc, int x, int y)
{
    if (dc.clip_count <= 1) [[likely]]
        return false;
    const RECT* r = clip_rects(dc);
    for (int i = 0; i < dc.clip_count; ++i)
        if (x >= r[i].left && x < r[i].right && y >= r[i].top && y < r[i].bottom) return true;
    return false;
}

// Runs draw() once per clip rectangle with dc.clip set to it: primitives clip
// to one rectangle, and a one-rectangle clip costs a single test. Hot
// primitives mark their draw lambda W32_INLINE so that the one-rectangle
// path stays as it was without the list.
#define W32_INLINE __attribute__((always_inline))
template <class Draw>
inline void each_clip(Dc& dc, Draw&& draw)
{
    if (dc.clip_count <= 1) [[likely]] {
        draw();
        return;
    }
    const RECT between = dc.clip;
    const RECT* r = clip_rects(dc);
    for (int i = 0; i < dc.clip_count; ++i) {
        dc.clip = r[i];
        draw();
    }
    dc.clip = between;
}

// Sets the clip to area minus the holes (surface coordinates), as bands.
void set_clip_list(Dc& dc, const RECT& area, const RECT* holes, int hole_count);

// Clip of a rectangle in surface coordinates to the DC's clip.
inline bool clip_rect(const Dc& dc, int& l, int& t, int& r, int& b) { return clip_to(dc.clip, l, t, r, b); }

// Fills the rectangle (surface coordinates, already clipped).
void fill_clipped(const Dc& dc, int l, int t, int r, int b, uint32_t pixel);

// Fills a rectangle given in surface coordinates after clipping it; no damage.
inline void fill_rect(const Dc& dc, int l, int t, int r, int b, uint32_t pixel)
{
    if (clip_rect(dc, l, t, r, b)) fill_clipped(dc, l, t, r, b, pixel);
}

}  // namespace w32::gdi
