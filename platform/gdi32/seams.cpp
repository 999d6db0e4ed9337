// Placeholders for the GDI seams until the real ones land.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include "gdi32/dc_access.h"
#include "gdi32/surface.h"

namespace w32 {
std::unique_ptr<Surface, void (*)(Surface*)> create_surface(int width, int height, int bits)
{
    return {nullptr, [](Surface*) {}};
}
// Leaves out unwritten.
void surface_to_rgb24(const Surface& surface, int x, int y, int count, uint8_t* out) {}
const PALETTEENTRY* system_palette() { static PALETTEENTRY p[256]; return p; }
uint32_t system_palette_generation() { return 0; }
}  // namespace w32

namespace w32::gdi {
HDC create_screen_dc(int origin_x, int origin_y, const RECT& clip) { return nullptr; }
void set_screen_dc_geometry(HDC dc, int origin_x, int origin_y, const RECT& clip) {}
void reset_dc_state(HDC dc) {}
HBITMAP create_bitmap_with_bits(int width, int height, int bits) { return nullptr; }
}  // namespace w32::gdi
