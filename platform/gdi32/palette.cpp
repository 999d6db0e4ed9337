// Realising logical palettes into the system palette.
#include "gdi32/palette.h"
#include "surface/surface.h"
#include "surface/system_palette.h"
#include <atomic>
#include <cstring>

namespace w32 {
namespace gdi {
namespace {

using SystemPalette = w32::SystemPalette;
constexpr int kFirstFree = kFirstFreeSlot;
constexpr int kLastFree = kLastFreeSlot;
constexpr const PALETTEENTRY* kStatic = kStaticColours;

SystemPalette& sys() { return system_palette_store(); }

bool is_static(int slot) { return is_static_slot(slot); }

// Squared distance, enough to rank candidates without a root; the largest for byte channels is 3 *
// 255 * 255 = 195075. The casts to int keep a negative difference from wrapping.
uint32_t distance(const PALETTEENTRY& e, uint32_t r, uint32_t g, uint32_t b)
{
    const int dr = int(e.peRed) - int(r), dg = int(e.peGreen) - int(g), db = int(e.peBlue) - int(b);
    return uint32_t(dr * dr + dg * dg + db * db);
}

}  // namespace

uint8_t nearest_static_slot(uint32_t r, uint32_t g, uint32_t b)
{
    uint32_t best = ~0u;
    int slot = 0;
    for (int i = 0; i < 20; ++i) {
        const uint32_t d = distance(kStatic[i], r, g, b);
        if (d < best) {
            best = d;
            // The 20 colours sit at both ends of the system palette: i = 9 gives slot 9, i = 10
            // gives slot 246, i = 19 gives slot 255.
            slot = i < 10 ? i : 236 + i;
        }
    }
    return uint8_t(slot);
}

uint8_t nearest_shared_slot(uint32_t r, uint32_t g, uint32_t b)
{
    const SystemPalette& s = sys();
    uint32_t best = ~0u;
    int slot = 0;
    for (int i = 0; i < 256; ++i) {
        // A free slot may still hold an old colour, and a reserved one belongs to its owner alone.
        // Static slots stay candidates, so there is a result even when nothing is realised.
        if (!is_static(i) && (s.owner[i] == 0 || (s.entries[i].peFlags & PC_RESERVED))) continue;
        const uint32_t d = distance(s.entries[i], r, g, b);
        if (d < best) {
            best = d;
            slot = i;
        }
    }
    return uint8_t(slot);
}

void map_to_static(Palette& palette)
{
    for (int i = 0; i < palette.count; ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        palette.slot[i] = nearest_static_slot(e.peRed, e.peGreen, e.peBlue);
    }
}

// Entries are served in index order, so the early ones get slots when few are left. The owner must
// not be 0, which marks a free slot.
UINT realize(Palette& palette, uint32_t owner, bool background)
{
    SystemPalette& s = sys();
    bool changed = false;
    if (!background) {
        // The foreground palette gets every non-static slot; what others
        // placed is given back first.
        for (int i = kFirstFree; i <= kLastFree; ++i) s.owner[i] = 0;
        s.foreground = owner;
    }
    // The cursor only moves forward: no slot is freed during the loop, so one pass over the range
    // serves all entries.
    int next_free = kFirstFree;
    auto take_free = [&]() -> int {
        while (next_free <= kLastFree && s.owner[next_free] != 0) ++next_free;
        return next_free <= kLastFree ? next_free++ : -1;
    };
    UINT placed = 0;
    for (int i = 0; i < palette.count; ++i) {
        const PALETTEENTRY& e = palette.entries[i];
        if (e.peFlags & PC_EXPLICIT) {
            palette.slot[i] = uint8_t(e.peRed);  // the entry names a hardware slot
            continue;
        }
        int slot = -1;
        if (!(e.peFlags & (PC_RESERVED | PC_NOCOLLAPSE))) {
            // Plain entries share an exact colour that is already there.
            for (int j = 0; j < 256 && slot < 0; ++j) {
                // The owner test matters after a foreground call has cleared the owners: the old
                // colours are still in the entries, and a match there would share a slot that
                // take_free can hand out later. Slots placed earlier in this call do match, so a
                // repeated plain colour takes one slot and counts once.
                const bool usable = is_static(j) || (s.owner[j] != 0 && !(s.entries[j].peFlags & PC_RESERVED));
                if (usable && s.entries[j].peRed == e.peRed && s.entries[j].peGreen == e.peGreen &&
                    s.entries[j].peBlue == e.peBlue)
                    slot = j;
            }
        }
        if (slot < 0) {
            slot = take_free();
            if (slot >= 0) {
                // Only the reserved flag is stored, so realising the same palette again into the
                // same slots compares equal and leaves the generation alone.
                const PALETTEENTRY placed_entry{e.peRed, e.peGreen, e.peBlue, uint8_t(e.peFlags & PC_RESERVED)};
                if (std::memcmp(&s.entries[slot], &placed_entry, sizeof placed_entry) != 0) changed = true;
                s.entries[slot] = placed_entry;
                s.owner[slot] = owner;
                ++placed;
            } else {
                slot = nearest_shared_slot(e.peRed, e.peGreen, e.peBlue);
            }
        }
        palette.slot[i] = uint8_t(slot);
    }
    // Bumped once, after the last entry is written: a reader that acquires the new value also sees
    // the new colours.
    if (changed) s.generation.fetch_add(1, std::memory_order_release);
    return placed;
}

void reset_system_palette() { sys().reset(); }

}  // namespace gdi


}  // namespace w32
