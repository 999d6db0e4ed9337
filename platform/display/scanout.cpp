// Framebuffer pixels to X image pixels: a table per pixel for the 8- and
// 16-bit formats, straight copies where the layouts agree.
#include "display/scanout.h"
#include "surface/surface.h"

#include <emmintrin.h>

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

// The image is read by the X server alone: long runs of it are written past
// the caches (whole 16-byte stores to aligned addresses), so that a frame
// of scan-out does not push the framebuffer and whatever else the drawing
// thread keeps warm out of the caches it shares with it.
constexpr size_t kStreamBytes = 256;

// Writes pixels x0..x1 of out as pixel(x) gives them.
template <class Out, class Pixel>
inline void store_row(Out* out, int x0, int x1, Pixel pixel)
{
    int x = x0;
    if (size_t(x1 - x0) * sizeof(Out) >= kStreamBytes) {
        constexpr int kPer = int(16 / sizeof(Out));
        for (; x < x1 && reinterpret_cast<uintptr_t>(out + x) & 15; ++x) out[x] = Out(pixel(x));
        for (; x + kPer <= x1; x += kPer) {
            // Built in a register: four or eight stores to memory and one
            // load back would stall on the store forwarding.
            __m128i block;
            if constexpr (sizeof(Out) == 4)
                block = _mm_setr_epi32(int(pixel(x)), int(pixel(x + 1)), int(pixel(x + 2)), int(pixel(x + 3)));
            else
                block = _mm_setr_epi16(short(pixel(x)), short(pixel(x + 1)), short(pixel(x + 2)), short(pixel(x + 3)),
                                       short(pixel(x + 4)), short(pixel(x + 5)), short(pixel(x + 6)), short(pixel(x + 7)));
            _mm_stream_si128(reinterpret_cast<__m128i*>(out + x), block);
        }
    }
    for (; x < x1; ++x) out[x] = Out(pixel(x));
}

// memcpy of one row into the image, past the caches where it is long.
inline void copy_row(uint8_t* to, const uint8_t* from, size_t bytes)
{
    if (bytes < kStreamBytes) {
        std::memcpy(to, from, bytes);
        return;
    }
    const size_t head = (16 - (reinterpret_cast<uintptr_t>(to) & 15)) & 15;
    std::memcpy(to, from, head);
    size_t i = head;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
    }
    for (; i + 16 <= bytes; i += 16)
        _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)));
    std::memcpy(to + i, from + i, bytes - i);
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
    case PixelFormat::Indexed8: {
        const uint32_t* table = from_8_;
        store_row(out, x0, x1, [&](int x) { return table[row[at(x)]]; });
        break;
    }
    case PixelFormat::Rgb565: {
        const uint16_t* p = reinterpret_cast<const uint16_t*>(row);
        const uint32_t* table = from_565_.data();
        if (!Scaled && sizeof(Out) == 2 && to_.shift[0] == 11 && to_.width[1] == 6 && to_.shift[2] == 0)
            copy_row(reinterpret_cast<uint8_t*>(out + x0), reinterpret_cast<const uint8_t*>(p + x0), size_t(x1 - x0) * 2);
        else
            store_row(out, x0, x1, [&](int x) { return table[p[at(x)]]; });
        break;
    }
    case PixelFormat::Bgr24:
        store_row(out, x0, x1, [&](int x) {
            const uint8_t* p = row + 3 * at(x);
            return to_.pack(p[2], p[1], p[0]);
        });
        break;
    case PixelFormat::Bgrx32:
        if (!Scaled && sizeof(Out) == 4 && to_.shift[0] == 16 && to_.shift[1] == 8 && to_.shift[2] == 0 &&
            to_.width[0] == 8 && to_.width[1] == 8 && to_.width[2] == 8 && !to_.opaque) {
            copy_row(reinterpret_cast<uint8_t*>(out + x0), row + 4 * x0, size_t(x1 - x0) * 4);
        } else {
            store_row(out, x0, x1, [&](int x) {
                const uint8_t* p = row + 4 * at(x);
                return to_.pack(p[2], p[1], p[0]);
            });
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
    // The streamed stores reach memory before the server is told to read it.
    _mm_sfence();
    return o;
}

void Scanout::to_screen(int x, int y, int& sx, int& sy) const
{
    x = std::clamp(x, 0, out_w_ - 1), y = std::clamp(y, 0, out_h_ - 1);
    sx = scaled_ ? src_x_[size_t(x)] : x;
    sy = scaled_ ? src_y_[size_t(y)] : y;
}

}  // namespace w32::display
