// GDI objects in fixed pools. A handle is kind (4 bits), generation (12 bits)
// and slot index (16 bits): looking one up is a few compares, no locks, no
// maps, and a stale handle of a freed slot is refused.
#pragma once
#include "gdi32/palette.h"
#include "surface/surface.h"
#include <windows.h>
#include <cstdint>
#include <memory>
#include <new>

namespace w32::gdi {

enum class Kind : uint32_t { Dc = 1, Pen, Brush, Bitmap, Palette, Font };

inline Kind kind_of(const void* handle) { return Kind(uintptr_t(handle) >> 28 & 0xF); }

template <class T, int N, Kind K>
class Pool {
    static_assert((N & (N - 1)) == 0 && N <= 0x10000, "a handle's index field masks to a slot");

public:
    struct Slot {
        // Made by allocate and ended by release (or at exit), so that an
        // unused pool is all zero bytes: it takes no room in the program
        // file, and only the pages of slots in use are ever touched.
        union {
            char unmade_;  // what a constant initialiser needs to name
            T object;
        };
        uint16_t generation = 0;
        bool used = false;
        bool stock = false;      // never freed
        uint16_t selections = 0; // DCs that have it selected
        int32_t next_free = 0;   // the next free slot's index + 1; 0 ends the list
        uintptr_t handle = 0;    // while used, the handle that names it; else 0

        constexpr Slot() : unmade_() {}
        ~Slot()
        {
            if (used) object.~T();
        }
    };

    // Null when the pool is full.
    Slot* allocate(uint32_t& handle)
    {
        int32_t index;
        if (free_head_ > 0) {
            index = free_head_ - 1;
            free_head_ = slots_[index].next_free;
        } else if (high_water_ < N) {
            index = high_water_++;
        } else {
            return nullptr;
        }
        Slot& s = slots_[index];
        ::new (static_cast<void*>(&s.object)) T();
        s.used = true;
        s.stock = false;
        s.selections = 0;
        s.generation = uint16_t(s.generation >= 0xFFF ? 1 : s.generation + 1);  // 1..0xFFF in turn
        handle = uint32_t(K) << 28 | uint32_t(s.generation) << 16 | uint32_t(index);
        s.handle = handle;
        return &s;
    }

    Slot* find(const void* handle)
    {
        // One compare checks kind, generation, use and the bits past 32: a
        // used slot holds its own handle, a free one 0. The index is masked,
        // not tested (N is a power of two); only null needs a test of its
        // own, as it would find a free slot 0.
        const uintptr_t v = uintptr_t(handle);
        if (!v) return nullptr;
        Slot& s = slots_[v & uintptr_t(N - 1)];
        return s.handle == v ? &s : nullptr;
    }

    void release(Slot* s)
    {
        s->object.~T();
        s->used = false;
        s->handle = 0;
        s->next_free = free_head_;
        free_head_ = int32_t(s - slots_) + 1;
    }

private:
    Slot slots_[N];
    int32_t free_head_ = 0;  // the first free slot's index + 1; 0: none
    int32_t high_water_ = 0;
};

struct Pen {
    COLORREF colour = 0;
    int width = 1;  // 0 and 1 draw one pixel
    bool null = false;
};

struct Brush {
    COLORREF colour = 0;
    bool null = false;
};

struct Bitmap {
    std::unique_ptr<Surface, void (*)(Surface*)> surface{nullptr, [](Surface*) {}};
    HDC dc = nullptr;  // the DC it is selected into
};

struct Font {
    int unused = 0;  // only the system font exists
};

using PenPool = Pool<Pen, 8192, Kind::Pen>;
using BrushPool = Pool<Brush, 8192, Kind::Brush>;
using BitmapPool = Pool<Bitmap, 4096, Kind::Bitmap>;
using PalettePool = Pool<Palette, 256, Kind::Palette>;
using FontPool = Pool<Font, 16, Kind::Font>;

// Constant-initialised (all zero, in .bss): no guard on each use and no
// order of initialisation to get wrong.
extern PenPool pen_pool;
extern BrushPool brush_pool;
extern BitmapPool bitmap_pool;
extern PalettePool palette_pool;
extern FontPool font_pool;
inline PenPool& pens() { return pen_pool; }
inline BrushPool& brushes() { return brush_pool; }
inline BitmapPool& bitmaps() { return bitmap_pool; }
inline PalettePool& palettes() { return palette_pool; }
inline FontPool& fonts() { return font_pool; }

// Bumped whenever the meaning of a COLORREF may have changed for some DC
// (palette selected or realised, bitmap of another format selected).
extern uint32_t colour_epoch;

// Stock objects, made on first use.
HGDIOBJ stock_object(int which);

// Counts DCs that have a pen, brush or palette selected (a selected object
// cannot be deleted).
void count_selection(HGDIOBJ object, int delta);

// The default bitmap of a memory DC: no pixels, so drawing there does nothing.
HBITMAP default_bitmap();

}  // namespace w32::gdi
