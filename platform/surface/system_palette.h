// The hardware palette of an 8-bit display: slots 0-9 and 246-255 hold the 20
// static colours; the 236 between them belong to realised palettes. GDI
// realises palettes into it; the display reads it to show 8-bit pixels.
#pragma once
#include <windows.h>

#include <atomic>
#include <cstdint>

namespace w32 {

constexpr int kFirstFreeSlot = 10;
constexpr int kLastFreeSlot = 245;

// The 20 static colours: the first ten go to slots 0-9, the rest to 246-255.
extern const PALETTEENTRY kStaticColours[20];

struct SystemPalette {
    PALETTEENTRY entries[256];
    uint32_t owner[256];  // handle value of the palette that placed the slot, 0 = free
    uint32_t foreground = 0;
    std::atomic<uint32_t> generation{1};

    SystemPalette() { reset(); }
    // Back to the static colours with every other slot free.
    void reset();
};

SystemPalette& system_palette_store();

inline bool is_static_slot(int slot) { return slot < kFirstFreeSlot || slot > kLastFreeSlot; }

}  // namespace w32
