// A DC's clip as a list of rectangles: an area with holes cut out of it
// (the windows in front of a window), stored as bands from the top, each
// band's rectangles from the left, with equal neighbouring bands merged.
#include "gdi32/dc.h"
#include <algorithm>
#include <vector>

namespace w32::gdi {
namespace {

struct Span {
    LONG left, right;
};

// Scratch space reused between calls: geometry changes allocate only while
// the largest list seen so far grows.
struct Scratch {
    std::vector<RECT> holes;
    std::vector<LONG> edges;
    std::vector<Span> covered, band, previous;
    std::vector<RECT> out;
};

Scratch& scratch()
{
    static Scratch s;
    return s;
}

// The parts of [left, right) that no hole covering the band covers.
void band_gaps(const std::vector<RECT>& holes, LONG top, LONG bottom, LONG left, LONG right,
               std::vector<Span>& covered, std::vector<Span>& gaps)
{
    covered.clear();
    gaps.clear();
    for (const RECT& h : holes)
        if (h.top <= top && h.bottom >= bottom) covered.push_back(Span{h.left, h.right});
    std::sort(covered.begin(), covered.end(), [](const Span& a, const Span& b) { return a.left < b.left; });
    LONG x = left;
    for (const Span& c : covered) {
        if (c.left > x) gaps.push_back(Span{x, c.left});
        x = std::max(x, c.right);
    }
    if (x < right) gaps.push_back(Span{x, right});
}

bool same_spans(const std::vector<Span>& a, const std::vector<Span>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].left != b[i].left || a[i].right != b[i].right) return false;
    return true;
}

}  // namespace

void set_clip_list(Dc& dc, const RECT& area, const RECT* holes, int hole_count)
{
    if (area.left >= area.right || area.top >= area.bottom) {
        set_single_clip(dc, RECT{area.left, area.top, area.left, area.top});
        return;
    }
    Scratch& s = scratch();
    s.holes.clear();
    for (int i = 0; i < hole_count; ++i) {
        RECT h{std::max(holes[i].left, area.left), std::max(holes[i].top, area.top),
               std::min(holes[i].right, area.right), std::min(holes[i].bottom, area.bottom)};
        if (h.left < h.right && h.top < h.bottom) s.holes.push_back(h);
    }
    if (s.holes.empty()) {
        set_single_clip(dc, area);
        return;
    }

    s.edges.clear();
    s.edges.push_back(area.top);
    s.edges.push_back(area.bottom);
    for (const RECT& h : s.holes) {
        s.edges.push_back(h.top);
        s.edges.push_back(h.bottom);
    }
    std::sort(s.edges.begin(), s.edges.end());
    s.edges.erase(std::unique(s.edges.begin(), s.edges.end()), s.edges.end());

    s.out.clear();
    s.previous.clear();
    size_t previous_first = 0;  // where the previous band's rectangles start in out
    LONG previous_bottom = area.top - 1;
    for (size_t i = 0; i + 1 < s.edges.size(); ++i) {
        const LONG top = s.edges[i], bottom = s.edges[i + 1];
        band_gaps(s.holes, top, bottom, area.left, area.right, s.covered, s.band);
        if (s.band.empty()) continue;
        if (previous_bottom == top && same_spans(s.band, s.previous)) {
            for (size_t k = previous_first; k < s.out.size(); ++k) s.out[k].bottom = bottom;
        } else {
            previous_first = s.out.size();
            for (const Span& g : s.band) s.out.push_back(RECT{g.left, top, g.right, bottom});
            std::swap(s.previous, s.band);
        }
        previous_bottom = bottom;
    }

    if (s.out.size() <= 1) {
        set_single_clip(dc, s.out.empty() ? RECT{area.left, area.top, area.left, area.top} : s.out[0]);
        return;
    }
    const int count = int(s.out.size());
    RECT* to = dc.clip_inline;
    if (count > Dc::kInlineClip) {
        if (dc.clip_spill_capacity < count) {
            delete[] dc.clip_spill;
            dc.clip_spill = new RECT[size_t(count)];
            dc.clip_spill_capacity = count;
        }
        to = dc.clip_spill;
    }
    std::copy(s.out.begin(), s.out.end(), to);
    dc.clip_count = count;
    dc.clip = RECT{0, 0, 0, 0};  // every point goes to the list
    dc.fast = RECT{0, 0, 0, 0};
}

}  // namespace w32::gdi
