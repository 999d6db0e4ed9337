#include "surface/system_palette.h"
#include "surface/surface.h"

#include <cstring>

namespace w32 {

const PALETTEENTRY kStaticColours[20] = {
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},
    {0, 0, 128, 0},     {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0},
    {192, 220, 192, 0}, {166, 202, 240, 0}, {255, 251, 240, 0}, {160, 160, 164, 0},
    {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},     {255, 255, 0, 0},
    {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
};

void SystemPalette::reset()
{
    std::memset(entries, 0, sizeof entries);
    std::memset(owner, 0, sizeof owner);
    for (int i = 0; i < 10; ++i) {
        entries[i] = kStaticColours[i];
        entries[246 + i] = kStaticColours[10 + i];
    }
    foreground = 0;
    generation.fetch_add(1, std::memory_order_release);
}

SystemPalette& system_palette_store()
{
    static SystemPalette palette;
    return palette;
}

const PALETTEENTRY* system_palette() { return system_palette_store().entries; }
uint32_t system_palette_generation() { return system_palette_store().generation.load(std::memory_order_acquire); }

}  // namespace w32
