// GDI primitives per pixel format, each next to memset or memcpy of the same
// bytes, and each primitive at three sizes per format. The drawing target is a screen-sized surface of the format (a window
// DC on the display when the display has that format, else a bitmap), and
// the sizes are those of the runner's tests at 1024 x 768.
//   W32_PRESENTER=headless W32_DISPLAY=1024x768x32 build/<dir>/bench/gdi_bench
#include "display/display.h"
#include "gdi32/dc_access.h"
#include "surface/surface.h"
#include <benchmark/benchmark.h>
#include <windows.h>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Measures drawing calls in two families. The hand-written benchmarks at the top draw at fixed
// places, and the raw-memory ones among them write a private vector at the matching rows and
// columns, so their byte or item rates can be set side by side. The second family goes through
// shapes(), which repeats one small draw callback at 16 places. Drawing benchmarks build a Target
// for the wanted depth before their timed loop and let its destructor undo the selections
// afterwards. Registration happens during static initialisation, through the BENCHMARK macros and
// through register_primitives().
constexpr int kScreenW = 1024, kScreenH = 768;

// A drawing target in one format, with a palette of 256 colours selected.
struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
    HPALETTE palette = nullptr;
    HPALETTE old_palette = nullptr;
    bool screen = false;

    explicit Target(int bits)
    {
        // The depth alone decides between display and bitmap; either way the drawing area is 1024
        // x 768, which the fixed coordinates further down rely on.
        if (w32::display::mode().bits == bits && w32::display::screen().pixels) {
            dc = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, kScreenW, kScreenH});
            screen = true;
        } else {
            dc = CreateCompatibleDC(nullptr);
            bitmap = w32::gdi::create_bitmap_with_bits(kScreenW, kScreenH, bits);
            old_bitmap = SelectObject(dc, bitmap);
        }
        // LOGPALETTE already contains one entry, so 255 more make room for 256.
        std::vector<unsigned char> record(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
        auto* lp = reinterpret_cast<LOGPALETTE*>(record.data());
        lp->palVersion = 0x300;
        lp->palNumEntries = 256;
        // Splits the index into 3 bits of red, 3 of green and 2 of blue, scaled to nearly the full
        // byte range. Index 100 gives red 36 * 3 = 108, green 36 * (25 % 8) = 36 and blue 0.
        for (int n = 0; n < 256; ++n)
            lp->palPalEntry[n] = PALETTEENTRY{BYTE(36 * (n / 32)), BYTE(36 * ((n / 4) % 8)), BYTE(85 * (n % 4)), PC_RESERVED};
        palette = CreatePalette(lp);
        old_palette = SelectPalette(dc, palette, FALSE);
        // The palette is selected and realised before any drawing, because the benchmarks name
        // most of their colours by PALETTEINDEX.
        RealizePalette(dc);
    }
    ~Target()
    {
        // Undoes the constructor's selections first: a GDI object should not be deleted while a DC
        // still holds it, so the palette and bitmap are swapped out before they go, and the DC
        // goes last.
        SelectPalette(dc, old_palette, FALSE);
        DeleteObject(palette);
        // Null when drawing on the display, where no bitmap was selected.
        if (bitmap) {
            SelectObject(dc, old_bitmap);
            DeleteObject(bitmap);
        }
        DeleteDC(dc);
    }
};

int bytes_of(int bits) { return bits / 8; }

void Fill(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    int colour = 1;
    for (auto _ : state) {
        // Creating, selecting and deleting the brush is inside the timed loop, so the figure is
        // for a fill with a fresh colour, not for the fill alone. PenBrushCycle gives an idea of
        // the object handling's share.
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(colour));
        HGDIOBJ old = SelectObject(t.dc, brush);
        Rectangle(t.dc, 731, 494, 959, 658);  // 229 x 165 with its outline
        SelectObject(t.dc, old);
        DeleteObject(brush);
        // Runs through 1 to 220 and back to 1: 219 gives 220, then 220 % 220 + 1 gives 1.
        colour = colour % 220 + 1;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 229 * 165 * bytes_of(bits));
}

void FillMemset(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const size_t row = size_t(229) * size_t(bytes_of(bits)), stride = size_t(kScreenW) * size_t(bytes_of(bits));
    std::vector<uint8_t> surface(stride * kScreenH);
    int v = 0;
    for (auto _ : state) {
        // One memset per row, since the rows lie a full surface stride apart; a single large
        // memset would touch different memory from the rectangle.
        for (int y = 0; y < 165; ++y) std::memset(surface.data() + (494 + y) * stride + 731 * size_t(bytes_of(bits)), v, row);
        v ^= 0x55;
        // Makes the compiler treat the buffer as read, so that it cannot drop the stores of a
        // pass.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 229 * 165 * bytes_of(bits));
}

void BlitFromMemory(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    HDC memory = CreateCompatibleDC(t.dc);
    // Made compatible with the target's DC, not with the new memory DC: that one still holds its
    // default monochrome bitmap and would yield a monochrome picture. This way source and target
    // share a format.
    HBITMAP picture = CreateCompatibleBitmap(t.dc, 228, 164);
    HGDIOBJ old = SelectObject(memory, picture);
    for (auto _ : state) BitBlt(t.dc, 66, 110, 228, 164, memory, 0, 0, SRCCOPY);
    state.SetBytesProcessed(int64_t(state.iterations()) * 228 * 164 * bytes_of(bits));
    SelectObject(memory, old);
    DeleteObject(picture);
    DeleteDC(memory);
}

void BlitOnScreen(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    // Source and destination overlap in 227 of 228 columns, with the destination one pixel to the
    // right. Each row therefore has to be copied as if from its right end; a plain left-to-right
    // copy would smear the first pixel along the row.
    for (auto _ : state) BitBlt(t.dc, 399, 110, 228, 164, t.dc, 398, 110, SRCCOPY);
    state.SetBytesProcessed(int64_t(state.iterations()) * 228 * 164 * bytes_of(bits));
}

void BlitMemcpy(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const size_t row = size_t(228) * size_t(bytes_of(bits)), stride = size_t(kScreenW) * size_t(bytes_of(bits));
    // The picture's rows are packed without padding (684 bytes at 24 bits), while the destination
    // keeps the stride of a 1024-pixel row.
    std::vector<uint8_t> screen(stride * kScreenH), picture(row * 164);
    for (auto _ : state) {
        for (int y = 0; y < 164; ++y) std::memcpy(screen.data() + (110 + y) * stride + 66 * size_t(bytes_of(bits)), picture.data() + y * row, row);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * 228 * 164 * bytes_of(bits));
}

// The runner's pattern: a column at a time, colours cycling through a table
// (229 x 165 pixels a pass; q carries the colour on).
void cycling_pass(HDC dc, int& q)
{
    // Both bounds are inclusive: 959 - 731 + 1 = 229 columns and 274 - 110 + 1 = 165 rows.
    for (int x = 731; x <= 959; ++x)
        for (int y = 110; y <= 274; ++y) {
            SetPixel(dc, x, y, PALETTEINDEX(q + 1));
            // q stays within 0 to 219, so the indices drawn are 1 to 220. A pass of 37785 pixels
            // moves q on by 37785 % 220 = 165, so the next pass gives every pixel a different
            // index from the one it had.
            q = q == 219 ? 0 : q + 1;
        }
}

void SetPixelCycling(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    int q = 0;
    for (auto _ : state) cycling_pass(t.dc, q);
    state.SetItemsProcessed(int64_t(state.iterations()) * 229 * 165);
}

// The same on the screen while another thread takes the damage box at a
// frame's pace, as the X11 scan-out does: what drawing pays to regrow its
// fast rectangle after each take. The screen's own format only.
void SetPixelWhileScannedOut(benchmark::State& state)
{
    // Asking for the display's own depth makes Target draw on the screen whenever the screen has
    // pixels; the depth is therefore not a benchmark argument here.
    Target t(w32::display::mode().bits);
    std::atomic<bool> done{false};
    std::thread scanout([&] {
        // Relaxed order is enough, as the flag guards no other data; the join below does the
        // synchronising.
        while (!done.load(std::memory_order_relaxed)) {
            (void)w32::display::screen_damage.take();
            std::this_thread::sleep_for(std::chrono::microseconds(int(state.range(0))));
        }
    });
    int q = 0;
    for (auto _ : state) cycling_pass(t.dc, q);
    // The flag must be set before the join, or the thread would never end. The join must come
    // before the function returns, because the thread uses done and state by reference. It can
    // take up to one sleep interval, outside the timed loop.
    done.store(true);
    scanout.join();
    state.SetItemsProcessed(int64_t(state.iterations()) * 229 * 165);
}

void SetPixelOneColour(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    for (auto _ : state) {
        // Same pixels and order as cycling_pass, but with one fixed RGB value, so the gap to
        // SetPixelCycling shows what a new palette colour per pixel costs.
        for (int x = 731; x <= 959; ++x)
            for (int y = 110; y <= 274; ++y) SetPixel(t.dc, x, y, RGB(12, 34, 56));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 229 * 165);
}

void SetPixelMemory(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const size_t stride = size_t(kScreenW) * size_t(bytes_of(bits));
    std::vector<uint8_t> surface(stride * kScreenH);
    const size_t bytes = size_t(bytes_of(bits));
    uint32_t v = 0;
    for (auto _ : state) {
        // Keeps the column order of the SetPixel passes: successive stores are a whole stride
        // apart, which gives the same cache pattern as the calls they are compared with.
        for (int x = 731; x <= 959; ++x)
            for (int y = 110; y <= 274; ++y) std::memcpy(surface.data() + size_t(y) * stride + size_t(x) * bytes, &v, bytes);
        ++v;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 229 * 165);
}

// Lines of 200 pixels: horizontal, vertical, diagonal and shallow.
void Lines(benchmark::State& state)
{
    const int bits = int(state.range(0)), kind = int(state.range(1));
    Target t(bits);
    HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(10));
    HGDIOBJ old = SelectObject(t.dc, pen);
    // Indexed by the second argument. LineTo leaves out the end point, so each of the four draws
    // 200 pixels, the longer axis deciding the count.
    static const int ends[4][2] = {{200, 0}, {0, 200}, {200, 200}, {200, 67}};
    for (auto _ : state) {
        for (int i = 0; i < 16; ++i) {
            // LineTo moves the current position to its end point, so the start is set again for
            // each line.
            MoveToEx(t.dc, 100 + i, 100, nullptr);
            LineTo(t.dc, 100 + i + ends[kind][0], 100 + ends[kind][1]);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 16 * 200);
    SelectObject(t.dc, old);
    DeleteObject(pen);
}

// The runner's ellipse pass: a new brush per 22 x 22 ellipse.
// One ellipse of the grid test with its own brush, as the runner draws each:
// 13 x 13 at 640 x 480, 22 x 22 at 1024 x 768.
void Ellipses(benchmark::State& state)
{
    const int bits = int(state.range(0)), side = int(state.range(1));
    Target t(bits);
    int colour = 1;
    for (auto _ : state) {
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(colour));
        HGDIOBJ old = SelectObject(t.dc, brush);
        Ellipse(t.dc, 402, 484, 402 + side, 484 + side);
        SelectObject(t.dc, old);
        DeleteObject(brush);
        colour = colour % 220 + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // Counts the bounding square, not the ellipse's own pixels, to match the credit in
    // EllipseMemset.
    state.SetBytesProcessed(int64_t(state.iterations()) * side * side * bytes_of(bits));
}

void EllipseMemset(benchmark::State& state)
{
    const int bits = int(state.range(0));
    const size_t stride = size_t(kScreenW) * size_t(bytes_of(bits));
    std::vector<uint8_t> surface(stride * kScreenH);
    for (auto _ : state) {
        // Clears the full 22 x 22 square, so it pairs with Ellipses at side 22, not 13. It writes
        // the corners that an ellipse leaves alone.
        for (int y = 0; y < 22; ++y) std::memset(surface.data() + (484 + y) * stride + 402 * size_t(bytes_of(bits)), y, 22 * size_t(bytes_of(bits)));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetBytesProcessed(int64_t(state.iterations()) * 22 * 22 * bytes_of(bits));
}

// Draws nothing: the time is purely that of creating, selecting, restoring and deleting one pen
// and one brush, the overhead a shape with new colours carries.
void PenBrushCycle(benchmark::State& state)
{
    const int bits = int(state.range(0));
    Target t(bits);
    int colour = 1;
    for (auto _ : state) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(colour));
        HGDIOBJ old_pen = SelectObject(t.dc, pen);
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(colour));
        HGDIOBJ old_brush = SelectObject(t.dc, brush);
        SelectObject(t.dc, old_brush);
        DeleteObject(brush);
        SelectObject(t.dc, old_pen);
        DeleteObject(pen);
        colour = colour % 220 + 1;
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void AllBits(benchmark::internal::Benchmark* b)
{
    // The value arrives in the benchmark as range(0).
    for (int bits : {8, 16, 24, 32}) b->Arg(bits);
}

void AllBitsAndLines(benchmark::internal::Benchmark* b)
{
    for (int bits : {8, 16, 24, 32})
        for (int kind = 0; kind < 4; ++kind) b->Args({bits, kind});
}

// Each primitive at three sizes in each format, named
// Primitive/<size>/<bits>, so that a slowdown of one shows by name. Sizes
// are a box's side (or a line's length, a blit's square) in pixels; items
// are calls, bytes the pixels' bytes.
struct Size {
    const char* name;
    int side;
};
// A side must stay below 748, or the modulus for the rows in shapes() would reach zero.
constexpr Size kSizes[] = {{"small", 8}, {"medium", 40}, {"large", 300}};

// Brush and pen in a palette colour for the whole run.
struct Colours {
    HDC dc;
    HBRUSH brush;
    HPEN pen;
    HGDIOBJ old_brush, old_pen;
    // The DC must outlive this object, since the destructor selects the old brush and pen back
    // into it before deleting its own.
    explicit Colours(HDC d)
        : dc(d), brush(CreateSolidBrush(PALETTEINDEX(20))), pen(CreatePen(PS_SOLID, 0, PALETTEINDEX(30)))
    {
        old_brush = SelectObject(dc, brush);
        old_pen = SelectObject(dc, pen);
    }
    ~Colours()
    {
        SelectObject(dc, old_brush);
        SelectObject(dc, old_pen);
        DeleteObject(brush);
        DeleteObject(pen);
    }
};

// 16 shapes a batch, at places spread over the surface so the cache sees
// different rows, each wholly inside (or, clipped, across the left edge).
template <class Draw>
void shapes(benchmark::State& state, int bits, int side, Draw draw, bool area = true)
{
    Target t(bits);
    // Declared after the Target, so it is destroyed first, while the DC still exists.
    Colours c(t.dc);
    int shifts[16][2];
    // The modulus keeps a margin of at least 10 pixels on every side. For side 300 the columns
    // wrap at 704 and the rows at 448: shape 15 lands at x = 10 + 555 = 565 and y = 10 + 795 % 448
    // = 357, and ends at row 657 of 768.
    for (int i = 0; i < 16; ++i) shifts[i][0] = 10 + (i * 37) % (kScreenW - side - 20), shifts[i][1] = 10 + (i * 53) % (kScreenH - side - 20);
    for (auto _ : state)
        for (auto& at : shifts) draw(t.dc, at[0], at[1]);
    state.SetItemsProcessed(int64_t(state.iterations()) * 16);
    // With area false the shape is one pixel wide, so side pixels are credited instead of side *
    // side.
    state.SetBytesProcessed(int64_t(state.iterations()) * 16 * side * (area ? side : 1) * bytes_of(bits));
}

void register_primitives()
{
    using Draw = void (*)(benchmark::State&, int bits, int side);
    // The run functions are plain pointers, so the outer lambdas capture nothing and get depth and
    // side as arguments; the inner ones capture side by value.
    struct Primitive {
        const char* name;
        Draw run;
    };
    static const Primitive primitives[] = {
        {"Rectangle", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) { Rectangle(dc, x, y, x + side, y + side); });
         }},
        {"Ellipse", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) { Ellipse(dc, x, y, x + side, y + side); });
         }},
        {"EllipseClipped", [](benchmark::State& st, int bits, int side) {
             // Ignores the given x and centres the box on column 0: side 8 spans -4 to 4, so half
             // is clipped away. The byte credit still covers the whole square.
             shapes(st, bits, side, [side](HDC dc, int, int y) { Ellipse(dc, -side / 2, y, side - side / 2, y + side); });
         }},
        {"SetPixelColumn", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) {
                 // The index changes with every pixel and repeats after 16, so no two neighbouring
                 // calls share a colour.
                 for (int i = 0; i < side; ++i) SetPixel(dc, x, y + i, PALETTEINDEX(i & 15));
             }, false);
         }},
        {"LineHorizontal", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) {
                 MoveToEx(dc, x, y, nullptr);
                 LineTo(dc, x + side, y);
             }, false);
         }},
        {"LineVertical", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) {
                 MoveToEx(dc, x, y, nullptr);
                 LineTo(dc, x, y + side);
             }, false);
         }},
        {"LineSlanted", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) {
                 MoveToEx(dc, x, y, nullptr);
                 // Mostly horizontal: side 40 descends 26 rows over 40 columns, which still makes
                 // side pixels.
                 LineTo(dc, x + side, y + side * 2 / 3);
             }, false);
         }},
        {"LineSteep", [](benchmark::State& st, int bits, int side) {
             shapes(st, bits, side, [side](HDC dc, int x, int y) {
                 MoveToEx(dc, x, y, nullptr);
                 // Mostly vertical: side 40 moves 13 columns over 40 rows, so the rows give the
                 // pixel count.
                 LineTo(dc, x + side / 3, y + side);
             }, false);
         }},
        {"BitBltFromMemory", [](benchmark::State& st, int bits, int side) {
             // The source is built once, outside the timed loop, in the same depth as the target.
             // It is released after shapes() returns, when no draw can use it any more.
             HDC memory = CreateCompatibleDC(nullptr);
             HBITMAP picture = w32::gdi::create_bitmap_with_bits(side, side, bits);
             HGDIOBJ old = SelectObject(memory, picture);
             shapes(st, bits, side, [memory, side](HDC dc, int x, int y) { BitBlt(dc, x, y, side, side, memory, 0, 0, SRCCOPY); });
             SelectObject(memory, old);
             DeleteObject(picture);
             DeleteDC(memory);
         }},
    };
    for (const Primitive& p : primitives)
        for (const Size& size : kSizes)
            for (int bits : {8, 16, 24, 32}) {
                const std::string name = std::string(p.name) + "/" + size.name + "/" + std::to_string(bits);
                // Nine primitives at three sizes and four depths make 108 benchmarks; depth and
                // side are passed on to the run function after the state.
                benchmark::RegisterBenchmark(name.c_str(), p.run, bits, size.side);
            }
}

// Exists for its initialiser, which registers the primitives before main starts; the comma
// expression supplies the value.
const int registered = (register_primitives(), 0);

}  // namespace

BENCHMARK(Fill)->Apply(AllBits);
BENCHMARK(FillMemset)->Apply(AllBits);
BENCHMARK(BlitFromMemory)->Apply(AllBits);
BENCHMARK(BlitOnScreen)->Apply(AllBits);
BENCHMARK(BlitMemcpy)->Apply(AllBits);
BENCHMARK(SetPixelCycling)->Apply(AllBits);
BENCHMARK(SetPixelOneColour)->Apply(AllBits);
// 16667 is about 60 takes a second and 1000 at most a thousand, as the sleep comes on top of the
// take itself.
BENCHMARK(SetPixelWhileScannedOut)->Arg(16667)->Arg(1000);  // microseconds between takes
BENCHMARK(SetPixelMemory)->Apply(AllBits);
BENCHMARK(Lines)->Apply(AllBitsAndLines);
BENCHMARK(Ellipses)->ArgsProduct({{8, 16, 24, 32}, {13, 22}});
BENCHMARK(EllipseMemset)->Apply(AllBits);
BENCHMARK(PenBrushCycle)->Apply(AllBits);
