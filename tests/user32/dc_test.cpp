#include <windows.h>
#include <gtest/gtest.h>

#include "user32/recorder.h"

namespace {

HWND maximised(const char* cls, UINT class_style)
{
    HWND w = CreateWindowExA(0, rec::recording_class(cls, class_style), "DC test",
                             WS_MAXIMIZE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0, 0,
                             GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, nullptr,
                             nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    return w;
}

TEST(WindowDC, OwnDCIsOneDCWhoseStateStays)
{
    HWND w = maximised("OwnDCWindow", CS_OWNDC);
    HDC first = GetDC(w);
    ASSERT_NE(first, nullptr);
    SetTextColor(first, RGB(1, 2, 3));
    SetBkMode(first, TRANSPARENT);
    HPALETTE before = nullptr;
    LOGPALETTE one{0x300, 1, {{10, 20, 30, 0}}};
    HPALETTE palette = CreatePalette(&one);
    before = SelectPalette(first, palette, FALSE);
    EXPECT_EQ(ReleaseDC(w, first), 1);
    HDC second = GetDC(w);
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetTextColor(second), RGB(1, 2, 3));
    EXPECT_EQ(SelectPalette(second, before, FALSE), palette) << "the palette stayed selected";
    // Still usable after ReleaseDC, and it draws into the client area.
    ReleaseDC(w, second);
    EXPECT_NE(SetPixel(first, 0, 0, RGB(255, 0, 0)), CLR_INVALID);
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, 0, 19), RGB(255, 0, 0)) << "client origin is below the caption";
    ReleaseDC(nullptr, screen);
    DeleteObject(palette);
    DestroyWindow(w);
}

TEST(WindowDC, OtherWindowsGetAFreshDC)
{
    HWND w = maximised("CommonDCWindow", 0);
    HDC dc = GetDC(w);
    ASSERT_NE(dc, nullptr);
    SetTextColor(dc, RGB(9, 9, 9));
    ReleaseDC(w, dc);
    HDC again = GetDC(w);
    EXPECT_EQ(GetTextColor(again), RGB(0, 0, 0)) << "state is reset on GetDC";
    HDC both = GetDC(w);
    EXPECT_NE(both, again) << "two DCs out at once are two DCs";
    ReleaseDC(w, both);
    ReleaseDC(w, again);
    DestroyWindow(w);
}

TEST(WindowDC, DrawingIsClippedToTheClientArea)
{
    HWND w = CreateWindowExA(0, rec::recording_class("ClipWindow", CS_OWNDC), "clip", WS_CAPTION | WS_SYSMENU, 100,
                             100, 200, 100, nullptr, nullptr, nullptr, nullptr);
    ShowWindow(w, SW_SHOW);
    UpdateWindow(w);
    HDC dc = GetDC(w);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(dc && screen);
    RECT client;
    GetClientRect(w, &client);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(origin.x, 103);
    EXPECT_EQ(origin.y, 122);
    // The caption (active: navy) and the class background (white) are drawn.
    EXPECT_EQ(GetPixel(screen, 150, 110), RGB(0, 0, 128));
    EXPECT_EQ(GetPixel(screen, origin.x + 5, origin.y + 5), RGB(255, 255, 255));
    // The desktop around the window.
    EXPECT_EQ(GetPixel(screen, 50, 50), RGB(0, 128, 128));
    COLORREF frame = GetPixel(screen, origin.x - 1, origin.y + 10);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT beyond{-10, -10, client.right + 10, client.bottom + 10};
    FillRect(dc, &beyond, red);
    EXPECT_EQ(GetPixel(screen, origin.x, origin.y), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, origin.x + client.right - 1, origin.y + client.bottom - 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, origin.x - 1, origin.y + 10), frame) << "the frame is outside the DC";
    EXPECT_EQ(GetPixel(screen, origin.x + client.right, origin.y + 10), frame);
    EXPECT_EQ(GetPixel(screen, 150, 110), RGB(0, 0, 128)) << "the caption is outside the DC";
    DeleteObject(red);
    ReleaseDC(nullptr, screen);
    // Hidden, the window draws nowhere; the desktop shows again.
    ShowWindow(w, SW_HIDE);
    screen = GetDC(nullptr);
    EXPECT_EQ(GetPixel(screen, origin.x, origin.y), RGB(0, 128, 128));
    SetPixel(dc, 0, 0, RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(screen, origin.x, origin.y), RGB(0, 128, 128));
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
}

TEST(WindowDC, BeginPaintErasesWithTheClassBrush)
{
    HWND w = maximised("PaintErase", 0);
    HDC screen = GetDC(nullptr);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT all{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    FillRect(screen, &all, blue);
    RECT part{10, 10, 20, 20};
    InvalidateRect(w, &part, TRUE);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(w, &ps);
    ASSERT_NE(dc, nullptr);
    EXPECT_FALSE(ps.fErase) << "erased already";
    EXPECT_TRUE(EqualRect(&ps.rcPaint, &part));
    EndPaint(w, &ps);
    EXPECT_EQ(GetPixel(screen, 15, 15 + 19), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(screen, 25, 25 + 19), RGB(0, 0, 255)) << "only the update area was erased";
    DeleteObject(blue);
    ReleaseDC(nullptr, screen);
    DestroyWindow(w);
}

}  // namespace
