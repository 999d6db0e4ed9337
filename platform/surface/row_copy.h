// Copies of rectangles of bytes, row by row: the work of a same-format blit.
// Rows are short (a few to a few hundred bytes) and many, so the kernel is
// chosen once per rectangle by row length, and the rows are copied with
// inline moves (AVX2 where the processor has it) instead of a call each.
#pragma once
#include <cstddef>
#include <cstdint>

namespace w32 {

// rows >= 1 rows of bytes >= 1 bytes, from src to dst, rows advancing by
// the strides (negative strides copy bottom up). A row's source and
// destination may overlap (the copy is then as memmove); a row must not
// overlap a source row still to be copied.
void copy_byte_rows(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride, size_t bytes,
                    int rows);

// The same without AVX2, as on processors that lack it (for tests).
void copy_byte_rows_portable(uint8_t* dst, ptrdiff_t dst_stride, const uint8_t* src, ptrdiff_t src_stride,
                             size_t bytes, int rows);

// Which kernels copy_byte_rows uses: true with AVX2.
bool row_copy_uses_avx2();

}  // namespace w32
