// Pixel surfaces: the screen's framebuffer and memory bitmaps, each stored in
// one of the four display formats. Other layer modules (display, user32) use
// only what is declared here and in gdi32/dc_access.h.
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>

namespace w32 {

enum class PixelFormat : uint8_t { Indexed8, Rgb565, Bgr24, Bgrx32 };

struct PixelOps;  // the per-format table of primitives (gdi32)

struct Surface {
    int width = 0;
    int height = 0;
    int bits = 32;                 // 8, 16, 24 or 32
    PixelFormat format = PixelFormat::Bgrx32;
    ptrdiff_t stride = 0;          // bytes per row; rows run top to bottom
    uint8_t* pixels = nullptr;
    bool is_screen = false;        // drawing reports damage to the display
    const PixelOps* ops = nullptr;
};

// Bytes from one row of a surface to the next: the row rounded up to 4
// bytes, and longer where that length would make columns share a few cache
// sets. Everything that walks a surface's rows takes its stride.
ptrdiff_t row_stride(int width, int bits);

// A zero-filled surface of the given size and bits per pixel (8/16/24/32).
std::unique_ptr<Surface, void (*)(Surface*)> create_surface(int width, int height, int bits);

// A surface over rows the caller provides (row_stride(width, bits) apart,
// height rows), zero-filled here; the caller frees them after the surface.
std::unique_ptr<Surface, void (*)(Surface*)> create_surface_over(int width, int height, int bits, uint8_t* pixels);

// Converts count pixels of row y from x on to R, G, B bytes (3 per pixel);
// 8-bit pixels go through the current system palette.
void surface_to_rgb24(const Surface& surface, int x, int y, int count, uint8_t* out);

// The hardware palette of an 8-bit display: 20 static colours and the
// entries that realised palettes placed. Its generation grows on each change.
const PALETTEENTRY* system_palette();
uint32_t system_palette_generation();

}  // namespace w32
