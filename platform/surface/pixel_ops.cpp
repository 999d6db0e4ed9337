// The four pixel formats: 8-bit palette slots, 16-bit 5-6-5, 24-bit packed
// B,G,R and 32-bit B,G,R,X. Spans are written with whole-word stores so the
// compiler can vectorise them; nothing here checks bounds (callers clip).
#include "surface/pixel_ops.h"
#include "surface/row_copy.h"
#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

namespace w32 {
namespace {

#define W32_ALWAYS_INLINE inline __attribute__((always_inline))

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
W32_ALWAYS_INLINE void fill_chunks(uint8_t* p, size_t n, Chunk c)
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

// The same with 32-byte stores, n >= 32 (compiled where AVX2 is on).
typedef uint8_t Wide __attribute__((vector_size(32)));
W32_ALWAYS_INLINE void fill_wide(uint8_t* p, size_t n, uint32_t word)
{
    typedef uint32_t Words __attribute__((vector_size(32)));
    const Words w = {word, word, word, word, word, word, word, word};
    Wide c;
    std::memcpy(&c, &w, 32);
    uint8_t* const end = p + n;
    for (; n >= 128; n -= 128, p += 128) {
        std::memcpy(p, &c, 32);
        std::memcpy(p + 32, &c, 32);
        std::memcpy(p + 64, &c, 32);
        std::memcpy(p + 96, &c, 32);
    }
    for (; n >= 32; n -= 32, p += 32) std::memcpy(p, &c, 32);
    if (n) std::memcpy(end - 32, &c, 32);
}

// Bytes [p, p + n) of a pattern whose period (1, 2 or 4 bytes) divides n,
// given as 4 bytes: overlapping pairs of stores below 16 bytes (short spans
// are most of a shape's rows, and a call into memset costs more than them),
// chunks of Width bytes above.
template <size_t Width>
W32_ALWAYS_INLINE void fill_pattern(uint8_t* p, size_t n, uint32_t word)
{
    if (n >= 16) {
        if constexpr (Width == 32) {
            if (n >= 32) return fill_wide(p, n, word);
        }
        return fill_chunks(p, n, repeat32(word));
    }
    if (n >= 8) {
        const uint64_t v = uint64_t(word) << 32 | word;
        std::memcpy(p, &v, 8);
        std::memcpy(p + n - 8, &v, 8);
    } else if (n >= 4) {
        std::memcpy(p, &word, 4);
        std::memcpy(p + n - 4, &word, 4);
    } else if (n >= 2) {
        const uint16_t v = uint16_t(word);
        std::memcpy(p, &v, 2);
        std::memcpy(p + n - 2, &v, 2);
    } else if (n) {
        *p = uint8_t(word);
    }
}

// ---- 8 bits: the pixel is a system palette slot

template <size_t Width>
W32_ALWAYS_INLINE void fill8(uint8_t* row, int x, int count, uint32_t pixel)
{
    fill_pattern<Width>(row + x, size_t(count), (pixel & 0xFF) * 0x01010101u);
}
void column8(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    fill_column_inline(PixelFormat::Indexed8, p, 0, stride, count, pixel);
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

template <size_t Width>
W32_ALWAYS_INLINE void fill16(uint8_t* row, int x, int count, uint32_t pixel)
{
    const uint32_t v = pixel & 0xFFFF;
    fill_pattern<Width>(row + 2 * ptrdiff_t(x), size_t(count) * 2, v | v << 16);
}
void column16(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    fill_column_inline(PixelFormat::Rgb565, p, 0, stride, count, pixel);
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

template <size_t>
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

// The same with 32-byte stores, compiled where AVX2 is on: 32 pixels are
// three 32-byte chunks of the four-pixel pattern's words; spans below 32
// pixels take the 16-byte form.
template <size_t Width>
W32_ALWAYS_INLINE void fill24_wide(uint8_t* row, int x, int count, uint32_t pixel)
{
    if (Width < 32 || count < 32) return fill24<16>(row, x, count, pixel);
    uint8_t* p = row + 3 * ptrdiff_t(x);
    const uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
    const uint32_t w0 = b | g << 8 | r << 16 | b << 24;
    const uint32_t w1 = g | r << 8 | b << 16 | g << 24;
    const uint32_t w2 = r | b << 8 | g << 16 | r << 24;
    typedef uint32_t Words __attribute__((vector_size(32)));
    const Words v0 = {w0, w1, w2, w0, w1, w2, w0, w1}, v1 = {w2, w0, w1, w2, w0, w1, w2, w0},
                v2 = {w1, w2, w0, w1, w2, w0, w1, w2};
    uint8_t* const end = p + 3 * ptrdiff_t(count);
    for (; count >= 64; count -= 64, p += 192) {
        std::memcpy(p, &v0, 32);
        std::memcpy(p + 32, &v1, 32);
        std::memcpy(p + 64, &v2, 32);
        std::memcpy(p + 96, &v0, 32);
        std::memcpy(p + 128, &v1, 32);
        std::memcpy(p + 160, &v2, 32);
    }
    for (; count >= 32; count -= 32, p += 96) {
        std::memcpy(p, &v0, 32);
        std::memcpy(p + 32, &v1, 32);
        std::memcpy(p + 64, &v2, 32);
    }
    if (count) {
        // The last 32 pixels again, ending at the end (whole pixels back,
        // so the pattern lines up).
        std::memcpy(end - 96, &v0, 32);
        std::memcpy(end - 64, &v1, 32);
        std::memcpy(end - 32, &v2, 32);
    }
}

void column24(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    fill_column_inline(PixelFormat::Bgr24, p, 0, stride, count, pixel);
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

template <size_t Width>
W32_ALWAYS_INLINE void fill32(uint8_t* row, int x, int count, uint32_t pixel)
{
    fill_pattern<Width>(row + 4 * ptrdiff_t(x), size_t(count) * 4, pixel);
}
void column32(uint8_t* p, ptrdiff_t stride, int count, uint32_t pixel)
{
    fill_column_inline(PixelFormat::Bgrx32, p, 0, stride, count, pixel);
}
void put32(uint8_t* row, int x, uint32_t pixel) { reinterpret_cast<uint32_t*>(row)[x] = pixel; }
uint32_t get32(const uint8_t* row, int x) { return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF; }

// Whole rectangles per format, with the row fill inlined into the loop.
template <void (*Fill)(uint8_t*, int, int, uint32_t)>
W32_ALWAYS_INLINE void rows_of(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t pixel)
{
    for (; rows > 0; --rows, row += stride) Fill(row, x, count, pixel);
}

template <void (*Fill)(uint8_t*, int, int, uint32_t), void (*Put)(uint8_t*, int, uint32_t)>
W32_ALWAYS_INLINE void framed_rows_of(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t edge,
                                      uint32_t inside)
{
    for (; rows > 0; --rows, row += stride) {
        Put(row, x, edge);
        if (count > 2) Fill(row, x + 1, count - 2, inside);
        Put(row, x + count - 1, edge);
    }
}

// ---- Outlined runs

typedef uint8_t Bytes16 __attribute__((vector_size(16)));
typedef uint8_t Bytes32 __attribute__((vector_size(32)));

// A pixel's bytes repeated, as vectors that start at a given byte of the
// pixel (its phase; only 24 bits has more than one).
template <int B>
struct Repeated {
    uint32_t w[3];  // four bytes from phase 0, 1 and 2
    explicit Repeated(uint32_t pixel)
    {
        if constexpr (B == 1) {
            w[0] = w[1] = w[2] = (pixel & 0xFF) * 0x01010101u;
        } else if constexpr (B == 2) {
            w[0] = w[1] = w[2] = (pixel & 0xFFFF) * 0x00010001u;
        } else if constexpr (B == 4) {
            w[0] = w[1] = w[2] = pixel;
        } else {
            const uint32_t b = pixel & 0xFF, g = (pixel >> 8) & 0xFF, r = (pixel >> 16) & 0xFF;
            w[0] = b | g << 8 | r << 16 | b << 24;
            w[1] = g | r << 8 | b << 16 | g << 24;
            w[2] = r | b << 8 | g << 16 | r << 24;
        }
    }
    // Four bytes are one word further on: the phase moves by one.
    template <int P>
    W32_ALWAYS_INLINE Bytes16 v16() const
    {
        typedef uint32_t Words __attribute__((vector_size(16)));
        const Words v = {w[P % 3], w[(P + 1) % 3], w[(P + 2) % 3], w[P % 3]};
        Bytes16 out;
        std::memcpy(&out, &v, 16);
        return out;
    }
    // (Through a reference: no 32-byte vector in the portable table's calls.)
    template <int P>
    W32_ALWAYS_INLINE void v32(Bytes32& out) const
    {
        typedef uint32_t Words __attribute__((vector_size(32)));
        const Words v = {w[P % 3],       w[(P + 1) % 3], w[(P + 2) % 3], w[P % 3],
                         w[(P + 1) % 3], w[(P + 2) % 3], w[P % 3],       w[(P + 1) % 3]};
        std::memcpy(&out, &v, 32);
    }
};

// The phase of the pattern at the last n bytes of a run of whole pixels.
template <int B, size_t N>
constexpr int end_phase = B == 3 ? int((3 - N % 3) % 3) : 0;

// Byte masks by sliding window: the 16 or 32 bytes from kMasks + 64 - j
// are set in bytes i < j, those from kMasks + 192 - j in bytes i >= j,
// for j from -32 to 64.
constexpr struct MaskTable {
    uint8_t b[256];
    constexpr MaskTable() : b()
    {
        for (int i = 0; i < 256; ++i) b[i] = (i < 64 || i >= 192) ? 0xFF : 0;
    }
} kMasks;

// The mask of a window: set in bytes i < below and i >= from.
// (Vectors in and out through references here: these are compiled for both
// tables, and no 32-byte vector may be an argument in the portable one's.)
template <class V>
W32_ALWAYS_INLINE void window_mask(V& mask, ptrdiff_t below, ptrdiff_t from)
{
    V lt, ge;
    std::memcpy(&lt, kMasks.b + 64 - below, sizeof(V));
    std::memcpy(&ge, kMasks.b + 192 - from, sizeof(V));
    mask = lt | ge;
}

// The first n bytes of m in reverse order (the rest as they are).
template <size_t N, size_t... I>
W32_ALWAYS_INLINE Bytes16 reversed_bytes(Bytes16 m, std::index_sequence<I...>)
{
    return __builtin_shufflevector(m, m, (I < N ? N - 1 - I : I)...);
}
template <size_t N>
W32_ALWAYS_INLINE Bytes16 reversed(Bytes16 m)
{
    return reversed_bytes<N>(m, std::make_index_sequence<16>());
}
W32_ALWAYS_INLINE void reverse32(Bytes32& m)
{
    m = __builtin_shufflevector(m, m, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13,
                                12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
}

// n bytes at p: the inside with the outline where mask is set (flip is
// edge ^ inside).
template <size_t N, class V>
W32_ALWAYS_INLINE void run_window(uint8_t* p, const V& inside, const V& flip, const V& mask)
{
    const V v = inside ^ (flip & mask);
    std::memcpy(p, &v, N);
}

// The colours of outline and inside as the windows use them, at each
// phase (all the same but at 24 bits).
template <int B, size_t Width>
struct RunColours {
    static constexpr int kPhases = B == 3 ? 3 : 1;  // the rest repeat within four bytes
    Bytes16 inside16[kPhases], flip16[kPhases];     // flip: edge ^ inside
    Bytes32 inside32[kPhases], flip32[kPhases];
    W32_ALWAYS_INLINE RunColours(uint32_t edge, uint32_t inside)
    {
        const Repeated<B> e(edge), i(inside);
        set<0>(e, i);
        if constexpr (kPhases == 3) set<1>(e, i), set<2>(e, i);
    }
    template <int P>
    W32_ALWAYS_INLINE void set(const Repeated<B>& e, const Repeated<B>& i)
    {
        inside16[P] = i.template v16<P>(), flip16[P] = inside16[P] ^ e.template v16<P>();
        if constexpr (Width == 32) {
            Bytes32 e32;
            i.template v32<P>(inside32[P]), e.template v32<P>(e32);
            flip32[P] = inside32[P] ^ e32;
        }
    }
    template <size_t N>
    W32_ALWAYS_INLINE const auto& inside_at(int phase) const
    {
        if constexpr (N > 16) return inside32[kPhases == 3 ? phase : 0];
        else return inside16[kPhases == 3 ? phase : 0];
    }
    template <size_t N>
    W32_ALWAYS_INLINE const auto& flip_at(int phase) const
    {
        if constexpr (N > 16) return flip32[kPhases == 3 ? phase : 0];
        else return flip16[kPhases == 3 ? phase : 0];
    }
};

template <size_t N>
using Window = std::conditional_t<(N > 16), Bytes32, Bytes16>;

// The start window's mask of a run with eb bytes of outline at each end
// whose right outline starts at byte from, and the end window's: the
// outline is symmetric, so the end's is the start's reversed (a shuffle
// where the processor has one: the AVX2 table).
template <size_t N, size_t Width>
W32_ALWAYS_INLINE void end_masks(Window<N>& start, Window<N>& end, ptrdiff_t len, ptrdiff_t eb, ptrdiff_t from)
{
    constexpr ptrdiff_t n = ptrdiff_t(N);
    window_mask(start, eb, from);
    if constexpr (N > 16) {
        end = start;
        reverse32(end);
    } else if constexpr (Width == 32) {
        end = reversed<N>(start);
    } else {
        window_mask(end, std::max(eb - len + n, -n), n - eb);
    }
}

// A run of len bytes (N <= len <= 2 N) at p with eb bytes of outline at
// each end: two windows of N bytes, at its start and ending at its end,
// each with the outline and inside where they fall in it.
template <int B, size_t N, size_t Width, class Colours>
W32_ALWAYS_INLINE void short_run(uint8_t* p, ptrdiff_t len, ptrdiff_t eb, const Colours& c)
{
    constexpr int P = end_phase<B, N>;
    Window<N> m, end;
    end_masks<N, Width>(m, end, len, eb, len - eb);
    run_window<N>(p, c.template inside_at<N>(0), c.template flip_at<N>(0), m);
    run_window<N>(p + len - ptrdiff_t(N), c.template inside_at<N>(P), c.template flip_at<N>(P), end);
}

// A row longer than twice the widest store (see outlined_runs_of), at p.
template <void (*Fill)(uint8_t*, int, int, uint32_t), int B, size_t Width, class Colours>
W32_ALWAYS_INLINE void long_run(uint8_t* p, ptrdiff_t len, ptrdiff_t eb, const OutlinedRun& run, int w, uint32_t edge,
                                uint32_t inside, const Colours& c)
{
    constexpr ptrdiff_t N = ptrdiff_t(Width);
    constexpr int P = end_phase<B, Width>, Mid = int(Width % 3);  // phases at len - N, N and len - 2 N
    if (eb <= N) {
        // The ends are a store each, the outline and some inside; the inside
        // between them is two more stores up to four times the widest (before
        // the ends: they overlap them), the span fill beyond (in order, left
        // to right, as the row is written without them).
        Window<Width> m, end;
        end_masks<Width, Width>(m, end, len, eb, N);
        if (len <= 4 * N) {
            std::memcpy(p + N, &c.template inside_at<Width>(Mid), N);
            std::memcpy(p + len - 2 * N, &c.template inside_at<Width>(Mid), N);
            run_window<Width>(p, c.template inside_at<Width>(0), c.template flip_at<Width>(0), m);
        } else {
            run_window<Width>(p, c.template inside_at<Width>(0), c.template flip_at<Width>(0), m);
            Fill(p, run.edge_end - run.start, w - 2 * run.edge_end, inside);
        }
        run_window<Width>(p + len - N, c.template inside_at<Width>(P), c.template flip_at<Width>(P), end);
    } else {
        const int edge_count = run.edge_end - run.start, inside_count = w - 2 * run.edge_end;
        Fill(p, 0, edge_count, edge);
        if (inside_count > 0) Fill(p, edge_count, inside_count, inside);
        Fill(p, edge_count + inside_count, edge_count, edge);
    }
}

// A shape's rows, one outlined run each (see PixelOps::outlined_runs).
// Filled and outlined, a row of up to twice the widest store is two
// overlapping stores, each with the outline and the inside already in
// place (so one choice per row, of the store's size, instead of one per
// part); up to four times, the inside between them is two more; a longer
// one is filled with the inside and gets its ends on top of that. (Rows
// whose outline is longer than a store take the three parts one by one.)
template <void (*Fill)(uint8_t*, int, int, uint32_t), int B, size_t Width>
W32_ALWAYS_INLINE void outlined_runs_of(uint8_t* row, ptrdiff_t stride, int x, int w, const OutlinedRun* runs,
                                        int rows, uint32_t edge, uint32_t inside, unsigned parts)
{
    if (!(parts & kRunEdges)) {
        for (; rows > 0; --rows, row += stride, ++runs)
            Fill(row, x + runs->start, w - 2 * runs->start, inside);
        return;
    }
    if (!(parts & kRunInside)) {
        for (; rows > 0; --rows, row += stride, ++runs) {
            const int start = runs->start, edge_count = runs->edge_end - start;
            Fill(row, x + start, edge_count, edge);
            Fill(row, x + w - runs->edge_end, edge_count, edge);
        }
        return;
    }
    const RunColours<B, Width> c(edge, inside);
    constexpr ptrdiff_t N = ptrdiff_t(Width);
    uint8_t* base = row + ptrdiff_t(x) * B;
    const ptrdiff_t wb = ptrdiff_t(w) * B;
    for (; rows > 0; --rows, base += stride, ++runs) {
        const ptrdiff_t start = ptrdiff_t(runs->start) * B, eb = ptrdiff_t(runs->edge_end) * B - start;
        uint8_t* const p = base + start;
        const ptrdiff_t len = wb - 2 * start;
        if (len <= 16) [[likely]] {
            if (len >= 8) short_run<B, 8, Width>(p, len, eb, c);
            else if (len >= 4) short_run<B, 4, Width>(p, len, eb, c);
            else if (len >= 2) short_run<B, 2, Width>(p, len, eb, c);
            else short_run<B, 1, Width>(p, len, eb, c);
        } else if (len <= 32) {
            short_run<B, 16, Width>(p, len, eb, c);
        } else if (len <= 2 * N) {
            if constexpr (Width == 32) short_run<B, 32, Width>(p, len, eb, c);
        } else {
            long_run<Fill, B, Width>(p, len, eb, *runs, w, edge, inside, c);
        }
    }
}

template <int Bytes>
void copy_rows_of(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, int count, int rows)
{
    copy_byte_rows(dst, dst_stride, src, src_stride, size_t(count) * Bytes, rows);
}

// The table's spans, rectangles and runs for one format and store width.
// Each is a function of its own with the span fill inlined into its loop;
// the AVX2 ones are compiled for AVX2 and used only where the processor has it.
#define W32_FILLS(name, fill, put, bytes, attr)                                                                          \
    template <size_t Width>                                                                                      \
    attr void name##_span(uint8_t* row, int x, int count, uint32_t pixel)                                        \
    {                                                                                                            \
        fill<Width>(row, x, count, pixel);                                                                       \
    }                                                                                                            \
    template <size_t Width>                                                                                      \
    attr void name##_rows(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t pixel)            \
    {                                                                                                            \
        rows_of<fill<Width>>(row, stride, x, count, rows, pixel);                                                \
    }                                                                                                            \
    template <size_t Width>                                                                                      \
    attr void name##_framed(uint8_t* row, ptrdiff_t stride, int x, int count, int rows, uint32_t edge,          \
                            uint32_t inside)                                                                     \
    {                                                                                                            \
        framed_rows_of<fill<Width>, put>(row, stride, x, count, rows, edge, inside);                             \
    }                                                                                                            \
    template <size_t Width>                                                                                      \
    attr void name##_runs(uint8_t* row, ptrdiff_t stride, int x, int w, const OutlinedRun* runs, int rows,      \
                          uint32_t edge, uint32_t inside, unsigned parts)                                        \
    {                                                                                                            \
        outlined_runs_of<fill<Width>, bytes, Width>(row, stride, x, w, runs, rows, edge, inside, parts);                       \
    }

W32_FILLS(p8, fill8, put8, 1, )
W32_FILLS(p16, fill16, put16, 2, )
W32_FILLS(p24, fill24, put24, 3, )
W32_FILLS(p32, fill32, put32, 4, )
#if defined(__x86_64__) || defined(__i386__)
#define W32_HAVE_AVX2_FILLS 1
W32_FILLS(a8, fill8, put8, 1, __attribute__((target("avx2"))))
W32_FILLS(a16, fill16, put16, 2, __attribute__((target("avx2"))))
W32_FILLS(a24, fill24_wide, put24, 3, __attribute__((target("avx2"))))
W32_FILLS(a32, fill32, put32, 4, __attribute__((target("avx2"))))
#endif
#undef W32_FILLS

#define W32_OPS(format, bytes, name, width, column, put, get, encode, decode)                                 \
    {format,                   bytes,           name##_span<width>, name##_rows<width>, name##_framed<width>, \
     name##_runs<width>,       column,          copy_rows_of<bytes>, put,               get,                  \
     encode,                   decode}

constexpr PixelOps kOps[4] = {
    W32_OPS(PixelFormat::Indexed8, 1, p8, 16, column8, put8, get8, encode8, decode8),
    W32_OPS(PixelFormat::Rgb565, 2, p16, 16, column16, put16, get16, encode16, decode16),
    W32_OPS(PixelFormat::Bgr24, 3, p24, 16, column24, put24, get24, encode_bgr, decode_bgr),
    W32_OPS(PixelFormat::Bgrx32, 4, p32, 16, column32, put32, get32, encode_bgr, decode_bgr),
};
#ifdef W32_HAVE_AVX2_FILLS
constexpr PixelOps kAvx2Ops[4] = {
    W32_OPS(PixelFormat::Indexed8, 1, a8, 32, column8, put8, get8, encode8, decode8),
    W32_OPS(PixelFormat::Rgb565, 2, a16, 32, column16, put16, get16, encode16, decode16),
    W32_OPS(PixelFormat::Bgr24, 3, a24, 32, column24, put24, get24, encode_bgr, decode_bgr),
    W32_OPS(PixelFormat::Bgrx32, 4, a32, 32, column32, put32, get32, encode_bgr, decode_bgr),
};
#endif
#undef W32_OPS

// The widest stores the processor has, chosen once, as the row copy does.
const PixelOps* choose_ops()
{
#ifdef W32_HAVE_AVX2_FILLS
    __builtin_cpu_init();  // this may run before libgcc's own initializer
    if (__builtin_cpu_supports("avx2")) return kAvx2Ops;
#endif
    return kOps;
}

}  // namespace

const PixelOps& pixel_ops(PixelFormat format)
{
    static const PixelOps* const table = choose_ops();
    return table[int(format)];
}

const PixelOps& portable_pixel_ops(PixelFormat format) { return kOps[int(format)]; }

bool span_fill_uses_avx2()
{
    return &pixel_ops(PixelFormat::Bgrx32) != &kOps[int(PixelFormat::Bgrx32)];
}

}  // namespace w32
