// Window DCs whose clip is a list of rectangles (a window partly behind
// others): every primitive draws exactly what it draws with the whole area
// as its clip, except on the covered pixels, which it never touches.
#include "canvas.h"
#include "display/display.h"
#include "surface/surface.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sets the presenter before asking for the screen; the final 1 replaces a value inherited from the
// environment. The tests call this first, before they create a DC.
w32::Surface& headless_screen()
{
    setenv("W32_PRESENTER", "headless", 1);
    return w32::display::screen();
}

// Larger than the window and the rectangles in front of it, so that drawing outside the window
// shows up in a snapshot.
constexpr int kSpan = 300;  // the screen area the tests use, from (0, 0)
const RECT kArea{40, 30, 200, 150};  // the window's client area on the screen
// The top left corner of kArea: client (0, 0) is screen (40, 30), and the client area is 160 by
// 120.
const POINT kOrigin{40, 30};

struct Holes {
    const char* what;
    // They may overlap one another and reach beyond kArea.
    std::vector<RECT> rects;  // the windows in front, screen coordinates
};

// Tests below pick entries 2, 3 and 4 by position, so new cases belong at the end.
const Holes kHoleCases[] = {
    {"uncovered", {}},
    {"one window over the right side", {{150, 60, 260, 120}}},
    {"two windows over two corners", {{20, 20, 90, 70}, {120, 100, 170, 200}}},
    {"a window inside: a ring", {{80, 60, 120, 90}}},
    {"overlapping windows in front", {{60, 40, 120, 100}, {100, 80, 180, 130}, {10, 140, 260, 160}}},
    {"covered completely", {{0, 0, 260, 200}}},
};

using Pixels = std::vector<uint32_t>;  // 0xRRGGBB per pixel of the test span

// Reads the surface itself and not through a DC, so no clip can hide a stray pixel. Red is in the
// high byte here but in the low byte of a COLORREF: RGB(255, 0, 0) reads back as 0xFF0000, so the
// two cannot be compared directly.
Pixels snapshot()
{
    w32::Surface& screen = headless_screen();
    Pixels out;
    std::vector<uint8_t> rgb(size_t(kSpan) * 3);
    for (int y = 0; y < kSpan; ++y) {
        w32::surface_to_rgb24(screen, 0, y, kSpan, rgb.data());
        for (int x = 0; x < kSpan; ++x)
            out.push_back(uint32_t(rgb[size_t(x) * 3]) << 16 | uint32_t(rgb[size_t(x) * 3 + 1]) << 8 | rgb[size_t(x) * 3 + 2]);
    }
    return out;
}

void clear_span(COLORREF colour)
{
    // A DC of its own with the whole span as its clip, so that pixels under the holes are cleared
    // too.
    HDC all = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, kSpan, kSpan});
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT r{0, 0, kSpan, kSpan};
    FillRect(all, &r, brush);
    DeleteObject(brush);
    DeleteDC(all);
}

// Right and bottom are exclusive, as GDI treats a RECT.
bool inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

bool covered(const Holes& holes, int x, int y)
{
    for (const RECT& h : holes.rects)
        if (inside(h, x, y)) return true;
    return false;
}

// A window DC at kOrigin showing kArea less the holes.
HDC window_dc(const Holes& holes)
{
    HDC dc = w32::gdi::create_screen_dc(kOrigin.x, kOrigin.y, kArea);
    // Replaces the full clip given at creation by the area less the holes; with no holes the count
    // is 0. The caller deletes the DC.
    w32::gdi::set_screen_dc_geometry(dc, kOrigin.x, kOrigin.y, kArea, holes.rects.data(), int(holes.rects.size()));
    return dc;
}

struct Primitive {
    const char* what;
    // Must draw the same on each call, because its output for the open window is the reference for
    // the covered ones.
    std::function<void(HDC)> draw;  // client coordinates
};

// Both colours differ from the black the span is cleared to, so what is drawn can be told from
// what is not.
void with_pen_and_brush(HDC dc, int width, const std::function<void()>& draw)
{
    HPEN pen = CreatePen(PS_SOLID, width, RGB(255, 255, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
    draw();
    // The old objects go back first, because a pen or brush must not be deleted while a DC has it
    // selected.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
}

const Primitive kPrimitives[] = {
    {"FillRect", [](HDC dc) {
         HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
         // Sticks out of the 160 by 120 client area by 10 on each side, so the window's own edge
         // has to clip as well.
         const RECT r{-10, -10, 170, 130};
         FillRect(dc, &r, red);
         DeleteObject(red);
     }},
    {"Rectangle", [](HDC dc) { with_pen_and_brush(dc, 1, [&] { Rectangle(dc, 5, 5, 150, 110); }); }},
    {"Rectangle, wide pen", [](HDC dc) { with_pen_and_brush(dc, 7, [&] { Rectangle(dc, 10, 8, 140, 100); }); }},
    {"Ellipse", [](HDC dc) { with_pen_and_brush(dc, 1, [&] { Ellipse(dc, 2, 3, 158, 118); }); }},
    {"Ellipse, wide pen", [](HDC dc) { with_pen_and_brush(dc, 5, [&] { Ellipse(dc, 10, 6, 150, 112); }); }},
    {"LineTo", [](HDC dc) {
         with_pen_and_brush(dc, 1, [&] {
             // Two fans of lines, one from the top edge to the bottom and one from left to right,
             // cross the holes at many slopes.
             for (int i = 0; i < 12; ++i) {
                 MoveToEx(dc, i * 13, 0, nullptr);
                 LineTo(dc, 159 - i * 11, 119);
                 MoveToEx(dc, 0, i * 10, nullptr);
                 LineTo(dc, 159, 119 - i * 9);
             }
         });
     }},
    {"LineTo, wide pen", [](HDC dc) {
         with_pen_and_brush(dc, 6, [&] {
             MoveToEx(dc, 3, 4, nullptr);
             LineTo(dc, 155, 110);
             // Goes on from (155, 110), where the line before it ended.
             LineTo(dc, 20, 100);
         });
     }},
    {"SetPixel", [](HDC dc) {
         for (int y = 0; y < 120; y += 3)
             for (int x = 0; x < 160; x += 2) SetPixel(dc, x, y, RGB(0, 255, 0));
     }},
    {"BitBlt from memory", [](HDC dc) {
         // The colour varies with x and y, so a piece copied from the wrong offset shows up.
         gdi_test::Canvas picture(150, 110, 32);
         for (int y = 0; y < 110; ++y)
             for (int x = 0; x < 150; ++x) SetPixel(picture.dc(), x, y, RGB(x * 7 & 255, y * 5 & 255, (x ^ y) & 255));
         BitBlt(dc, 4, 6, 150, 110, picture.dc(), 0, 0, SRCCOPY);
     }},
    {"BitBlt WHITENESS", [](HDC dc) { BitBlt(dc, 10, 10, 130, 90, nullptr, 0, 0, WHITENESS); }},
    {"ExtTextOut, opaque and clipped", [](HDC dc) {
         SetTextColor(dc, RGB(255, 255, 255));
         SetBkColor(dc, RGB(128, 0, 128));
         // The text starts at x 0, left of the box, so its first 6 columns must be cut off by the
         // box and not by the window.
         const RECT box{6, 20, 150, 60};
         const char text[] = "Clipped text, WWWWWWWWW";
         ExtTextOutA(dc, 0, 28, ETO_OPAQUE | ETO_CLIPPED, &box, text, UINT(sizeof text - 1), nullptr);
         const char more[] = "Opaque background text";
         TextOutA(dc, 2, 80, more, int(sizeof more - 1));
     }},
};

}  // namespace

TEST(ClipListTest, PrimitivesNeverTouchCoveredPixels)
{
    // Fatal, since without pixels there is nothing to draw on or read.
    ASSERT_TRUE(headless_screen().pixels);
    const Holes whole{"no holes", {}};
    for (const Primitive& p : kPrimitives) {
        // The reference is drawn once per primitive with nothing in front, then each case is
        // compared with it.
        clear_span(RGB(0, 0, 0));
        HDC reference_dc = window_dc(whole);
        p.draw(reference_dc);
        DeleteDC(reference_dc);
        const Pixels reference = snapshot();
        for (const Holes& holes : kHoleCases) {
            SCOPED_TRACE(std::string(p.what) + ", " + holes.what);
            clear_span(RGB(0, 0, 0));
            HDC dc = window_dc(holes);
            p.draw(dc);
            DeleteDC(dc);
            const Pixels got = snapshot();
            int drawn = 0;
            for (int y = 0; y < kSpan; ++y)
                for (int x = 0; x < kSpan; ++x) {
                    const size_t i = size_t(y) * kSpan + size_t(x);
                    const bool shows = inside(kArea, x, y) && !covered(holes, x, y);
                    // Outside the window and under a hole the pixel must still be the black of
                    // clear_span.
                    const uint32_t want = shows ? reference[i] : 0;
                    ASSERT_EQ(got[i], want) << "at " << x << "," << y;
                    // Counts visible pixels that are not black; otherwise a primitive that draws
                    // nothing would match its own empty reference.
                    drawn += shows && want != 0;
                }
            // what is a char pointer, and building a string makes this compare text, not
            // addresses. Under full cover no pixel can count.
            if (holes.what != std::string("covered completely")) {
                EXPECT_GT(drawn, 0) << "the uncovered part is drawn";
            }
        }
    }
}

TEST(ClipListTest, PixelsInAHoleAreOutsideTheClip)
{
    ASSERT_TRUE(headless_screen().pixels);
    // Less the origin, the hole is (40, 30)-(80, 60) in client coordinates, which the calls below
    // use.
    HDC dc = window_dc(kHoleCases[3]);  // the ring: hole at (80, 60)-(120, 90) on the screen
    EXPECT_EQ(SetPixel(dc, 50, 40, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 50, 40), CLR_INVALID);
    // The last covered pixel at the bottom right. (39, 40) below lies just left of the hole and
    // (80, 60) just past its corner, so both can be drawn on.
    EXPECT_EQ(GetPixel(dc, 79, 59), CLR_INVALID);
    EXPECT_NE(SetPixel(dc, 39, 40, RGB(255, 0, 0)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 39, 40), RGB(255, 0, 0));
    EXPECT_NE(SetPixel(dc, 80, 60, RGB(0, 255, 0)), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 80, 60), RGB(0, 255, 0));
    DeleteDC(dc);
}

// The list itself: disjoint bands that cover exactly the area less the holes,
// also when there are more rectangles than fit inline.
TEST(ClipListTest, ListCoversExactlyTheUncoveredArea)
{
    ASSERT_TRUE(headless_screen().pixels);
    std::vector<Holes> cases(std::begin(kHoleCases), std::end(kHoleCases));
    Holes grid{"a grid of small windows", {}};
    // Six rows of seven windows, 9 by 7 each, with gaps on all sides. Each row cuts its band into
    // 8 pieces, which makes 48, well over 16.
    for (int y = 35; y < 140; y += 20)
        for (int x = 45; x < 190; x += 24) grid.rects.push_back(RECT{x, y, x + 9, y + 7});
    cases.push_back(grid);
    for (const Holes& holes : cases) {
        SCOPED_TRACE(holes.what);
        HDC dc = window_dc(holes);
        std::vector<RECT> rects(512);
        const int n = w32::gdi::screen_dc_clip(dc, rects.data(), int(rects.size()));
        // Fatal, because with a larger count the resize below would add empty rectangles that the
        // list does not contain.
        ASSERT_LE(n, int(rects.size()));
        rects.resize(size_t(n));
        if (holes.rects.empty()) {
            ASSERT_EQ(n, 1);
            EXPECT_TRUE(EqualRect(&rects[0], &kArea));
        }
        // Recognises the grid by its address, which works because the loop variable is a reference
        // and the grid was added last.
        if (&holes == &cases.back()) {
            EXPECT_GT(n, 16) << "the grid needs more than the inline rectangles";
        }
        for (size_t i = 0; i < rects.size(); ++i) {
            EXPECT_LT(rects[i].left, rects[i].right);
            EXPECT_LT(rects[i].top, rects[i].bottom);
            if (i > 0) {
                // Bands from the top; within a band, same rows and from the left.
                const RECT& a = rects[i - 1];
                const RECT& b = rects[i];
                // Equal tops mean the same band, so the bottoms must agree and the left one must
                // end before the next begins. Under full cover the list is empty and these checks
                // are skipped.
                if (a.top == b.top) {
                    EXPECT_EQ(a.bottom, b.bottom);
                    EXPECT_LE(a.right, b.left);
                } else {
                    EXPECT_LE(a.bottom, b.top);
                }
            }
        }
        for (int y = 0; y < kSpan; ++y)
            for (int x = 0; x < kSpan; ++x) {
                int in = 0;
                for (const RECT& r : rects) in += inside(r, x, y);
                // Exactly one rectangle must hold each uncovered pixel: 0 would be a gap, 2 an
                // overlap.
                ASSERT_EQ(in, inside(kArea, x, y) && !covered(holes, x, y) ? 1 : 0) << x << "," << y;
            }
        DeleteDC(dc);
    }
}

// A copy within a partly covered window: every piece is read before another
// piece writes over it, whichever way the copy moves, and the windows in
// front keep their pixels.
TEST(ClipListTest, OverlappingCopiesWithinACoveredWindow)
{
    ASSERT_TRUE(headless_screen().pixels);
    struct Move {
        int dx, dy;
    };
    // Covers both signs on each axis, alone and mixed. The last two are long enough to push the
    // target past the window's edge: by (31, 23) it ends at client (161, 123).
    const Move moves[] = {{7, 5}, {-7, -5}, {9, 0}, {-9, 0}, {0, 6}, {0, -6}, {8, -4}, {-8, 4}, {31, 23}, {-40, 17}};
    for (const Holes* holes : {&kHoleCases[2], &kHoleCases[3], &kHoleCases[4]}) {
        for (const Move m : moves) {
            SCOPED_TRACE(std::string(holes->what) + " by " + std::to_string(m.dx) + "," + std::to_string(m.dy));
            // Paints through a DC without holes, so the pixels of the windows in front also get
            // known values to be checked later.
            HDC all = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, kSpan, kSpan});
            for (int y = 0; y < kSpan; ++y)
                for (int x = 0; x < kSpan; ++x)
                    SetPixel(all, x, y, RGB((x * 5 + y) & 255, (y * 3) & 255, (x * y) & 255));
            DeleteDC(all);
            const Pixels before = snapshot();
            HDC dc = window_dc(*holes);
            const int sx = 30, sy = 20, w = 100, h = 80;  // client coordinates
            // Source and destination are the same DC, so its clip applies to what is read as well
            // as to what is written.
            BitBlt(dc, sx + m.dx, sy + m.dy, w, h, dc, sx, sy, SRCCOPY);
            DeleteDC(dc);
            const Pixels after = snapshot();
            auto shows = [&](int x, int y) { return inside(kArea, x, y) && !covered(*holes, x, y); };
            for (int y = 0; y < kSpan; ++y)
                for (int x = 0; x < kSpan; ++x) {
                    const int cx = x - kOrigin.x, cy = y - kOrigin.y;  // client coordinates
                    const bool in_dest = cx >= sx + m.dx && cx < sx + m.dx + w && cy >= sy + m.dy && cy < sy + m.dy + h;
                    const int fx = x - m.dx, fy = y - m.dy;
                    // A pixel changes when it and its source both show. With the ring moved by (7,
                    // 5), screen pixel (120, 90) is visible, but its source (113, 85) lies in the
                    // hole, so it keeps its old colour.
                    const bool copied = in_dest && shows(x, y) && shows(fx, fy);
                    // The source index is used just when copied holds, which puts (fx, fy) inside
                    // kArea; elsewhere it could be negative.
                    const uint32_t want = copied ? before[size_t(fy) * kSpan + size_t(fx)] : before[size_t(y) * kSpan + size_t(x)];
                    ASSERT_EQ(after[size_t(y) * kSpan + size_t(x)], want) << "at " << x << "," << y;
                }
        }
    }
}
