// The four pixel formats: 8-bit palette slots, 16-bit 5-6-5, 24-bit packed
// B,G,R and 32-bit B,G,R,X. Spans are written with whole-word stores so the
// compiler can vectorise them; nothing here checks bounds (callers clip).
#include "surface/pixel_ops.h"
#include "surface/row_copy.h"
#include <cstring>

namespace w32 {
namespace {

// 16 bytes of a repeating pattern, stored unaligned; two per step.
typedef uint8_t Chunk __attribute__((vector_size(16)));

inline Chunk repeat32(uint32_t v)
{
    typedef uint32_t Words __attribute__((vector_size(16)));
    const Words w = {v, v, v, v};
    Chunk c;
    std::memcpy(&c, &w, 16);
    return c;
}

// Fills bytes [p, p + n), n >= 16, with the 16-byte pattern c whose period
// divides 16 and n: the last chunk is stored overlapping, ending at p + n.
inline void fill_chunks(uint8_t* p, size_t n, Chunk c)
{
    uint8_t* const end = p + n;
    for (; n >= 64; n -= 64, p += 64) {
        std::memcpy(p, &c, 16);
        std::memcpy(p + 16, &c, 16);
        std::memcpy(p + 32, &c, 16);
        std::memcpy(p + 48, &c, 16);
    }
    for (; n >= 16; n -= 16, p += 16) std::memcpy(p, &c, 16);
    if (n) std::memcpy(end - 16, &c, 16);
}

// ---- 8 bits: the pixel is a system palette slot

void fill8(uint8_t* row, int x, int count, uint32_t pixel)
{
    // Short test-area rows: inline stores beat a call into memset.
    if (count < 16) {
        std::memset(row + x, int(pixel & 0xFF), size_t(count));
        return;
    }
    fill_chunks(row + x, size_t(count), repeat32((pixel & 0xFF) * 0x01010101u));
}
void column8(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    for (; count > 0; --count, p += stride) *p = uint8_t(pixel);
}
void put8(uint8_t* row, int x, uint32_t pixel) { row[x] = uint8_t(pixel); }
uint32_t get8(const uint8_t* row, int x) { return row[x]; }
uint32_t encode8(uint32_t, uint32_t, uint32_t) { return 0; }  // resolved through the palette
COLORREF decode8(uint32_t pixel)
{
    const PALETTEENTRY& e = system_palette()[pixel & 0xFF];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

// ---- 16 bits: RRRRRGGG GGGBBBBB

void fill16(uint8_t* row, int x, int count, uint32_t pixel)
{
    const uint32_t v = pixel & 0xFFFF;
    if (count < 8) {
        uint16_t* p = reinterpret_cast<uint16_t*>(row) + x;
        for (int i = 0; i < count; ++i) p[i] = uint16_t(v);
        return;
    }
    fill_chunks(row + 2 * ptrdiff_t(x), size_t(count) * 2, repeat32(v | v << 16));
}
void column16(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    for (; count > 0; --count, p += stride) *reinterpret_cast<uint16_t*>(p) = uint16_t(pixel);
}
void put16(uint8_t* row, int x, uint32_t pixel) { reinterpret_cast<uint16_t*>(row)[x] = uint16_t(pixel); }
uint32_t get16(const uint8_t* row, int x) { return reinterpret_cast<const uint16_t*>(row)[x]; }
uint32_t encode16(uint32_t r, uint32_t g, uint32_t b) { return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3); }
COLORREF decode16(uint32_t pixel)
{
    // Widen each field by repeating its top bits, so white reads back as white.
    const uint32_t r = (pixel >> 11) & 0x1F, g = (pixel >> 5) & 0x3F, b = pixel & 0x1F;
    return RGB((r << 3) | (r >> 2), (g << 2) | (g >> 4), (b << 3) | (b >> 2));
}

// ---- 24 bits: B, G, R bytes

void fill24(uint8_t* row, int x, int count, uint32_t pixel)
{
    uint8_t* p = row + 3 * ptrdiff_t(x);
    const uint8_t b = uint8_t(pixel), g = uint8_t(pixel >> 8), r = uint8_t(pixel >> 16);
    if (count < 16) {
        for (; count > 0; --count, p += 3) p[0] = b, p[1] = g, p[2] = r;
        return;
    }
    // Sixteen pixels are three 16-byte chunks: three rotations of the
    // 12-byte pattern of four pixels.
    const uint32_t w0 = b | g << 8 | r << 16 | uint32_t(b) << 24;
    const uint32_t w1 = g | r << 8 | b << 16 | uint32_t(g) << 24;
    const uint32_t w2 = r | b << 8 | g << 16 | uint32_t(r) << 24;
    typedef uint32_t Words __attribute__((vector_size(16)));
    const Words v0 = {w0, w1, w2, w0}, v1 = {w1, w2, w0, w1}, v2 = {w2, w0, w1, w2};
    Chunk c0, c1, c2;
    std::memcpy(&c0, &v0, 16);
    std::memcpy(&c1, &v1, 16);
    std::memcpy(&c2, &v2, 16);
    uint8_t* const end = p + 3 * ptrdiff_t(count);
    for (; count >= 32; count -= 32, p += 96) {
        std::memcpy(p, &c0, 16);
        std::memcpy(p + 16, &c1, 16);
        std::memcpy(p + 32, &c2, 16);
        std::memcpy(p + 48, &c0, 16);
        std::memcpy(p + 64, &c1, 16);
        std::memcpy(p + 80, &c2, 16);
    }
    for (; count >= 16; count -= 16, p += 48) {
        std::memcpy(p, &c0, 16);
        std::memcpy(p + 16, &c1, 16);
        std::memcpy(p + 32, &c2, 16);
    }
    if (count) {
        // The last 16 pixels again, ending at the end: a whole number of
        // pixels back, so the pattern lines up.
        std::memcpy(end - 48, &c0, 16);
        std::memcpy(end - 32, &c1, 16);
        std::memcpy(end - 16, &c2, 16);
    }
}

void column24(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    for (; count > 0; --count, p += stride) {
        p[0] = uint8_t(pixel);
        p[1] = uint8_t(pixel >> 8);
        p[2] = uint8_t(pixel >> 16);
    }
}
void put24(uint8_t* row, int x, uint32_t pixel)
{
    uint8_t* p = row + 3 * x;
    p[0] = uint8_t(pixel);
    p[1] = uint8_t(pixel >> 8);
    p[2] = uint8_t(pixel >> 16);
}
uint32_t get24(const uint8_t* row, int x)
{
    const uint8_t* p = row + 3 * x;
    return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}
uint32_t encode_bgr(uint32_t r, uint32_t g, uint32_t b) { return b | g << 8 | r << 16; }
COLORREF decode_bgr(uint32_t pixel) { return RGB(pixel >> 16, pixel >> 8, pixel); }

// ---- 32 bits: B, G, R, X (X written as 0)

void fill32(uint8_t* row, int x, int count, uint32_t pixel)
{
    if (count < 4) {
        uint32_t* p = reinterpret_cast<uint32_t*>(row) + x;
        for (int i = 0; i < count; ++i) p[i] = pixel;
        return;
    }
    fill_chunks(row + 4 * ptrdiff_t(x), size_t(count) * 4, repeat32(pixel));
}
void column32(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    for (; count > 0; --count, p += stride) *reinterpret_cast<uint32_t*>(p) = pixel;
}
void put32(uint8_t* row, int x, uint32_t pixel) { reinterpret_cast<uint32_t*>(row)[x] = pixel; }
uint32_t get32(const uint8_t* row, int x) { return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF; }

// Whole rectangles per format, with the row fill inlined into the loop.
template <void (*Fill)(uint8_t*, int, int, uint32_t)>
void rows_of(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t pixel)
{
    for (; rows > 0; --rows, row += stride) Fill(row, x, count, pixel);
}

template <void (*Fill)(uint8_t*, int, int, uint32_t), void (*Put)(uint8_t*, int, uint32_t)>
void framed_rows_of(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t edge, uint32_t inside)
{
    for (; rows > 0; --rows, row += stride) {
        Put(row, x, edge);
        if (count > 2) Fill(row, x + 1, count - 2, inside);
        Put(row, x + count - 1, edge);
    }
}

template <int Bytes>
void copy_rows_of(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int count, int rows)
{
    copy_byte_rows(dst, dst_stride, src, src_stride, size_t(count) * Bytes, rows);
}

#define W32_OPS(format, bytes, fill, column, put, get, encode, decode) \
    {format, bytes, fill, rows_of<fill>, framed_rows_of<fill, put>, column, copy_rows_of<bytes>, put, get, encode, decode}

constexpr PixelOps kOps[4] = {
    W32_OPS(PixelFormat::Indexed8, 1, fill8, column8, put8, get8, encode8, decode8),
    W32_OPS(PixelFormat::Rgb565, 2, fill16, column16, put16, get16, encode16, decode16),
    W32_OPS(PixelFormat::Bgr24, 3, fill24, column24, put24, get24, encode_bgr, decode_bgr),
    W32_OPS(PixelFormat::Bgrx32, 4, fill32, column32, put32, get32, encode_bgr, decode_bgr),
};
#undef W32_OPS

}  // namespace

const PixelOps& pixel_ops(PixelFormat format) { return kOps[int(format)]; }

}  // namespace w32
