// Pens, brushes, bitmaps, palettes and the stock objects; selection and deletion.
#include "gdi32/dc.h"
#include "gdi32/objects.h"
#include "surface/pixel_ops.h"
#include "display/display.h"
#include <cstdlib>
#include <cstring>

namespace w32::gdi {

// Hands out handles to slots in five static pools and tracks which slots the DCs are using. A
// Create call fills a slot; SelectObject and SelectPalette swap it into a DC, and for pens,
// brushes and palettes also store a pointer to the slot's object; DeleteObject releases it only
// once no DC holds it. Pens, brushes and palettes are guarded by a selections count, bitmaps by
// the DC recorded in them. Stock objects share the pools, are made together on first use and are
// never released here.
uint32_t colour_epoch = 1;

// Constant-initialised, so the pools are ready before any dynamic initialiser in the program can
// ask for an object.
constinit PenPool pen_pool;
constinit BrushPool brush_pool;
constinit BitmapPool bitmap_pool;
constinit PalettePool palette_pool;
constinit FontPool font_pool;

namespace {

// Indices without an object stay null, such as 9, 18 and 19. The bitmap is kept apart because
// GetStockObject has no index for it.
struct Stock {
    HGDIOBJ objects[20] = {};
    HBITMAP bitmap = nullptr;

    Stock()
    {
        auto brush = [](COLORREF colour, bool null) {
            uint32_t h = 0;
            auto* s = brushes().allocate(h);
            s->stock = true;
            s->object = Brush{colour, null};
            return HGDIOBJ(uintptr_t(h));
        };
        auto pen = [](COLORREF colour, bool null) {
            uint32_t h = 0;
            auto* s = pens().allocate(h);
            s->stock = true;
            s->object = Pen{colour, 1, null};
            return HGDIOBJ(uintptr_t(h));
        };
        objects[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
        objects[LTGRAY_BRUSH] = brush(RGB(192, 192, 192), false);
        objects[GRAY_BRUSH] = brush(RGB(128, 128, 128), false);
        objects[DKGRAY_BRUSH] = brush(RGB(64, 64, 64), false);
        objects[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
        objects[NULL_BRUSH] = brush(0, true);
        objects[WHITE_PEN] = pen(RGB(255, 255, 255), false);
        objects[BLACK_PEN] = pen(RGB(0, 0, 0), false);
        objects[NULL_PEN] = pen(0, true);

        uint32_t h = 0;
        fonts().allocate(h)->stock = true;
        // One font slot serves all seven font indices, so these handles compare equal.
        for (int i : {10, 11, 12, SYSTEM_FONT, 14, 16, 17}) objects[i] = HGDIOBJ(uintptr_t(h));

        auto* pal = palettes().allocate(h);
        pal->stock = true;
        pal->object.count = 20;
        const PALETTEENTRY* sys = w32::system_palette();
        // The 20 static colours sit at both ends of the 256-entry system palette: entries 0 to 9
        // map to slots 0 to 9, and entries 10 to 19 to slots 246 to 255. Entry 12, for example,
        // lands in slot 248.
        for (int i = 0; i < 10; ++i) {
            pal->object.entries[i] = sys[i];
            pal->object.entries[10 + i] = sys[246 + i];
            pal->object.slot[i] = uint8_t(i);
            pal->object.slot[10 + i] = uint8_t(246 + i);
        }
        objects[DEFAULT_PALETTE] = HGDIOBJ(uintptr_t(h));

        // No surface is attached, so a DC that selects this bitmap gets an empty clip.
        bitmaps().allocate(h)->stock = true;
        bitmap = HBITMAP(uintptr_t(h));
    }
};

// Inline: every Create call asks, and after the first the answer is one test.
__attribute__((always_inline)) inline Stock& stock()
{
    static Stock s;
    return s;
}

// The sum is cut back to 16 bits, so each -1 must pair with an earlier +1: a count of 0 would wrap
// to 65535 and the object could no longer be deleted.
template <class PoolT>
bool adjust(PoolT& pool, HGDIOBJ object, int delta)
{
    auto* s = pool.find(object);
    if (!s) return false;
    s->selections = uint16_t(s->selections + delta);
    return true;
}

HBITMAP make_bitmap(int width, int height, int bits)
{
    // The surface comes first, so a failure here leaves no pool slot taken; if the pool is full
    // instead, the surface is freed on return.
    auto surface = w32::create_surface(width, height, bits);
    if (!surface) return nullptr;
    uint32_t h = 0;
    auto* s = bitmaps().allocate(h);
    if (!s) return nullptr;
    s->object.surface = std::move(surface);
    return HBITMAP(uintptr_t(h));
}

int dc_bits(HDC dc)
{
    if (const Dc* d = find_dc(dc)) return d->bits;
    return display::mode().bits;
}

}  // namespace

HGDIOBJ stock_object(int which)
{
    if (which < 0 || which >= 20) return nullptr;
    return stock().objects[which];
}

HBITMAP default_bitmap() { return stock().bitmap; }

// Fonts and bitmaps fall through uncounted: DeleteObject never releases a font, and a bitmap
// records its DC instead.
void count_selection(HGDIOBJ object, int delta)
{
    switch (kind_of(object)) {
    case Kind::Pen: adjust(pens(), object, delta); break;
    case Kind::Brush: adjust(brushes(), object, delta); break;
    case Kind::Palette: adjust(palettes(), object, delta); break;
    default: break;
    }
}

HBITMAP create_bitmap_with_bits(int width, int height, int bits) { return make_bitmap(width, height, bits); }

}  // namespace w32::gdi

using namespace w32::gdi;

HGDIOBJ GetStockObject(int object) { return stock_object(object); }

HPEN CreatePen(int style, int width, COLORREF colour)
{
    stock();
    uint32_t h = 0;
    auto* s = pens().allocate(h);
    if (!s) return nullptr;
    // Dashed styles are drawn solid: nothing here asks for them.
    s->object = Pen{colour, width < 0 ? -width : width, style == PS_NULL};
    return HPEN(uintptr_t(h));
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    stock();
    uint32_t h = 0;
    auto* s = brushes().allocate(h);
    if (!s) return nullptr;
    s->object = Brush{colour, false};
    return HBRUSH(uintptr_t(h));
}

HPALETTE CreatePalette(const LOGPALETTE* palette)
{
    // The count must be 1 to 256, which bounds the copy into the entries below.
    if (!palette || palette->palVersion != 0x300 || palette->palNumEntries == 0 || palette->palNumEntries > 256)
        return nullptr;
    stock();
    uint32_t h = 0;
    auto* s = palettes().allocate(h);
    if (!s) return nullptr;
    s->object.count = palette->palNumEntries;
    std::memcpy(s->object.entries, palette->palPalEntry, sizeof(PALETTEENTRY) * palette->palNumEntries);
    map_to_static(s->object);
    return HPALETTE(uintptr_t(h));
}

BOOL DeleteObject(HGDIOBJ object)
{
    // Yields -1 for an unknown handle and 0 for an object in use; callers test for > 0, so both
    // come out as FALSE. A stock object reports success but stays.
    auto remove = [](auto& pool, HGDIOBJ h) -> int {
        auto* s = pool.find(h);
        if (!s) return -1;
        if (s->stock) return TRUE;
        if (s->selections) return FALSE;  // still selected into a DC
        pool.release(s);
        return TRUE;
    };
    switch (kind_of(object)) {
    case Kind::Pen: return remove(pens(), object) > 0;
    case Kind::Brush: return remove(brushes(), object) > 0;
    case Kind::Palette: return remove(palettes(), object) > 0;
    case Kind::Font: return fonts().find(object) != nullptr;
    case Kind::Bitmap: {
        auto* s = bitmaps().find(object);
        if (!s) return FALSE;
        if (s->stock) return TRUE;
        if (s->object.dc) return FALSE;
        bitmaps().release(s);
        return TRUE;
    }
    default: return FALSE;
    }
}

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    Dc* d = find_dc(dc);
    if (!d) return nullptr;
    // A brush or a pen first: the drawing tests select one for each shape,
    // and a pool's lookup is its own kind test (the stored handle holds it).
    if (auto* s = brushes().find(object)) {
        HGDIOBJ previous = d->brush;
        // Reselecting the same object leaves its count alone.
        if (previous == object) return previous;
        // A brush replaces a brush: no need to ask what the old one is.
        if (auto* old = brushes().find(previous)) --old->selections;
        ++s->selections;
        d->brush = HBRUSH(object);
        // Drawing reads the brush through this pointer with no lookup. It stays valid because the
        // raised count makes DeleteObject refuse the slot.
        d->brush_object = &s->object;
        return previous;
    }
    if (auto* s = pens().find(object)) {
        HGDIOBJ previous = d->pen;
        if (previous == object) return previous;
        if (auto* old = pens().find(previous)) --old->selections;
        ++s->selections;
        d->pen = HPEN(object);
        d->pen_object = &s->object;
        return previous;
    }
    switch (kind_of(object)) {
    case Kind::Font: {
        if (!fonts().find(object)) return nullptr;
        HGDIOBJ previous = d->font;
        d->font = HFONT(object);
        return previous;
    }
    case Kind::Bitmap: {
        auto* s = bitmaps().find(object);
        // Only memory DCs take a bitmap; the surface of a screen DC is not replaced.
        if (!s || !d->memory) return nullptr;
        HGDIOBJ previous = d->bitmap;
        if (previous == object) return previous;
        if (!s->stock && s->object.dc) return nullptr;  // selected elsewhere
        // The stock bitmap may be in many DCs at once, so its owner is neither set nor cleared.
        // Any other bitmap belongs to one DC at a time, and letting go of it here makes it
        // selectable and deletable again.
        if (auto* old = bitmaps().find(previous); old && !old->stock) old->object.dc = nullptr;
        if (!s->stock) s->object.dc = dc;
        d->bitmap = HBITMAP(object);
        w32::Surface* surface = s->object.surface.get();
        d->surface = surface;
        if (surface) {
            d->format = surface->format;
            d->bits = surface->bits;
            // The clip restarts as the whole new surface, since bounds left from a larger bitmap
            // would let drawing run past its pixels.
            set_single_clip(*d, RECT{0, 0, surface->width, surface->height});
        } else {
            set_single_clip(*d, RECT{0, 0, 0, 0});
        }
        colours_changed();
        return previous;
    }
    default: return nullptr;
    }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground)
{
    Dc* d = find_dc(dc);
    auto* s = palettes().find(palette);
    if (!d || !s) return nullptr;
    HPALETTE previous = d->palette;
    // With the same palette the counts stay put, but the background flag below is still updated.
    if (previous != palette) {
        count_selection(previous, -1);
        ++s->selections;
    }
    d->palette = palette;
    d->palette_object = &s->object;
    d->palette_background = forceBackground != 0;
    colours_changed();
    return previous;
}

UINT RealizePalette(HDC dc)
{
    Dc* d = find_dc(dc);
    if (!d || !d->palette_object) return ~0u;  // GDI_ERROR
    auto* s = palettes().find(d->palette);
    if (!s || s->stock) return 0;  // the static colours are always there
    // The handle's value goes along to identify the palette whose colours are being placed.
    const UINT placed = realize(s->object, uint32_t(uintptr_t(d->palette)), d->palette_background);
    colours_changed();
    return placed;
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    stock();
    // A zero dimension gives the shared stock bitmap, which the caller may pass to DeleteObject
    // without harm to other users.
    if (width == 0 || height == 0) return default_bitmap();
    return make_bitmap(width, height, dc_bits(dc));
}

HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) { return CreateCompatibleBitmap(dc, width, height); }
