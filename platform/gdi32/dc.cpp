// Device contexts: memory DCs, window DCs on the screen, attributes, colour
// resolution and the device capabilities.
#include "gdi32/dc.h"
#include "gdi32/dc_access.h"
#include "display/display.h"
#include <algorithm>
#include <vector>

namespace w32::gdi {

// Constant-initialised, so the hot paths reach it without a guard.
constinit DcPool dc_pool;

namespace {

void set_defaults(HDC handle, Dc& d)
{
    auto swap_in = [&](HGDIOBJ& slot, int stock) {
        count_selection(slot, -1);
        slot = stock_object(stock);
        count_selection(slot, +1);
    };
    HGDIOBJ pen = d.pen, brush = d.brush, palette = d.palette;
    swap_in(pen, BLACK_PEN);
    swap_in(brush, WHITE_BRUSH);
    swap_in(palette, DEFAULT_PALETTE);
    d.pen = HPEN(pen);
    d.brush = HBRUSH(brush);
    d.palette = HPALETTE(palette);
    d.pen_object = &pens().find(pen)->object;
    d.brush_object = &brushes().find(brush)->object;
    d.palette_object = &palettes().find(palette)->object;
    d.palette_background = false;
    d.font = HFONT(stock_object(SYSTEM_FONT));
    d.text_colour = RGB(0, 0, 0);
    d.bk_colour = RGB(255, 255, 255);
    d.bk_mode = OPAQUE;
    d.position = POINT{0, 0};
    d.cache_epoch = 0;
    (void)handle;
}

HDC new_dc(Dc*& out)
{
    stock_object(0);  // the stock objects exist before the first DC
    uint32_t h = 0;
    auto* s = dcs().allocate(h);
    if (!s) return nullptr;
    out = &s->object;
    set_single_clip(*out, RECT{0, 0, 0, 0});
    HDC handle = HDC(uintptr_t(h));
    set_defaults(handle, *out);
    return handle;
}

// The DCs on the screen, which a change of setting brings along.
std::vector<Dc*>& screen_dcs()
{
    static std::vector<Dc*> list;
    return list;
}

// Cuts a DC's clip to bounds. A clip list stays banded: cutting each
// rectangle keeps them disjoint and in order.
void cut_clip(Dc& d, const RECT& bounds)
{
    auto cut = [&](const RECT& r) {
        RECT c{std::max(r.left, bounds.left), std::max(r.top, bounds.top), std::min(r.right, bounds.right),
               std::min(r.bottom, bounds.bottom)};
        if (c.right < c.left) c.right = c.left;
        if (c.bottom < c.top) c.bottom = c.top;
        return c;
    };
    d.fast = RECT{0, 0, 0, 0};
    if (d.clip_count <= 1) {
        d.clip = cut(d.clip);
        return;
    }
    static std::vector<RECT> kept;
    kept.clear();
    const RECT* from = clip_rects(d);
    for (int i = 0; i < d.clip_count; ++i)
        if (RECT c = cut(from[i]); c.left < c.right && c.top < c.bottom) kept.push_back(c);
    if (kept.size() <= 1) {
        set_single_clip(d, kept.empty() ? RECT{0, 0, 0, 0} : kept[0]);
        return;
    }
    // Never more than before, so a spilled list fits where it was.
    const int count = int(kept.size());
    std::copy(kept.begin(), kept.end(), count > Dc::kInlineClip ? d.clip_spill : d.clip_inline);
    d.clip_count = count;
}

// After a change of setting, every screen DC draws in the new format and
// only inside the new screen, held ones (GetDC(NULL) kept, a class DC, a DC
// whose window is not placed again) as much as those placed afresh. Done
// here once per change, so drawing calls never check.
void follow_screen()
{
    const Surface& screen = display::screen();
    const RECT bounds{0, 0, screen.width, screen.height};
    for (Dc* d : screen_dcs()) {
        d->format = screen.format;
        d->bits = screen.bits;
        cut_clip(*d, bounds);
    }
    colours_changed();  // cached pixels are of the old format
}

void place_on_screen(Dc& d, int origin_x, int origin_y, const RECT& clip, const RECT* holes, int hole_count)
{
    Surface& screen = display::screen();
    if (!d.screen) {
        display::follow_screen_changes(follow_screen);
        screen_dcs().push_back(&d);
    }
    d.surface = &screen;
    d.format = screen.format;
    d.bits = screen.bits;
    d.screen = true;
    d.origin_x = origin_x;
    d.origin_y = origin_y;
    RECT area{clip.left < 0 ? 0 : clip.left, clip.top < 0 ? 0 : clip.top,
              clip.right > screen.width ? screen.width : clip.right,
              clip.bottom > screen.height ? screen.height : clip.bottom};
    if (area.right < area.left) area.right = area.left;
    if (area.bottom < area.top) area.bottom = area.top;
    if (hole_count > 0) set_clip_list(d, area, holes, hole_count);
    else set_single_clip(d, area);
    colours_changed();
}

}  // namespace

uint32_t resolve_uncached(const Dc& dc, COLORREF colour)
{
    const uint32_t kind = colour >> 24;
    const Palette* pal = dc.palette_object;
    if (dc.format == PixelFormat::Indexed8) {
        if (kind == 1 && pal) return pal->slot[palette_entry_index(*pal, colour)];
        if (kind == 2 && pal && pal->count) {
            // The nearest entry of the selected palette, where it was realised.
            uint32_t best = ~0u, index = 0;
            for (uint32_t i = 0; i < pal->count; ++i) {
                const PALETTEENTRY& e = pal->entries[i];
                const int dr = int(e.peRed) - GetRValue(colour), dg = int(e.peGreen) - GetGValue(colour),
                          db = int(e.peBlue) - GetBValue(colour);
                const uint32_t dist = uint32_t(dr * dr + dg * dg + db * db);
                if (dist < best) best = dist, index = i;
            }
            return pal->slot[index];
        }
        return nearest_static_slot(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    }
    if (kind == 1 && pal) {
        const PALETTEENTRY& e = pal->entries[palette_entry_index(*pal, colour)];
        return pixel_ops(dc.format).encode(e.peRed, e.peGreen, e.peBlue);
    }
    return pixel_ops(dc.format).encode(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

void build_index_table(Dc& dc)
{
    dc.index_epoch = colour_epoch;
    const Palette* pal = dc.palette_object;
    const int count = pal ? pal->count : 0;
    const PixelOps& ops = pixel_ops(dc.format);
    for (int i = 0; i < 256; ++i) {
        uint32_t pixel = 0;
        if (i < count) pixel = resolve_uncached(dc, PALETTEINDEX(i));
        else if (i > 0) pixel = dc.index_pixel[0];  // past the palette's end reads as entry 0
        dc.index_pixel[i] = pixel;
        dc.index_shown[i] = ops.decode(pixel);
    }
}


void fill_clipped(const Dc& dc, int l, int t, int r, int b, uint32_t pixel)
{
    const Surface& s = *dc.surface;
    const PixelOps& ops = *s.ops;
    uint8_t* row = row_of(s, t);
    if (r - l == 1) {
        ops.fill_column(row + ptrdiff_t(l) * ops.bytes, s.stride, b - t, pixel);
        return;
    }
    ops.fill_rows(row, s.stride, l, r - l, b - t, pixel);
}

HDC create_screen_dc(int origin_x, int origin_y, const RECT& clip)
{
    Dc* d = nullptr;
    HDC handle = new_dc(d);
    if (handle) place_on_screen(*d, origin_x, origin_y, clip, nullptr, 0);
    return handle;
}

void set_screen_dc_geometry(HDC dc, int origin_x, int origin_y, const RECT& clip)
{
    if (Dc* d = find_dc(dc); d && d->screen) place_on_screen(*d, origin_x, origin_y, clip, nullptr, 0);
}

void set_screen_dc_geometry(HDC dc, int origin_x, int origin_y, const RECT& area, const RECT* holes, int hole_count)
{
    if (Dc* d = find_dc(dc); d && d->screen) place_on_screen(*d, origin_x, origin_y, area, holes, hole_count);
}

int screen_dc_clip(HDC dc, RECT* rects, int capacity)
{
    const Dc* d = find_dc(dc);
    if (!d) return 0;
    if (d->clip_count <= 1) {
        if (d->clip.left >= d->clip.right || d->clip.top >= d->clip.bottom) return 0;
        if (capacity > 0) rects[0] = d->clip;
        return 1;
    }
    const RECT* r = clip_rects(*d);
    for (int i = 0; i < d->clip_count && i < capacity; ++i) rects[i] = r[i];
    return d->clip_count;
}

const Surface* bitmap_surface(HBITMAP bitmap)
{
    auto* slot = bitmaps().find(bitmap);
    return slot ? slot->object.surface.get() : nullptr;
}

void reset_dc_state(HDC dc)
{
    if (Dc* d = find_dc(dc)) set_defaults(dc, *d);
}

}  // namespace w32::gdi

using namespace w32::gdi;

HDC CreateCompatibleDC(HDC dc)
{
    const Dc* model = find_dc(dc);
    if (dc && !model) return nullptr;
    Dc* d = nullptr;
    HDC handle = new_dc(d);
    if (!handle) return nullptr;
    d->memory = true;
    d->bits = model ? model->bits : w32::display::mode().bits;
    d->format = w32::format_for_bits(d->bits);
    d->bitmap = default_bitmap();
    return handle;
}

BOOL DeleteDC(HDC dc)
{
    auto* slot = dcs().find(dc);
    if (!slot) return FALSE;
    Dc& d = slot->object;
    if (d.screen) {
        auto& list = screen_dcs();
        list.erase(std::remove(list.begin(), list.end(), &d), list.end());
    }
    count_selection(d.pen, -1);
    count_selection(d.brush, -1);
    count_selection(d.palette, -1);
    if (auto* b = bitmaps().find(d.bitmap); b && !b->stock) b->object.dc = nullptr;
    delete[] d.clip_spill;
    d.clip_spill = nullptr;
    d.clip_spill_capacity = 0;
    set_single_clip(d, RECT{0, 0, 0, 0});
    dcs().release(slot);
    return TRUE;
}

BOOL GdiFlush(void) { return TRUE; }  // drawing is never batched

COLORREF SetTextColor(HDC dc, COLORREF colour)
{
    Dc* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF previous = d->text_colour;
    d->text_colour = colour;
    return previous;
}

COLORREF SetBkColor(HDC dc, COLORREF colour)
{
    Dc* d = find_dc(dc);
    if (!d) return CLR_INVALID;
    const COLORREF previous = d->bk_colour;
    d->bk_colour = colour;
    return previous;
}

int SetBkMode(HDC dc, int mode)
{
    Dc* d = find_dc(dc);
    if (!d || (mode != OPAQUE && mode != TRANSPARENT)) return 0;
    const int previous = d->bk_mode;
    d->bk_mode = mode;
    return previous;
}

COLORREF GetTextColor(HDC dc)
{
    const Dc* d = find_dc(dc);
    return d ? d->text_colour : CLR_INVALID;
}

COLORREF GetBkColor(HDC dc)
{
    const Dc* d = find_dc(dc);
    return d ? d->bk_colour : CLR_INVALID;
}

int GetDeviceCaps(HDC dc, int index)
{
    const Dc* d = find_dc(dc);
    if (!d) return 0;
    const w32::display::Mode& mode = w32::display::mode();
    const bool palettized = d->bits == 8;
    switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return 1;  // raster display
    case HORZSIZE: return mode.width * 254 / 960;   // millimetres at 96 dots per inch
    case VERTSIZE: return mode.height * 254 / 960;
    case HORZRES: return mode.width;
    case VERTRES: return mode.height;
    case BITSPIXEL: return d->bits;
    case PLANES: return 1;
    case NUMCOLORS: return palettized ? 20 : -1;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    case RASTERCAPS: return 0x0001 | 0x0008 | 0x0080 | 0x0200 | 0x0800 | 0x2000 | (palettized ? RC_PALETTE : 0);
    case SIZEPALETTE: return palettized ? 256 : 0;
    case NUMRESERVED: return palettized ? 20 : 0;
    case COLORRES: return palettized ? 18 : 24;
    case VREFRESH: return mode.hz;
    default: return 0;
    }
}
