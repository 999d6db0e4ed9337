// The drawing paths taken in the common cases against the general ones, in
// every format: the same pixels whichever way a shape, a line, a pixel or a
// span is drawn.
#include "canvas.h"
#include "surface/pixel_ops.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>

using gdi_test::Canvas;
using gdi_test::Selected;

class FastPathTest : public testing::TestWithParam<int> {};
INSTANTIATE_TEST_SUITE_P(AllFormats, FastPathTest, testing::ValuesIn(gdi_test::kAllBits));

namespace {

std::vector<uint8_t> bytes_of(HBITMAP bitmap)
{
    const w32::Surface& s = *w32::gdi::bitmap_surface(bitmap);
    std::vector<uint8_t> out;
    for (int y = 0; y < s.height; ++y) {
        const uint8_t* row = s.pixels + s.stride * y;
        out.insert(out.end(), row, row + ptrdiff_t(s.width) * (s.bits / 8));
    }
    return out;
}

// The pixel at (x, y) as stored.
uint32_t stored(const Canvas& c, int x, int y)
{
    const w32::Surface& s = *w32::gdi::bitmap_surface(c.bitmap());
    const uint8_t* p = s.pixels + s.stride * y + ptrdiff_t(x) * (s.bits / 8);
    uint32_t v = 0;
    for (int i = 0; i < s.bits / 8; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}

}  // namespace

// An ellipse wholly inside the clip is drawn row by row without a clip test;
// one that crosses the clip's edges clips every span. The part of a shape
// that shows must be the same either way: the same ellipse drawn inside a
// large canvas and across the corner of a small one.
TEST_P(FastPathTest, EllipseInsideTheClipMatchesTheClippedOne)
{
    struct Case {
        int w, h;
        bool pen, brush;
    };
    const Case cases[] = {
        {3, 3, true, true},   {4, 7, true, true},   {9, 5, true, true},    {13, 13, true, true},
        {22, 22, true, true}, {33, 23, true, true}, {64, 40, true, true},  {101, 77, true, true},
        {22, 22, false, true}, {31, 17, false, true}, {22, 22, true, false}, {40, 61, true, false},
    };
    const int bits = GetParam();
    for (const Case& k : cases) {
        // Inside: the box at (6, 5) of a canvas with room all round.
        Canvas whole(k.w + 12, k.h + 10, bits);
        whole.clear(RGB(0, 0, 128));
        // Across: the box starts 3 left of and 2 above the small canvas.
        Canvas cut(k.w - 3 + 4, k.h - 2 + 4, bits);
        cut.clear(RGB(0, 0, 128));
        for (Canvas* c : {&whole, &cut}) {
            Selected brush(c->dc(), k.brush ? CreateSolidBrush(PALETTEINDEX(9)) : GetStockObject(NULL_BRUSH));
            Selected pen(c->dc(), k.pen ? CreatePen(PS_SOLID, 0, RGB(255, 255, 0)) : GetStockObject(NULL_PEN));
            const int x = c == &whole ? 6 : -3, y = c == &whole ? 5 : -2;
            Ellipse(c->dc(), x, y, x + k.w, y + k.h);
        }
        for (int y = 0; y < cut.height(); ++y)
            for (int x = 0; x < cut.width(); ++x)
                ASSERT_EQ(stored(cut, x, y), stored(whole, x + 9, y + 7))
                    << bits << " bits, " << k.w << " x " << k.h << (k.pen ? "" : " no pen") << (k.brush ? "" : " no brush")
                    << " at " << x << "," << y;
        // Beside the box the inside path draws nothing.
        for (int y = 0; y < whole.height(); ++y)
            for (int x = 0; x < whole.width(); ++x)
                if (x < 6 || x >= 6 + k.w || y < 5 || y >= 5 + k.h) {
                    ASSERT_EQ(stored(whole, x, y), stored(whole, 0, 0)) << bits << " bits at " << x << "," << y;
                }
    }
}

// Horizontal and vertical lines in a palette colour take the short path;
// in the same colour given as RGB they take the general one. Both ways,
// every direction and every cut by the canvas's edges give the same pixels.
TEST_P(FastPathTest, StraightLinesMatchTheGeneralPath)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {2, 3, 30, 3},  {30, 3, 2, 3},   {5, 1, 5, 20},   {5, 20, 5, 1},   {-5, 4, 10, 4}, {10, 4, -5, 4},
        {40, 6, 20, 6}, {3, -4, 3, 7},   {3, 7, 3, -4},   {7, 10, 7, 40},  {0, 0, 1, 0},   {0, 0, 0, 1},
        {8, 8, 8, 8},   {-3, 9, -1, 9},  {12, -9, 12, -1}, {35, 2, 31, 2},  {4, 24, 4, 22}, {1, 23, 33, 23},
    };
    const int bits = GetParam();
    for (const Case& k : cases) {
        Canvas fast(34, 24, bits), general(34, 24, bits);
        fast.clear(RGB(0, 0, 0));
        general.clear(RGB(0, 0, 0));
        const std::vector<uint8_t> blank = bytes_of(fast.bitmap());
        Selected palette_pen(fast.dc(), CreatePen(PS_SOLID, 0, PALETTEINDEX(12)));
        const COLORREF shown = SetPixel(fast.dc(), 0, 0, PALETTEINDEX(12));
        SetPixel(fast.dc(), 0, 0, RGB(0, 0, 0));
        Selected rgb_pen(general.dc(), CreatePen(PS_SOLID, 0, shown));
        for (Canvas* c : {&fast, &general}) {
            MoveToEx(c->dc(), k.x0, k.y0, nullptr);
            LineTo(c->dc(), k.x1, k.y1);
            POINT at{};
            MoveToEx(c->dc(), 0, 0, &at);
            EXPECT_EQ(at.x, k.x1);
            EXPECT_EQ(at.y, k.y1);
        }
        EXPECT_EQ(bytes_of(fast.bitmap()), bytes_of(general.bitmap()))
            << bits << " bits: (" << k.x0 << "," << k.y0 << ") to (" << k.x1 << "," << k.y1 << ")";
        const bool shows = !(k.x0 == k.x1 && k.y0 == k.y1) && k.x0 >= 0 && k.y0 >= 0 && k.x0 < 34 && k.y0 < 24;
        if (shows) {
            EXPECT_NE(bytes_of(fast.bitmap()), blank) << "the line drew nothing";
        }
    }
}

// SetPixel's short path (a palette index inside the clip) and its general
// one (an RGB colour, or a point outside) store and report the same.
TEST_P(FastPathTest, SetPixelMatchesTheGeneralPath)
{
    const int bits = GetParam();
    Canvas a(20, 3, bits), b(20, 3, bits);
    for (int i = 0; i < 20; ++i) {
        const COLORREF shown = SetPixel(a.dc(), i, 1, PALETTEINDEX(i));
        EXPECT_EQ(SetPixel(b.dc(), i, 1, shown), shown) << bits << " bits, index " << i;
        EXPECT_EQ(GetPixel(a.dc(), i, 1), shown) << bits << " bits, index " << i;
    }
    EXPECT_EQ(bytes_of(a.bitmap()), bytes_of(b.bitmap())) << bits << " bits";
    // Past the palette's end an index reads as entry 0.
    EXPECT_EQ(SetPixel(a.dc(), 0, 0, PALETTEINDEX(300)), SetPixel(a.dc(), 1, 0, PALETTEINDEX(0)));
    EXPECT_EQ(SetPixel(a.dc(), 2, 0, PALETTEINDEX(255)), SetPixel(a.dc(), 3, 0, PALETTEINDEX(0)));
    EXPECT_EQ(stored(a, 0, 0), stored(a, 1, 0));
    EXPECT_EQ(stored(a, 2, 0), stored(a, 1, 0));
    for (const POINT p : {POINT{-1, 0}, POINT{20, 1}, POINT{3, -1}, POINT{3, 3}})
        EXPECT_EQ(SetPixel(a.dc(), p.x, p.y, PALETTEINDEX(1)), CLR_INVALID) << p.x << "," << p.y;
}

// The span, rectangle and run routines of the table in use (the widest
// stores the processor has) against the portable ones: every length from 1
// to 200 pixels at every start within a 32-byte block, the bytes around
// left as they were; the runs also against the pixels they stand for.
TEST_P(FastPathTest, WideSpanStoresMatchThePortableOnes)
{
    const w32::PixelFormat format = w32::format_for_bits(GetParam());
    const w32::PixelOps& chosen = w32::pixel_ops(format);
    const w32::PixelOps& portable = w32::portable_pixel_ops(format);
    const int bytes = chosen.bytes;
    const uint32_t pixel = 0xA5C3E1 & (bytes == 4 ? 0xFFFFFF : bytes == 3 ? 0xFFFFFF : bytes == 2 ? 0xFFFF : 0xFF);
    const size_t size = 300 * 4;
    for (int count = 1; count <= 200; ++count)
        for (int x = 0; x < 32; ++x) {
            std::vector<uint8_t> want(size, 0x5A), got(size, 0x5A);
            portable.fill_span(want.data(), x, count, pixel);
            chosen.fill_span(got.data(), x, count, pixel);
            ASSERT_EQ(got, want) << GetParam() << " bits, " << count << " from " << x;
            for (size_t i = 0; i < size; ++i)
                if (i < size_t(x * bytes) || i >= size_t((x + count) * bytes)) {
                    ASSERT_EQ(got[i], 0x5A) << i;
                }
        }
    // Rectangles, outlined rectangles and runs of three rows.
    const ptrdiff_t stride = 300 * 4;
    const w32::OutlinedRun runs[3] = {{3, 5}, {0, 1}, {2, 6}};
    for (int count = 1; count <= 90; ++count) {
        std::vector<uint8_t> want(stride * 3, 0x11), got(stride * 3, 0x11);
        portable.fill_rows(want.data(), stride, 5, count, 3, pixel);
        chosen.fill_rows(got.data(), stride, 5, count, 3, pixel);
        ASSERT_EQ(got, want) << "rows of " << count;
        if (count >= 2) {
            portable.framed_rows(want.data(), stride, 7, count, 3, pixel, 0x33);
            chosen.framed_rows(got.data(), stride, 7, count, 3, pixel, 0x33);
            ASSERT_EQ(got, want) << "framed rows of " << count;
        }
        for (unsigned parts : {w32::kRunEdges, w32::kRunInside, w32::kRunEdges | w32::kRunInside}) {
            const int w = count + 10;
            std::fill(want.begin(), want.end(), 0x11);
            std::fill(got.begin(), got.end(), 0x11);
            // Pixel by pixel: the outline's runs at both ends, the inside between.
            for (int j = 0; j < 3; ++j)
                for (int i = runs[j].start; i < w - runs[j].start; ++i) {
                    const bool edge = i < runs[j].edge_end || i >= w - runs[j].edge_end;
                    if (!(parts & w32::kRunEdges)) portable.put(want.data() + stride * j, 9 + i, 0x22);
                    else if (edge) portable.put(want.data() + stride * j, 9 + i, pixel);
                    else if (parts & w32::kRunInside) portable.put(want.data() + stride * j, 9 + i, 0x22);
                }
            chosen.outlined_runs(got.data(), stride, 9, w, runs, 3, pixel, 0x22, parts);
            ASSERT_EQ(got, want) << "runs " << w << " wide, parts " << parts;
            portable.outlined_runs(got.data(), stride, 9, w, runs, 3, pixel, 0x22, parts);
            ASSERT_EQ(got, want) << "portable runs " << w << " wide, parts " << parts;
        }
    }
}

// Outlined runs of every shape of row up to 140 pixels wide (every start,
// every outline length up to a row all outline, each a row of its own), in
// each part, through the chosen and the portable table: the same bytes as
// pixel-by-pixel stores, and nothing outside the runs touched. Short rows
// are stored as overlapping windows with the outline blended in; long ones
// get their ends that way and the inside between.
TEST_P(FastPathTest, OutlinedRunsOfEveryRowShapeMatchThePixels)
{
    const w32::PixelFormat format = w32::format_for_bits(GetParam());
    const w32::PixelOps& chosen = w32::pixel_ops(format);
    const w32::PixelOps& portable = w32::portable_pixel_ops(format);
    const int bytes = chosen.bytes;
    const uint32_t edge = 0xE1A5C3 & (bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF);
    const uint32_t inside = 0x3C5A96 & (bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF);
    for (int w = 1; w <= 140; ++w) {
        std::vector<w32::OutlinedRun> runs;
        for (int start = 0; 2 * start < w; ++start)
            for (int end = start + 1; end <= (w + 1) / 2; ++end) runs.push_back({start, end});
        const int x = w % 5;  // the box at different offsets in the row
        const ptrdiff_t stride = ptrdiff_t(x + w + 3) * bytes;
        const int rows = int(runs.size());
        for (unsigned parts : {w32::kRunEdges, w32::kRunInside, w32::kRunEdges | w32::kRunInside}) {
            std::vector<uint8_t> want(size_t(stride) * rows, 0x11);
            for (int j = 0; j < rows; ++j)
                for (int i = runs[j].start; i < w - runs[j].start; ++i) {
                    const bool in_edge = i < runs[j].edge_end || i >= w - runs[j].edge_end;
                    uint8_t* row = want.data() + stride * j;
                    if (!(parts & w32::kRunEdges)) portable.put(row, x + i, inside);
                    else if (in_edge) portable.put(row, x + i, edge);
                    else if (parts & w32::kRunInside) portable.put(row, x + i, inside);
                }
            for (const w32::PixelOps* ops : {&chosen, &portable}) {
                std::vector<uint8_t> got(want.size(), 0x11);
                ops->outlined_runs(got.data(), stride, x, w, runs.data(), rows, edge, inside, parts);
                for (int j = 0; j < rows; ++j)
                    ASSERT_TRUE(std::equal(got.begin() + stride * j, got.begin() + stride * (j + 1),
                                           want.begin() + stride * j))
                        << GetParam() << " bits, " << (ops == &portable ? "portable, " : "") << "parts " << parts
                        << ", " << w << " wide from " << runs[j].start << ", outline to " << runs[j].edge_end;
            }
        }
    }
}

// A column, through the table and inline, stores four pixels a step and
// ends with a step that overlaps the one before: for every length, up and
// down the rows, exactly the column's pixels change and nothing around them.
TEST_P(FastPathTest, ColumnStoresExactlyItsPixels)
{
    const w32::PixelFormat format = w32::format_for_bits(GetParam());
    const w32::PixelOps& ops = w32::pixel_ops(format);
    const int bytes = ops.bytes;
    const uint32_t pixel = 0xC3E1A5 & (bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF);
    const ptrdiff_t stride = 8 * 4;
    const int rows = 50;
    for (int count = 1; count <= 40; ++count)
        for (const ptrdiff_t step : {stride, -stride})
            for (int way = 0; way < 2; ++way) {
                std::vector<uint8_t> want(size_t(stride) * rows, 0x5A), got = want;
                // The column starts at x = 3 of row 2 (down) or row 46 (up).
                const int first = step > 0 ? 2 : rows - 4;
                for (int k = 0; k < count; ++k) ops.put(want.data() + stride * (first + (step > 0 ? k : -k)), 3, pixel);
                uint8_t* p = got.data() + stride * first + 3 * bytes;
                if (way == 0) ops.fill_column(p, step, count, pixel);
                else w32::fill_column_inline(format, p, 0, step, count, pixel);
                ASSERT_EQ(got, want) << GetParam() << " bits, " << count << (step > 0 ? " down" : " up")
                                     << (way == 0 ? " (table)" : " (inline)");
            }
}

// The span stored inline (a horizontal line's) against the portable table's:
// every length from 1 to 200 pixels at every start within a 32-byte block,
// the bytes around left as they were. 24 bits has no inline span.
TEST_P(FastPathTest, InlineSpanStoresMatchThePortableOnes)
{
    const w32::PixelFormat format = w32::format_for_bits(GetParam());
    const w32::PixelOps& portable = w32::portable_pixel_ops(format);
    const int bytes = portable.bytes;
    const uint32_t pixel = 0xE1A5C3 & (bytes == 1 ? 0xFF : bytes == 2 ? 0xFFFF : 0xFFFFFF);
    const size_t size = 300 * 4;
    for (int count = 1; count <= 200; ++count)
        for (int x = 0; x < 32; ++x) {
            std::vector<uint8_t> want(size, 0x5A), got(size, 0x5A);
            portable.fill_span(want.data(), x, count, pixel);
            const bool drawn = w32::fill_span_inline(format, got.data(), x, count, pixel);
            if (format == w32::PixelFormat::Bgr24) {
                ASSERT_FALSE(drawn);
                ASSERT_EQ(got, std::vector<uint8_t>(size, 0x5A)) << "24 bits drew inline";
                continue;
            }
            ASSERT_TRUE(drawn);
            ASSERT_EQ(got, want) << GetParam() << " bits, " << count << " from " << x;
        }
}
