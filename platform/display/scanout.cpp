// Framebuffer pixels to X image pixels: a table per pixel for the 8- and
// 16-bit formats, straight copies where the layouts agree.
#include "display/scanout.h"
#include "surface/surface.h"

#include <algorithm>
#include <cstring>

namespace w32::display {
namespace {

bool describe_mask(unsigned long mask, int& shift, int& width)
{
    if (!mask) return false;
    shift = __builtin_ctzl(mask);
    width = __builtin_popcountl(mask);
    return width <= 8 && (mask >> shift) == (1ul << width) - 1;
}

// The first output pixel whose source is at or past value on that axis.
int first_at(const std::vector<int>& map, int value)
{
    return int(std::lower_bound(map.begin(), map.end(), value) - map.begin());
}

}  // namespace

bool PixelLayout::set_masks(unsigned long red, unsigned long green, unsigned long blue)
{
    return describe_mask(red, shift[0], width[0]) && describe_mask(green, shift[1], width[1]) &&
           describe_mask(blue, shift[2], width[2]);
}

Scanout::Scanout(const Surface& screen, int out_width, int out_height, const PixelLayout& layout)
    : screen_(screen), to_(layout), out_w_(out_width), out_h_(out_height),
      scaled_(out_width != screen.width || out_height != screen.height)
{
    if (scaled_) {
        // Nearest source pixel to each output pixel's centre.
        const long w = screen.width, h = screen.height;
        src_x_.resize(size_t(out_w_));
        src_y_.resize(size_t(out_h_));
        for (int x = 0; x < out_w_; ++x) src_x_[size_t(x)] = int((2 * long(x) + 1) * w / (2l * out_w_));
        for (int y = 0; y < out_h_; ++y) src_y_[size_t(y)] = int((2 * long(y) + 1) * h / (2l * out_h_));
    }
    if (screen.format == PixelFormat::Rgb565) {
        from_565_.resize(65536);
        for (uint32_t v = 0; v < 65536; ++v) {
            const uint32_t r = v >> 11, g = v >> 5 & 0x3F, b = v & 0x1F;
            from_565_[v] = to_.pack(r << 3 | r >> 2, g << 2 | g >> 4, b << 3 | b >> 2);
        }
    }
}

bool Scanout::follow_palette()
{
    if (screen_.format != PixelFormat::Indexed8) return false;
    const uint32_t now = system_palette_generation();
    if (now == generation_) return false;
    generation_ = now;
    const PALETTEENTRY* pal = system_palette();
    for (int i = 0; i < 256; ++i) from_8_[i] = to_.pack(pal[i].peRed, pal[i].peGreen, pal[i].peBlue);
    return true;
}

template <class Out, bool Scaled>
void Scanout::convert_row(Out* out, int x0, int x1, int y) const
{
    const uint8_t* row = screen_.pixels + screen_.stride * (Scaled ? src_y_[size_t(y)] : y);
    const int* sx = src_x_.data();
    auto at = [sx](int x) { return Scaled ? sx[x] : x; };
    switch (screen_.format) {
    case PixelFormat::Indexed8:
        for (int x = x0; x < x1; ++x) out[x] = Out(from_8_[row[at(x)]]);
        break;
    case PixelFormat::Rgb565: {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(row);
        if (!Scaled && sizeof(Out) == 2 && to_.shift[0] == 11 && to_.width[1] == 6 && to_.shift[2] == 0)
            std::memcpy(out + x0, p + x0, size_t(x1 - x0) * 2);
        else
            for (int x = x0; x < x1; ++x) out[x] = Out(from_565_[p[at(x)]]);
        break;
    }
    case PixelFormat::Bgr24:
        for (int x = x0; x < x1; ++x) {
            const uint8_t* p = row + 3 * at(x);
            out[x] = Out(to_.pack(p[2], p[1], p[0]));
        }
        break;
    case PixelFormat::Bgrx32:
        if (!Scaled && sizeof(Out) == 4 && to_.shift[0] == 16 && to_.shift[1] == 8 && to_.shift[2] == 0 &&
            to_.width[0] == 8 && to_.width[1] == 8 && to_.width[2] == 8 && !to_.opaque) {
            std::memcpy(out + x0, row + 4 * x0, size_t(x1 - x0) * 4);
        } else {
            for (int x = x0; x < x1; ++x) {
                const uint8_t* p = row + 4 * at(x);
                out[x] = Out(to_.pack(p[2], p[1], p[0]));
            }
        }
        break;
    }
}

Box Scanout::convert(const Box& b, uint8_t* image, ptrdiff_t stride) const
{
    Box o = b;
    if (scaled_) {
        o = Box{first_at(src_x_, b.left), first_at(src_y_, b.top), first_at(src_x_, b.right), first_at(src_y_, b.bottom)};
        if (o.empty()) return {};
    }
    for (int y = o.top; y < o.bottom; ++y) {
        uint8_t* line = image + stride * y;
        uint16_t* line16 = reinterpret_cast<uint16_t*>(line);
        uint32_t* line32 = reinterpret_cast<uint32_t*>(line);
        if (to_.bytes == 2) scaled_ ? convert_row<uint16_t, true>(line16, o.left, o.right, y)
                                    : convert_row<uint16_t, false>(line16, o.left, o.right, y);
        else scaled_ ? convert_row<uint32_t, true>(line32, o.left, o.right, y)
                     : convert_row<uint32_t, false>(line32, o.left, o.right, y);
    }
    return o;
}

void Scanout::to_screen(int x, int y, int& sx, int& sy) const
{
    x = std::clamp(x, 0, out_w_ - 1), y = std::clamp(y, 0, out_h_ - 1);
    sx = scaled_ ? src_x_[size_t(x)] : x;
    sy = scaled_ ? src_y_[size_t(y)] : y;
}

}  // namespace w32::display
