// Ellipse geometry shared by the shapes and the wide pens: the rows of an
// ellipse inscribed in a box, and the round pen (itself such an ellipse).
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace w32::gdi {

// The rows of an ellipse through the pixel centres of the box [0, w) x [0, h)
// (w, h >= 3). Each row is one run [offset, w - offset). Along each row, and
// along each column, the pixel nearer the curve by the ellipse's own
// equation b^2 x^2 + a^2 y^2 - a^2 b^2 is taken; a row holds its own pixel
// and every column's that reaches it. All in doubled integer coordinates.
class EllipseRows {
public:
    // Empty (no size matches it); constant, so that a cache of them needs
    // no guard of its own.
    constexpr EllipseRows() : table_{} {}
    EllipseRows(int w, int h) { build(w, h); }

    bool is(int w, int h) const { return w == w_ && h == h_; }

    void build(int w, int h)
    {
        w_ = w, h_ = h, a_ = w - 1, b_ = h - 1, aa_ = int64_t(a_) * a_, bb_ = int64_t(b_) * b_;
        half_ = (h + 1) / 2;
        if (half_ > kTableRows) {
            half_ = 0;  // too tall for the table: rows are worked out one by one
            return;
        }
        // Along the rows of the top half (row j at doubled height b - 2j).
        for (int j = 0; j < half_; ++j) {
            const int64_t yd = b_ - 2 * int64_t(j);
            table_[j] = int32_t(std::max<int64_t>(a_ & 1, nearest(a_, bb_, aa_ * (bb_ - yd * yd))));
        }
        // Along the columns, outermost first: each column reaches down to its
        // nearest pixel, and a row takes the outermost column reaching it.
        int next = half_;
        for (int64_t x = a_; x >= (a_ & 1) && next > 0; x -= 2) {
            const int64_t reach = nearest(b_, aa_, bb_ * (aa_ - x * x));
            int64_t first = (b_ - reach + 1) / 2;  // rows j >= first have b - 2j <= reach
            if (first < 0) first = 0;
            for (int j = int(first); j < next; ++j) table_[j] = int32_t(std::max<int64_t>(table_[j], x));
            if (first < next) next = int(first);
        }
        for (int j = 0; j < half_; ++j) table_[j] = int32_t((a_ - table_[j]) / 2);
    }

    // Left offset of row y, -1 outside the box.
    int offset(int y) const
    {
        if (y < 0 || y >= h_) return -1;
        if (half_) return table_[std::min(y, h_ - 1 - y)];
        return direct_offset(y);
    }

    // End (exclusive) of the left run of the one-pixel outline in row y: the
    // pixels that keep the curve 8-connected to the narrower neighbour row.
    int outline_end(int y) const
    {
        const int o = offset(y), above = offset(y - 1), below = offset(y + 1);
        if (above < 0 || below < 0) return w_;  // top and bottom rows are all outline
        return std::max({o + 1, above, below});
    }

private:
    static constexpr int kTableRows = 2048;

    int direct_offset(int y) const
    {
        const int64_t yd = std::abs(2 * int64_t(y) - b_);
        int64_t e = std::max<int64_t>(a_ & 1, nearest(a_, bb_, aa_ * (bb_ - yd * yd)));
        // The outermost column whose nearest pixel reaches this row.
        int64_t lo = e, hi = a_ + 2;  // lo is covered; hi is not (past the box)
        while (hi - lo > 2) {
            int64_t mid = lo + ((hi - lo) / 4) * 2;
            if (mid == lo) mid += 2;
            if (nearest(b_, aa_, bb_ * (aa_ - mid * mid)) >= yd) lo = mid;
            else hi = mid;
        }
        return int((a_ - lo) / 2);
    }

    // Of the two grid values (parity of limit, 0..limit) around the curve
    // point v with v^2 k = room, the one with the smaller |k x^2 - room|.
    static int64_t nearest(int64_t limit, int64_t k, __int128 room)
    {
        const int64_t first = limit & 1;
        if (room <= 0) return first;
        int64_t lo = int64_t(std::sqrt(double(room) / double(k)));
        if ((lo & 1) != first) --lo;
        while (lo + 2 <= limit && __int128(lo + 2) * (lo + 2) * k <= room) lo += 2;
        while (lo > first && __int128(lo) * lo * k > room) lo -= 2;
        if (lo < first) lo = first;
        const int64_t hi = lo + 2;
        if (hi > limit) return lo;
        // k hi^2 - room < room - k lo^2
        return (__int128(hi) * hi + __int128(lo) * lo) * k < 2 * room ? hi : lo;
    }

    int w_ = 0, h_ = 0, a_ = 0, b_ = 0;
    int64_t aa_ = 0, bb_ = 0;
    int half_ = 0;
    int32_t table_[kTableRows];
};

// Where a round pen of width w centred on pixel (0, 0) reaches in row dy:
// [lo, hi], or lo > hi. The pen is the filled ellipse of a w x w box that
// starts w/2 before the centre (so even widths reach one pixel less after it).
struct Reach {
    int lo, hi;
};
class PenShape {
public:
    explicit PenShape(int width) : width_(width), half_(width / 2), rows_(std::max(width, 3), std::max(width, 3)) {}
    Reach reach(int dy) const
    {
        const int j = dy + half_;
        if (j < 0 || j >= width_) return Reach{1, 0};
        const int o = width_ < 3 ? 0 : rows_.offset(j);
        return Reach{o - half_, width_ - 1 - o - half_};
    }
    int half() const { return half_; }

private:
    int width_, half_;
    EllipseRows rows_;
};

// The rows of the ellipse in a w x h box, from a small cache (the runner
// draws the same ellipse many times over).
const EllipseRows& ellipse_rows(int w, int h);

}  // namespace w32::gdi
