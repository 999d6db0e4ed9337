// The scan-out's pixel work, apart from X: the framebuffer's pixels in the
// layout an X image wants, scaled down to the window by nearest pixel.
#pragma once
#include "display/damage.h"
#include <cstddef>
#include <cstdint>
#include <vector>

namespace w32 {
struct Surface;
}

namespace w32::display {

// How the X visual wants a pixel: 2 or 4 bytes, channel shifts and widths.
struct PixelLayout {
    int bytes = 4;
    int shift[3] = {16, 8, 0};  // R, G, B
    int width[3] = {8, 8, 8};
    uint32_t opaque = 0;         // bits outside the channels (alpha at depth 32)

    // From the visual's channel masks; false for masks it cannot describe.
    bool set_masks(unsigned long red, unsigned long green, unsigned long blue);

    uint32_t pack(uint32_t r, uint32_t g, uint32_t b) const
    {
        return (r >> (8 - width[0])) << shift[0] | (g >> (8 - width[1])) << shift[1] |
               (b >> (8 - width[2])) << shift[2] | opaque;
    }
};

class Scanout {
public:
    // Shows screen in out_width x out_height output pixels (no larger).
    Scanout(const Surface& screen, int out_width, int out_height, const PixelLayout& layout);

    // An 8-bit screen follows the system palette: true when it changed since
    // the last call (everything must be shown again).
    bool follow_palette();

    // Converts the output pixels that show source box b into rows of
    // `stride` bytes at image; returns that output box (may be empty).
    Box convert(const Box& b, uint8_t* image, ptrdiff_t stride) const;

    // The screen point an output pixel shows (clamped into the output).
    void to_screen(int x, int y, int& sx, int& sy) const;

private:
    template <class Out, bool Scaled>
    void convert_row(Out* out, int x0, int x1, int y) const;

    const Surface& screen_;
    PixelLayout to_;
    int out_w_, out_h_;
    bool scaled_;
    std::vector<int> src_x_, src_y_;   // when scaled: source of each output column, row
    std::vector<uint32_t> from_565_;   // 16-bit screens
    uint32_t from_8_[256] = {};        // 8-bit screens, from the system palette
    uint32_t generation_ = ~0u;
};

}  // namespace w32::display
