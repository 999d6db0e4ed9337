// One table of primitives per pixel format. A "pixel" here is the value as the
// format stores it (a palette slot, a 5-6-5 word, or B,G,R bytes in the low 24
// bits), already resolved from a COLORREF by the DC.
#pragma once
#include "surface/surface.h"
#include <cstddef>
#include <cstdint>

namespace w32 {

// One row of a shape drawn as an outlined run, relative to the shape's box
// of width w: pixels [start, w - start) are drawn; with an outline the first
// and last (edge_end - start) of them are the outline and those between
// (from edge_end to w - edge_end, when there are any) the inside. A row
// that is all outline has edge_end >= w - edge_end; start <= edge_end <=
// (w + 1) / 2 always (the two outline runs never overlap by more than the
// middle pixel).
struct OutlinedRun {
    int32_t start, edge_end;
};
constexpr unsigned kRunEdges = 1, kRunInside = 2;  // parts of outlined_runs

struct PixelOps {
    PixelFormat format;
    int bytes;  // per pixel
    // count >= 1 pixels of one row from x on.
    void (*fill_span)(uint8_t* row, int x, int count, uint32_t pixel);
    // rows >= 1 rows of count >= 1 pixels from x on: a rectangle in one call.
    void (*fill_rows)(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t pixel);
    // rows >= 1 rows of count >= 1 pixels from x on, the first and last pixel
    // of each in edge, the rest in inside: the sides and inside of an outlined
    // rectangle, row by row so each row is written once.
    void (*framed_rows)(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t edge,
                        uint32_t inside);
    // rows >= 1 rows of a shape inside the surface, whose box starts at x
    // and is w wide, one run each (runs[0] for the first row): the outline
    // in edge when parts has kRunEdges, the inside in inside when it has
    // kRunInside (without edges the whole run is inside).
    void (*outlined_runs)(uint8_t* row, ptrdiff_t stride, int x, int w, const OutlinedRun* runs, int rows,
                          uint32_t edge, uint32_t inside, unsigned parts);
    // count >= 1 pixels of one column, starting at p.
    void (*fill_column)(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel);
    // rows >= 1 rows of count >= 1 pixels from src to dst (each pointing at
    // its first pixel), rows advancing by the strides: negative strides copy
    // bottom up. A row may overlap its own source (copied as memmove); it
    // must not overlap a source row still to be copied.
    void (*copy_rows)(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int count,
                      int rows);
    void (*put)(uint8_t* row, int x, uint32_t pixel);
    uint32_t (*get)(const uint8_t* row, int x);
    // Direct formats only: R, G, B to pixel and back (the 8-bit format goes
    // through the system palette instead).
    uint32_t (*encode)(uint32_t r, uint32_t g, uint32_t b);
    COLORREF (*decode)(uint32_t pixel);
};

// The format's table, with the widest span stores the processor has.
const PixelOps& pixel_ops(PixelFormat format);
// The same without AVX2, as on processors that lack it (for tests).
const PixelOps& portable_pixel_ops(PixelFormat format);
bool span_fill_uses_avx2();

inline PixelFormat format_for_bits(int bits)
{
    switch (bits) {
    case 8: return PixelFormat::Indexed8;
    case 16: return PixelFormat::Rgb565;
    case 24: return PixelFormat::Bgr24;
    default: return PixelFormat::Bgrx32;
    }
}

inline uint8_t* row_of(const Surface& s, int y) { return s.pixels + s.stride * y; }

// count >= 1 stores of put down a column from p, four to a step. The last
// step ends at the last pixel, storing up to three again (the same value,
// so the picture is the same), and one to three pixels are three stores:
// no loop for the remainder, whose length would be a branch to predict.
template <class Put>
inline __attribute__((always_inline)) void column_steps(uint8_t* p, ptrdiff_t stride, int count, Put put)
{
    if (count < 4) {
        put(p);
        put(p + stride * (count >> 1));
        put(p + stride * (count - 1));
        return;
    }
    // Two pointers two rows apart, so that each store is a pointer plus
    // the stride at most (no multiples of it held in registers).
    const ptrdiff_t two = 2 * stride;
    uint8_t* q = p + two;
    int left = count - 4;  // pixels past the next four
    for (; left > 0; left -= 4, p += 2 * two, q += 2 * two) {
        put(p), put(p + stride), put(q), put(q + stride);
    }
    p += stride * left;  // back to four before the end
    q = p + two;
    put(p), put(p + stride), put(q), put(q + stride);
}

// count >= 1 pixels of one column from pixel x of row on, inline: a
// vertical line's loop without a call (and the pixel's size a constant).
inline __attribute__((always_inline)) void fill_column_inline(PixelFormat format, uint8_t* row, int x, ptrdiff_t stride,
                                                              int count, uint32_t pixel)
{
    switch (format) {
    case PixelFormat::Indexed8:
        column_steps(row + x, stride, count,
                     [pixel](uint8_t* q) __attribute__((always_inline)) { *q = uint8_t(pixel); });
        return;
    case PixelFormat::Rgb565: {
        const uint16_t v = uint16_t(pixel);
        column_steps(row + 2 * ptrdiff_t(x), stride, count,
                     [v](uint8_t* q) __attribute__((always_inline)) { __builtin_memcpy(q, &v, 2); });
        return;
    }
    case PixelFormat::Bgr24:
        column_steps(row + 3 * ptrdiff_t(x), stride, count, [pixel](uint8_t* q) __attribute__((always_inline)) {
            q[0] = uint8_t(pixel), q[1] = uint8_t(pixel >> 8), q[2] = uint8_t(pixel >> 16);
        });
        return;
    case PixelFormat::Bgrx32:
        column_steps(row + 4 * ptrdiff_t(x), stride, count,
                     [pixel](uint8_t* q) __attribute__((always_inline)) { __builtin_memcpy(q, &pixel, 4); });
        return;
    }
}

// n bytes at p of a pattern that repeats every 1, 2 or 4 bytes (word holds
// it), with 16-byte stores four to a step and a last step that overlaps to
// end at the end: short spans without a call, for lines drawn one call each.
inline __attribute__((always_inline)) void fill_pattern_inline(uint8_t* p, size_t n, uint32_t word)
{
    typedef uint32_t Words __attribute__((vector_size(16)));
    const Words w = {word, word, word, word};
    uint8_t* const end = p + n;
    if (n >= 64) {
        for (; end - p > 64; p += 64) {
            __builtin_memcpy(p, &w, 16), __builtin_memcpy(p + 16, &w, 16);
            __builtin_memcpy(p + 32, &w, 16), __builtin_memcpy(p + 48, &w, 16);
        }
        __builtin_memcpy(end - 64, &w, 16), __builtin_memcpy(end - 48, &w, 16);
        __builtin_memcpy(end - 32, &w, 16), __builtin_memcpy(end - 16, &w, 16);
    } else if (n >= 32) {
        __builtin_memcpy(p, &w, 16), __builtin_memcpy(p + 16, &w, 16);
        __builtin_memcpy(end - 32, &w, 16), __builtin_memcpy(end - 16, &w, 16);
    } else if (n >= 16) {
        __builtin_memcpy(p, &w, 16), __builtin_memcpy(end - 16, &w, 16);
    } else if (n >= 8) {
        __builtin_memcpy(p, &w, 8), __builtin_memcpy(end - 8, &w, 8);
    } else if (n >= 4) {
        __builtin_memcpy(p, &w, 4), __builtin_memcpy(end - 4, &w, 4);
    } else if (n >= 2) {
        __builtin_memcpy(p, &w, 2), __builtin_memcpy(end - 2, &w, 2);
    } else if (n == 1) {
        *p = uint8_t(word);
    }
}

// count >= 1 pixels of one row from x on, inline for the formats whose
// pixel repeats within four bytes; false (nothing drawn) for 24 bits.
inline __attribute__((always_inline)) bool fill_span_inline(PixelFormat format, uint8_t* row, int x, int count, uint32_t pixel)
{
    switch (format) {
    case PixelFormat::Indexed8:
        fill_pattern_inline(row + x, size_t(count), (pixel & 0xFF) * 0x01010101u);
        return true;
    case PixelFormat::Rgb565:
        fill_pattern_inline(row + 2 * ptrdiff_t(x), 2 * size_t(count), (pixel & 0xFFFF) * 0x00010001u);
        return true;
    case PixelFormat::Bgrx32:
        fill_pattern_inline(row + 4 * ptrdiff_t(x), 4 * size_t(count), pixel);
        return true;
    case PixelFormat::Bgr24: break;
    }
    return false;
}

// One pixel stored inline, for the paths where a call per pixel would cost
// more than the store (SetPixel).
inline void put_pixel(PixelFormat format, uint8_t* row, int x, uint32_t pixel)
{
    // A compare each, the commonest settings' formats first.
    if (format == PixelFormat::Bgrx32) [[likely]] {
        __builtin_memcpy(row + 4 * ptrdiff_t(x), &pixel, 4);
        return;
    }
    if (format == PixelFormat::Indexed8) [[likely]] {
        row[x] = uint8_t(pixel);
        return;
    }
    if (format == PixelFormat::Rgb565) [[likely]] {
        const uint16_t v = uint16_t(pixel);
        __builtin_memcpy(row + 2 * ptrdiff_t(x), &v, 2);
        return;
    }
    switch (format) {
    case PixelFormat::Indexed8: row[x] = uint8_t(pixel); return;
    case PixelFormat::Rgb565: {
        const uint16_t v = uint16_t(pixel);
        __builtin_memcpy(row + 2 * ptrdiff_t(x), &v, 2);
        return;
    }
    case PixelFormat::Bgr24: {
        uint8_t* p = row + 3 * ptrdiff_t(x);
        p[0] = uint8_t(pixel), p[1] = uint8_t(pixel >> 8), p[2] = uint8_t(pixel >> 16);
        return;
    }
    case PixelFormat::Bgrx32: __builtin_memcpy(row + 4 * ptrdiff_t(x), &pixel, 4); return;
    }
}

}  // namespace w32
