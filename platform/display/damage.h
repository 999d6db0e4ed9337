// The changed area of the screen as one box, packed into one atomic word so
// that the drawing thread adds to it without a lock and the scan-out thread
// takes it whole. Adding an area the box already covers is a load and a
// compare; growing it is one compare-and-swap.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>

namespace w32::display {

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;  // right, bottom exclusive
    bool empty() const { return left >= right || top >= bottom; }
};

class DamageBox {
public:
    // Coordinates already clipped to the screen (0..65536), non-empty.
    __attribute__((always_inline)) void add(int left, int top, int right, int bottom)
    {
        uint64_t now = word_.load(std::memory_order_relaxed);
        if (holds(now, left, top, right, bottom)) return;
        grow(now, left, top, right, bottom);
    }

    // add() for one pixel.
    __attribute__((always_inline)) void add_point(int x, int y)
    {
        const uint64_t now = word_.load(std::memory_order_relaxed);
        if (holds(now, x, y, x + 1, y + 1)) return;
        grow(now, x, y, x + 1, y + 1);
    }

    // Whether the box already covers the area: what add() would skip,
    // for callers that keep the rest of add() off their common path.
    __attribute__((always_inline)) bool covers(int left, int top, int right, int bottom) const
    {
        return holds(word_.load(std::memory_order_relaxed), left, top, right, bottom);
    }

    // The box since the last take (empty when nothing changed).
    Box take()
    {
        // The epoch is odd while the box is being emptied, so that nobody
        // keeps an answer of covers() read across the exchange.
        epoch_.fetch_add(1, std::memory_order_acq_rel);
        const uint64_t w = word_.exchange(kEmpty, std::memory_order_acquire);
        epoch_.fetch_add(1, std::memory_order_release);
        return unpack(w);
    }

    // The box as it stands, not taken (empty when nothing changed).
    Box peek() const { return unpack(word_.load(std::memory_order_relaxed)); }

    // Grows by two whenever an answer of covers() may no longer hold (the
    // box was taken, or its owner says so); odd while that is under way.
    // A caller that read an even epoch before asking covers() or peek() may
    // keep the answer for as long as epoch() still returns that value (the
    // box only grows in between): a drawing call can then test its pixels
    // against a rectangle of its own instead of the shared word.
    __attribute__((always_inline)) uint32_t epoch() const { return epoch_.load(std::memory_order_acquire); }
    void forget_covers() { epoch_.fetch_add(2, std::memory_order_release); }

private:
    // The common case, an area the box already covers: four compares.
    static bool holds(uint64_t w, int left, int top, int right, int bottom)
    {
        return uint64_t(left) >= (w >> 48) && uint64_t(top) >= (w >> 32 & 0xFFFF) &&
               uint64_t(right - 1) <= (w >> 16 & 0xFFFF) && uint64_t(bottom - 1) <= (w & 0xFFFF);
    }

    __attribute__((noinline)) void grow(uint64_t now, int left, int top, int right, int bottom)
    {
        const uint64_t area = pack(left, top, right, bottom);
        for (;;) {
            const uint64_t grown = unite(now, area);
            if (grown == now) return;
            if (word_.compare_exchange_weak(now, grown, std::memory_order_release, std::memory_order_relaxed))
                return;
        }
    }

    // left, top, right - 1, bottom - 1 in 16 bits each. The empty box has
    // left/top at their largest and right/bottom at their smallest, so the
    // union by min/max needs no case for it.
    static constexpr uint64_t kEmpty = 0xFFFFFFFF00000000ull;

    static Box unpack(uint64_t w)
    {
        if (w == kEmpty) return {};
        return Box{int(w >> 48), int(w >> 32 & 0xFFFF), int(w >> 16 & 0xFFFF) + 1, int(w & 0xFFFF) + 1};
    }
    static uint64_t pack(int l, int t, int r, int b)
    {
        return uint64_t(l) << 48 | uint64_t(t) << 32 | uint64_t(r - 1) << 16 | uint64_t(b - 1);
    }
    static uint64_t unite(uint64_t a, uint64_t b)
    {
        auto lo = [](uint64_t x, uint64_t y, int s) { return std::min(x >> s & 0xFFFF, y >> s & 0xFFFF) << s; };
        auto hi = [](uint64_t x, uint64_t y, int s) { return std::max(x >> s & 0xFFFF, y >> s & 0xFFFF) << s; };
        return lo(a, b, 48) | lo(a, b, 32) | hi(a, b, 16) | hi(a, b, 0);
    }

    std::atomic<uint64_t> word_{kEmpty};
    std::atomic<uint32_t> epoch_{2};
};

}  // namespace w32::display
