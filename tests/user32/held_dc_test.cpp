// Screen DCs that a program keeps across a change of setting (GetDC(NULL)
// kept, a class DC, DCs whose windows are not placed again, long clip lists)
// draw and read only inside the new screen, in the new format, whether the
// change came through ChangeDisplaySettingsA or the display itself.
#include <windows.h>
#include <gtest/gtest.h>

#include "display/display.h"
#include "gdi32/dc_access.h"
#include "surface/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kOldW = 1024, kOldH = 768;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

bool by_display(int width, int height, int bits) { return w32::display::set_mode({width, height, bits, 60}); }

bool by_change_display_settings(int width, int height, int bits)
{
    DEVMODEA dm{};
    dm.dmSize = sizeof dm;
    dm.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    dm.dmPelsWidth = DWORD(width);
    dm.dmPelsHeight = DWORD(height);
    dm.dmBitsPerPel = DWORD(bits);
    return ChangeDisplaySettingsA(&dm, 0) == DISP_CHANGE_SUCCESSFUL;
}

struct Switch {
    const char* name;
    bool (*to)(int width, int height, int bits);
    bool places_window_dcs;  // the window manager places its windows' DCs again
};

const Switch kSwitches[] = {
    {"display", by_display, false},
    {"ChangeDisplaySettingsA", by_change_display_settings, true},
};

struct Step {
    int width, height, bits;
};

// Smaller and palettized, then larger than that but smaller than the start.
const Step kSteps[] = {{640, 480, 8}, {800, 600, 16}};

RECT meet(const RECT& a, const RECT& b)
{
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

bool holds(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// One DC held across the changes, and where it may draw (screen coordinates).
struct Held {
    Held(std::string n, HDC d, int x, int y, RECT p, std::vector<RECT> h, bool window)
        : name(std::move(n)), dc(d), ox(x), oy(y), placed(p), holes(std::move(h)), window_dc(window)
    {
    }

    std::string name;
    HDC dc = nullptr;
    int ox = 0, oy = 0;          // its origin on the screen
    RECT placed{};               // its clip when it was placed
    std::vector<RECT> holes;     // windows in front of it
    bool window_dc = false;      // a window's own DC
    RECT reach{0, 0, kOldW, kOldH};  // what the changes so far leave it
    std::vector<uint8_t> mask;       // of the old screen: where it may draw

    void compute_mask()
    {
        mask.assign(size_t(kOldW) * kOldH, 0);
        const RECT area = meet(placed, reach);
        for (int y = std::max(0, int(area.top)); y < std::min(kOldH, int(area.bottom)); ++y)
            for (int x = std::max(0, int(area.left)); x < std::min(kOldW, int(area.right)); ++x)
                mask[size_t(y) * kOldW + x] = std::none_of(holes.begin(), holes.end(), [&](const RECT& h) { return holds(h, x, y); });
    }

    bool inside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < kOldW && y < kOldH && mask[size_t(y) * kOldW + x];
    }
};

LRESULT CALLBACK plain_proc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcA(w, m, wp, lp); }

const char* own_dc_class()
{
    static const char* name = [] {
        WNDCLASSA wc{};
        wc.style = CS_OWNDC;
        wc.lpfnWndProc = plain_proc;
        wc.lpszClassName = "HeldOwnDC";
        wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
        return "HeldOwnDC";
    }();
    return name;
}

// The DCs of one run: made at 1024 x 768 x 32, then the steps happen to them.
struct Scene {
    HWND window = nullptr;
    HDC own = nullptr, desktop = nullptr;
    std::vector<Held> held;

    explicit Scene(const Switch& how)
    {
        EXPECT_TRUE(how.to(kOldW, kOldH, 32));
        window = CreateWindowExA(0, own_dc_class(), "held", WS_POPUP | WS_VISIBLE, 500, 300, 500, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        EXPECT_NE(window, nullptr);
        own = GetDC(window);
        desktop = GetDC(nullptr);
        POINT origin{0, 0};
        ClientToScreen(window, &origin);
        RECT client{};
        GetClientRect(window, &client);
        held.push_back(Held{"GetDC(NULL)", desktop, 0, 0, RECT{0, 0, kOldW, kOldH}, {}, false});
        held.push_back(Held{"class DC", own, int(origin.x), int(origin.y),
                            RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}, {}, true});

        // A window partly behind two others: a short clip list.
        Held behind{"DC with holes", w32::gdi::create_screen_dc(300, 200, RECT{300, 200, kOldW, kOldH}), 300, 200,
                    RECT{300, 200, kOldW, kOldH}, {RECT{560, 360, 600, 400}, RECT{100, 450, 700, 470}}, false};
        w32::gdi::set_screen_dc_geometry(behind.dc, 300, 200, behind.placed, behind.holes.data(),
                                         int(behind.holes.size()));
        held.push_back(behind);

        // A row of twenty windows in front: a list too long to keep inline,
        // which the cut to 640 pixels brings back under.
        Held row{"DC with a long clip list", w32::gdi::create_screen_dc(0, 0, RECT{0, 0, kOldW, kOldH}), 0, 0,
                 RECT{0, 0, kOldW, kOldH}, {}, false};
        for (int k = 0; k < 20; ++k) row.holes.push_back(RECT{50 * k, 100, 50 * k + 10, 110});
        w32::gdi::set_screen_dc_geometry(row.dc, 0, 0, row.placed, row.holes.data(), int(row.holes.size()));
        held.push_back(row);

        for (Held& h : held) h.compute_mask();
        for (const Held& h : held) {
            RECT rects[64];
            EXPECT_GT(w32::gdi::screen_dc_clip(h.dc, rects, 64), 0) << h.name << " is placed";
        }
        EXPECT_GT(w32::gdi::screen_dc_clip(held[3].dc, nullptr, 0), 16) << "the row's list spills";
    }

    ~Scene()
    {
        ReleaseDC(nullptr, desktop);
        DestroyWindow(window);
        DeleteDC(held[2].dc);
        DeleteDC(held[3].dc);
        // The setting this program's tests run in, for the rest of them and
        // the programs they start.
        EXPECT_TRUE(w32::display::set_mode({640, 480, 32, 60}));
        setenv("W32_DISPLAY", "640x480x32", 1);
    }

    void step(const Switch& how, const Step& s)
    {
        ASSERT_TRUE(how.to(s.width, s.height, s.bits)) << s.width << "x" << s.height << "x" << s.bits;
        const RECT screen{0, 0, s.width, s.height};
        for (Held& h : held) {
            h.reach = (h.window_dc && how.places_window_dcs) ? screen : meet(h.reach, screen);
            h.compute_mask();
        }
    }
};

std::string label(const Switch& how, const Step& s, const Held& h)
{
    return std::string(how.name) + " to " + std::to_string(s.width) + "x" + std::to_string(s.height) + "x" +
           std::to_string(s.bits) + ", " + h.name;
}

uint32_t raw(const w32::Surface& s, int x, int y)
{
    uint32_t v = 0;
    std::memcpy(&v, s.pixels + s.stride * y + ptrdiff_t(x) * (s.bits / 8), size_t(s.bits / 8));
    return v;
}

COLORREF shown(const w32::Surface& s, int x, int y)
{
    uint8_t rgb[3];
    w32::surface_to_rgb24(s, x, y, 1, rgb);
    return RGB(rgb[0], rgb[1], rgb[2]);
}

void clear_screen()
{
    w32::Surface& s = w32::display::screen();
    std::memset(s.pixels, 0, size_t(s.stride) * size_t(s.height));
    (void)w32::display::screen_damage.take();
}

// The whole screen red, through a DC made now.
void paint_screen_red()
{
    const w32::Surface& s = w32::display::screen();
    HDC fresh = w32::gdi::create_screen_dc(0, 0, RECT{0, 0, s.width, s.height});
    HBRUSH red = CreateSolidBrush(kRed);
    const RECT all{0, 0, s.width, s.height};
    FillRect(fresh, &all, red);
    DeleteObject(red);
    DeleteDC(fresh);
}

// A memory DC with a bitmap of the old screen's size, filled with colour.
struct Picture {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;

    Picture(HDC model, int bits, COLORREF colour)
    {
        dc = CreateCompatibleDC(model);
        bitmap = bits ? w32::gdi::create_bitmap_with_bits(kOldW, kOldH, bits) : CreateCompatibleBitmap(model, kOldW, kOldH);
        old = SelectObject(dc, bitmap);
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, kOldW, kOldH};
        FillRect(dc, &all, brush);
        DeleteObject(brush);
    }
    ~Picture()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

// A drawing call across the whole old screen, in the held DC's coordinates.
struct Paint {
    const char* name;
    bool covers_all;  // every pixel the DC may reach changes
    void (*draw)(const Held& h, int& misreported);
};

// The old screen in the DC's coordinates.
RECT old_area(const Held& h) { return RECT{-h.ox, -h.oy, kOldW - h.ox, kOldH - h.oy}; }

// Selects a red pen and brush for the drawing calls that use them.
struct RedTools {
    HDC dc;
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HBRUSH brush = CreateSolidBrush(kRed);
    HGDIOBJ old_pen, old_brush;
    explicit RedTools(HDC d) : dc(d), old_pen(SelectObject(d, pen)), old_brush(SelectObject(d, brush)) {}
    ~RedTools()
    {
        SelectObject(dc, old_pen);
        SelectObject(dc, old_brush);
        DeleteObject(pen);
        DeleteObject(brush);
    }
};

const Paint kPaints[] = {
    {"FillRect", true,
     [](const Held& h, int&) {
         HBRUSH red = CreateSolidBrush(kRed);
         const RECT r = old_area(h);
         FillRect(h.dc, &r, red);
         DeleteObject(red);
     }},
    {"Rectangle", true,
     [](const Held& h, int&) {
         RedTools tools(h.dc);
         const RECT r = old_area(h);
         Rectangle(h.dc, r.left - 1, r.top - 1, r.right + 1, r.bottom + 1);
     }},
    {"Ellipse", true,
     [](const Held& h, int&) {
         RedTools tools(h.dc);
         const RECT r = old_area(h);
         Ellipse(h.dc, r.left - 200, r.top - 200, r.right + 200, r.bottom + 200);
     }},
    {"LineTo", false,
     [](const Held& h, int&) {
         RedTools tools(h.dc);
         const RECT r = old_area(h);
         for (int y = 0; y < kOldH; y += 7) {
             MoveToEx(h.dc, r.left - 10, y - h.oy, nullptr);
             LineTo(h.dc, r.right + 10, y - h.oy);
         }
         for (int x = 0; x < kOldW; x += 7) {
             MoveToEx(h.dc, x - h.ox, r.top - 10, nullptr);
             LineTo(h.dc, x - h.ox, r.bottom + 10);
         }
         MoveToEx(h.dc, r.left, r.top, nullptr);
         LineTo(h.dc, r.right, r.bottom);
     }},
    {"SetPixel", true,
     [](const Held& h, int& misreported) {
         for (int y = 0; y < kOldH; ++y)
             for (int x = 0; x < kOldW; ++x) {
                 const COLORREF said = SetPixel(h.dc, x - h.ox, y - h.oy, kRed);
                 misreported += said != (h.inside(x, y) ? kRed : CLR_INVALID);
             }
     }},
    {"BitBlt from a 32-bit bitmap", true,
     [](const Held& h, int&) {
         Picture picture(nullptr, 32, kRed);
         const RECT r = old_area(h);
         BitBlt(h.dc, r.left, r.top, kOldW, kOldH, picture.dc, 0, 0, SRCCOPY);
     }},
    {"BitBlt from a compatible bitmap", true,
     [](const Held& h, int&) {
         Picture picture(h.dc, 0, kRed);
         const RECT r = old_area(h);
         BitBlt(h.dc, r.left, r.top, kOldW, kOldH, picture.dc, 0, 0, SRCCOPY);
     }},
    {"ExtTextOut", true,
     [](const Held& h, int&) {
         SetBkColor(h.dc, kRed);
         SetTextColor(h.dc, kBlue);
         const RECT r = old_area(h);
         static const char text[] = "WWWWWWWWWWWWWWWWWWWW";
         ExtTextOutA(h.dc, r.left, r.top, ETO_OPAQUE, &r, text, sizeof text - 1, nullptr);
         // Lines across the right and bottom edges of each setting.
         const POINT at[] = {{600, 470}, {780, 590}, {1000, 760}, {630, 300}};
         for (const POINT& p : at)
             ExtTextOutA(h.dc, p.x - h.ox, p.y - h.oy, ETO_OPAQUE, nullptr, text, sizeof text - 1, nullptr);
     }},
};

TEST(HeldScreenDc, DrawsOnlyInsideTheNewScreenInItsFormat)
{
    for (const Switch& how : kSwitches) {
        Scene scene(how);
        for (const Step& step : kSteps) {
            scene.step(how, step);
            for (const Held& h : scene.held)
                for (const Paint& paint : kPaints) {
                    const std::string where = label(how, step, h) + ", " + paint.name;
                    clear_screen();
                    int misreported = 0;
                    paint.draw(h, misreported);
                    EXPECT_EQ(misreported, 0) << where << ": SetPixel's answers";

                    const w32::Surface& s = w32::display::screen();
                    ASSERT_EQ(s.width, step.width);
                    int stray = 0, missed = 0, wrong_colour = 0, drawn = 0;
                    for (int y = 0; y < s.height; ++y)
                        for (int x = 0; x < s.width; ++x) {
                            const bool changed = raw(s, x, y) != 0, inside = h.inside(x, y);
                            stray += changed && !inside;
                            missed += paint.covers_all && inside && !changed;
                            drawn += changed;
                            if (changed && shown(s, x, y) != kRed && shown(s, x, y) != kBlue) ++wrong_colour;
                        }
                    EXPECT_EQ(stray, 0) << where << ": pixels changed outside the DC's part of the screen";
                    EXPECT_EQ(missed, 0) << where;
                    EXPECT_GT(drawn, 0) << where;
                    EXPECT_EQ(wrong_colour, 0) << where << ": pixels not in the new format";
                    const w32::display::Box d = w32::display::screen_damage.take();
                    EXPECT_FALSE(d.empty()) << where;
                    EXPECT_LE(d.right, s.width) << where;
                    EXPECT_LE(d.bottom, s.height) << where;
                }
        }
    }
}

TEST(HeldScreenDc, ReadsOnlyInsideTheNewScreen)
{
    for (const Switch& how : kSwitches) {
        Scene scene(how);
        for (const Step& step : kSteps) {
            scene.step(how, step);
            for (const Held& h : scene.held) {
                const std::string where = label(how, step, h);
                paint_screen_red();
                int wrong = 0;
                for (int y = 0; y < kOldH; ++y)
                    for (int x = 0; x < kOldW; ++x)
                        wrong += GetPixel(h.dc, x - h.ox, y - h.oy) != (h.inside(x, y) ? kRed : CLR_INVALID);
                EXPECT_EQ(wrong, 0) << where << ": GetPixel";

                // To memory: only what the DC reaches comes over.
                Picture picture(nullptr, 32, kGreen);
                const RECT r = old_area(h);
                ASSERT_TRUE(BitBlt(picture.dc, 0, 0, kOldW, kOldH, h.dc, r.left, r.top, SRCCOPY));
                const w32::Surface& got = *w32::gdi::bitmap_surface(picture.bitmap);
                wrong = 0;
                for (int y = 0; y < kOldH; ++y)
                    for (int x = 0; x < kOldW; ++x) wrong += shown(got, x, y) != (h.inside(x, y) ? kRed : kGreen);
                EXPECT_EQ(wrong, 0) << where << ": BitBlt to memory";
            }
        }
    }
}

TEST(HeldScreenDc, CopiesWithinTheScreenOnlyInsideIt)
{
    const POINT kMoves[] = {{3, 2}, {-3, -2}, {5, -1}};
    for (const Switch& how : kSwitches) {
        Scene scene(how);
        for (const Step& step : kSteps) {
            scene.step(how, step);
            w32::Surface& s = w32::display::screen();
            const int bytes = s.bits / 8;
            for (const Held& h : scene.held)
                for (const POINT& move : kMoves) {
                    const std::string where =
                        label(how, step, h) + ", by " + std::to_string(move.x) + "," + std::to_string(move.y);
                    // Every pixel different from its neighbours.
                    for (int y = 0; y < s.height; ++y)
                        for (int i = 0; i < s.width * bytes; ++i)
                            s.pixels[s.stride * y + i] = uint8_t(i * 7 + y * 13 + (i * y >> 3));
                    std::vector<uint8_t> before(s.pixels, s.pixels + s.stride * s.height);
                    const w32::Surface snapshot{s.width, s.height, s.bits, s.format, s.stride, before.data()};
                    const RECT r = old_area(h);
                    ASSERT_TRUE(BitBlt(h.dc, r.left + move.x, r.top + move.y, kOldW, kOldH, h.dc, r.left, r.top, SRCCOPY));
                    int wrong = 0;
                    for (int y = 0; y < s.height; ++y)
                        for (int x = 0; x < s.width; ++x) {
                            const int fx = x - move.x, fy = y - move.y;
                            const bool copied = h.inside(x, y) && h.inside(fx, fy);
                            wrong += raw(s, x, y) != (copied ? raw(snapshot, fx, fy) : raw(snapshot, x, y));
                        }
                    EXPECT_EQ(wrong, 0) << where;
                }
        }
    }
}

TEST(HeldScreenDc, ClipAndFormatFollowTheScreen)
{
    for (const Switch& how : kSwitches) {
        Scene scene(how);
        for (const Step& step : kSteps) {
            scene.step(how, step);
            for (const Held& h : scene.held) {
                const std::string where = label(how, step, h);
                EXPECT_EQ(GetDeviceCaps(h.dc, BITSPIXEL), step.bits) << where;
                HBITMAP made = CreateCompatibleBitmap(h.dc, 4, 4);
                ASSERT_NE(made, nullptr) << where;
                EXPECT_EQ(w32::gdi::bitmap_surface(made)->bits, step.bits) << where << ": compatible bitmap";
                DeleteObject(made);

                std::vector<RECT> rects(64);
                const int count = w32::gdi::screen_dc_clip(h.dc, rects.data(), int(rects.size()));
                ASSERT_GT(count, 0) << where;
                ASSERT_LE(count, int(rects.size())) << where;
                rects.resize(size_t(count));
                for (const RECT& c : rects) {
                    EXPECT_TRUE(c.left >= 0 && c.top >= 0 && c.right <= step.width && c.bottom <= step.height &&
                                c.left < c.right && c.top < c.bottom)
                        << where << ": " << c.left << "," << c.top << "," << c.right << "," << c.bottom;
                }
                int wrong = 0;
                for (int y = 0; y < step.height; ++y)
                    for (int x = 0; x < step.width; ++x) {
                        int in = 0;
                        for (const RECT& c : rects) in += holds(c, x, y);
                        wrong += in != (h.inside(x, y) ? 1 : 0);
                    }
                EXPECT_EQ(wrong, 0) << where << ": the clip is the old one cut to the screen, in disjoint pieces";
            }
        }
    }
}

// Placed again after the change, a held DC reaches the whole new screen.
TEST(HeldScreenDc, PlacedAgainItReachesTheWholeNewScreen)
{
    Scene scene(kSwitches[0]);
    scene.step(kSwitches[0], kSteps[0]);
    scene.step(kSwitches[0], kSteps[1]);
    HDC again = GetDC(nullptr);  // a second one, placed now
    RECT rect{};
    ASSERT_EQ(w32::gdi::screen_dc_clip(again, &rect, 1), 1);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
    ReleaseDC(nullptr, again);
    w32::gdi::set_screen_dc_geometry(scene.held[3].dc, 0, 0, RECT{0, 0, kOldW, kOldH});
    ASSERT_EQ(w32::gdi::screen_dc_clip(scene.held[3].dc, &rect, 1), 1);
    EXPECT_EQ(rect.right, 800);
    EXPECT_EQ(rect.bottom, 600);
}

}  // namespace
