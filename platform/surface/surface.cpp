// Surfaces: one zeroed block of rows per framebuffer or bitmap.
#include "surface/surface.h"
#include "surface/pixel_ops.h"
#include <cstdlib>
#include <cstring>
#include <new>

namespace w32 {
namespace {

void free_surface(Surface* s)
{
    if (!s) return;
    std::free(s->pixels);
    delete s;
}

void free_surface_only(Surface* s) { delete s; }

Surface* new_surface(int width, int height, int bits)
{
    if (width <= 0 || height <= 0 || width > 65536 || height > 65536) return nullptr;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return nullptr;
    auto* s = new (std::nothrow) Surface;
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    s->bits = bits;
    s->format = format_for_bits(bits);
    s->ops = &pixel_ops(s->format);
    s->stride = row_stride(width, bits);
    return s;
}

}  // namespace

ptrdiff_t row_stride(int width, int bits)
{
    // Rows start on 4-byte boundaries, as device bitmaps keep them.
    const ptrdiff_t packed = (ptrdiff_t(width) * (bits / 8) + 3) & ~ptrdiff_t(3);
    // A row of a multiple of 256 bytes would put the pixels of a column into
    // a quarter or fewer of the L1 cache's sets (all of them into one at
    // 4096 bytes), so vertical lines and column-wise drawing would miss on
    // nearly every store: such rows get one cache line more, an odd number
    // of lines in all, and a column then reaches every set.
    constexpr ptrdiff_t kLine = 64;
    if (packed >= 4 * kLine && packed % (4 * kLine) == 0) return packed + kLine;
    return packed;
}

std::unique_ptr<Surface, void (*)(Surface*)> create_surface(int width, int height, int bits)
{
    std::unique_ptr<Surface, void (*)(Surface*)> none{nullptr, free_surface};
    Surface* s = new_surface(width, height, bits);
    if (!s) return none;
    const size_t bytes = size_t(s->stride) * size_t(height);
    s->pixels = static_cast<uint8_t*>(std::aligned_alloc(64, (bytes + 63) & ~size_t(63)));
    if (!s->pixels) {
        delete s;
        return none;
    }
    std::memset(s->pixels, 0, bytes);
    return {s, free_surface};
}

std::unique_ptr<Surface, void (*)(Surface*)> create_surface_over(int width, int height, int bits, uint8_t* pixels)
{
    Surface* s = pixels ? new_surface(width, height, bits) : nullptr;
    if (!s) return {nullptr, free_surface_only};
    s->pixels = pixels;
    std::memset(s->pixels, 0, size_t(s->stride) * size_t(height));
    return {s, free_surface_only};
}

void surface_to_rgb24(const Surface& surface, int x, int y, int count, uint8_t* out)
{
    if (y < 0 || y >= surface.height || x < 0 || count <= 0) return;
    if (count > surface.width - x) count = surface.width - x;
    const uint8_t* row = row_of(surface, y);
    switch (surface.format) {
    case PixelFormat::Indexed8: {
        const PALETTEENTRY* pal = system_palette();
        for (int i = 0; i < count; ++i, out += 3) {
            const PALETTEENTRY& e = pal[row[x + i]];
            out[0] = e.peRed;
            out[1] = e.peGreen;
            out[2] = e.peBlue;
        }
        break;
    }
    case PixelFormat::Rgb565: {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(row) + x;
        for (int i = 0; i < count; ++i, out += 3) {
            const uint32_t v = p[i], r = v >> 11, g = (v >> 5) & 0x3F, b = v & 0x1F;
            out[0] = uint8_t(r << 3 | r >> 2);
            out[1] = uint8_t(g << 2 | g >> 4);
            out[2] = uint8_t(b << 3 | b >> 2);
        }
        break;
    }
    case PixelFormat::Bgr24: {
        const uint8_t* p = row + 3 * x;
        for (int i = 0; i < count; ++i, p += 3, out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    }
    case PixelFormat::Bgrx32: {
        const uint8_t* p = row + 4 * x;
        for (int i = 0; i < count; ++i, p += 4, out += 3) {
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
        break;
    }
    }
}

}  // namespace w32
