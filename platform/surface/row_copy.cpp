// Row copies by length class. Rows under 32 bytes take two moves, both
// loaded before either is stored (the second ending at the row's end), so a
// row over its own source still copies as memmove would. Longer rows use a
// loop of vector moves, or memmove when they overlap their source.
#include "surface/row_copy.h"
#include <cstring>
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define W32_ROW_COPY_X86 1
#endif

namespace w32 {
namespace {

template <size_t N>
struct Block {
    uint8_t b[N];
};

template <size_t N>
inline Block<N> load(const uint8_t* p)
{
    Block<N> v;
    std::memcpy(&v, p, N);
    return v;
}

template <size_t N>
inline void store(uint8_t* p, const Block<N>& v)
{
    std::memcpy(p, &v, N);
}

// A row of [N, 2N) bytes: two moves of N, the second ending at the row's end.
template <size_t N>
inline void pair(uint8_t* d, const uint8_t* s, size_t n)
{
    const Block<N> a = load<N>(s), b = load<N>(s + n - N);
    store<N>(d, a);
    store<N>(d + n - N, b);
}

// A row of n >= 16 bytes that does not overlap its source: 16-byte moves,
// the last one ending at the row's end.
inline void loop16(uint8_t* d, const uint8_t* s, size_t n)
{
    size_t i = 0;
    for (; i + 16 < n; i += 16) store<16>(d + i, load<16>(s + i));
    store<16>(d + n - 16, load<16>(s + n - 16));
}

using Rows = void (*)(uint8_t*, ptrdiff_t, const uint8_t*, ptrdiff_t, size_t, int);

template <void (*Row)(uint8_t*, const uint8_t*, size_t)>
void rows_with(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss, size_t n, int rows)
{
    for (; rows > 0; --rows, d += ds, s += ss) Row(d, s, n);
}

void row1(uint8_t* d, const uint8_t* s, size_t) { *d = *s; }
void row2(uint8_t* d, const uint8_t* s, size_t n) { pair<2>(d, s, n); }
void row4(uint8_t* d, const uint8_t* s, size_t n) { pair<4>(d, s, n); }
void row8(uint8_t* d, const uint8_t* s, size_t n) { pair<8>(d, s, n); }
void row16(uint8_t* d, const uint8_t* s, size_t n) { pair<16>(d, s, n); }
void row_loop16(uint8_t* d, const uint8_t* s, size_t n) { loop16(d, s, n); }
void row_move(uint8_t* d, const uint8_t* s, size_t n) { std::memmove(d, s, n); }

#ifdef W32_ROW_COPY_X86
#define W32_AVX2 __attribute__((target("avx2")))

W32_AVX2 inline __m256i load32(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
W32_AVX2 inline void store32(uint8_t* p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v); }

// Rows of n >= 32 bytes that do not overlap their source: 32-byte moves,
// the last one ending at the row's end, so a row costs ceil(n / 32) stores
// (what limits these copies).
W32_AVX2 void rows_avx2(uint8_t* d, ptrdiff_t ds, const uint8_t* s, ptrdiff_t ss, size_t n, int rows)
{
    for (; rows > 0; --rows, d += ds, s += ss) {
        size_t i = 0;
        for (; i + 32 < n; i += 32) store32(d + i, load32(s + i));
        store32(d + n - 32, load32(s + n - 32));
    }
}
#undef W32_AVX2
#endif

struct Kernels {
    Rows long_rows;  // 32 bytes and more, not overlapping
    bool avx2;
};

Kernels choose()
{
#ifdef W32_ROW_COPY_X86
    __builtin_cpu_init();  // this runs as a static initializer, maybe before libgcc's
    if (__builtin_cpu_supports("avx2")) return Kernels{rows_avx2, true};
#endif
    return Kernels{rows_with<row_loop16>, false};
}

const Kernels kernels = choose();

}  // namespace

bool row_copy_uses_avx2() { return kernels.avx2; }

namespace {

inline void copy_with(Rows long_rows, uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                      size_t bytes, int rows)
{
    if (bytes < 16) {
        if (bytes >= 8) rows_with<row8>(dst, dst_stride, src, src_stride, bytes, rows);
        else if (bytes >= 4) rows_with<row4>(dst, dst_stride, src, src_stride, bytes, rows);
        else if (bytes >= 2) rows_with<row2>(dst, dst_stride, src, src_stride, bytes, rows);
        else if (bytes == 1) rows_with<row1>(dst, dst_stride, src, src_stride, bytes, rows);
        return;
    }
    if (bytes < 32) return rows_with<row16>(dst, dst_stride, src, src_stride, bytes, rows);
    // A longer row over its own source (a copy sideways within one surface)
    // takes memmove; the row order handles overlap between rows.
    const uintptr_t d = uintptr_t(dst), s = uintptr_t(src);
    if ((d > s ? d - s : s - d) < bytes) return rows_with<row_move>(dst, dst_stride, src, src_stride, bytes, rows);
    long_rows(dst, dst_stride, src, src_stride, bytes, rows);
}

}  // namespace

void copy_byte_rows(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, size_t bytes,
                    int rows)
{
    copy_with(kernels.long_rows, dst, dst_stride, src, src_stride, bytes, rows);
}

void copy_byte_rows_portable(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                             size_t bytes, int rows)
{
    copy_with(rows_with<row_loop16>, dst, dst_stride, src, src_stride, bytes, rows);
}

}  // namespace w32
