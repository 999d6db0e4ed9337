// Logical palettes and their realisation into the 256-slot system palette.
#pragma once
#include <windows.h>
#include <cstdint>

namespace w32::gdi {

struct Palette {
    uint16_t count = 0;
    PALETTEENTRY entries[256] = {};
    uint8_t slot[256] = {};  // system palette slot of each entry, from the last realisation
};

// Maps every entry to its nearest static colour (before any realisation).
void map_to_static(Palette& palette);

// Places the palette's colours in the system palette: in the foreground it
// may take every non-static slot, in the background only those still free.
// Returns the number of entries that got a slot of their own.
UINT realize(Palette& palette, uint32_t owner, bool background);

// Nearest of the 20 static colours; nearest of every slot that other
// palettes may match (static and non-reserved).
uint8_t nearest_static_slot(uint32_t r, uint32_t g, uint32_t b);
uint8_t nearest_shared_slot(uint32_t r, uint32_t g, uint32_t b);

// Back to the 20 static colours with every other slot free (tests).
void reset_system_palette();

// The index a PALETTEINDEX colour names, with indices past the end of the
// palette reading as entry 0, as GDI treats them.
inline unsigned palette_entry_index(const Palette& p, COLORREF colour)
{
    const unsigned i = colour & 0xFFFF;
    return i < p.count ? i : 0;
}

}  // namespace w32::gdi
