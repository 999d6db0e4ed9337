// A small program for the tests of a change of display setting: one window
// over the whole screen, painted in bars that depend on its size. The command
// tail is "WIDTHxHEIGHTxBITS [now]": the setting is changed at the first
// click (or at once with "now"), the window then covers the new screen and
// repaints, and "switched W H" is printed. Later clicks print "down X Y" (screen
// point). Exit codes: 0 after the change with "now", 1 when the change failed,
// 2 window closed, 3 Escape, 5 nothing for 30 seconds.
#include <windows.h>
#include "display/display.h"

#include <cstdio>
#include <cstring>

namespace {

w32::display::Mode wanted;
bool switched = false;

void Switch(HWND wnd)
{
    if (!w32::display::set_mode(wanted)) {
        std::printf("failed\n");
        std::fflush(stdout);
        PostQuitMessage(1);
        return;
    }
    switched = true;
    MoveWindow(wnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    std::printf("switched %d %d\n", GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
    std::fflush(stdout);
}

LRESULT CALLBACK ProbeProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT client;
        GetClientRect(wnd, &client);
        const COLORREF bars[] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
        for (int i = 0; i < 4; ++i) {
            RECT bar = {client.right * i / 4, 0, client.right * (i + 1) / 4, client.bottom};
            HBRUSH brush = CreateSolidBrush(bars[(i + (switched ? 1 : 0)) % 4]);
            FillRect(dc, &bar, brush);
            DeleteObject(brush);
        }
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        if (!switched) {
            Switch(wnd);
            return 0;
        }
        POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        ClientToScreen(wnd, &at);
        std::printf("down %ld %ld\n", long(at.x), long(at.y));
        std::fflush(stdout);
        return 0;
    }
    case WM_DESTROY:
        PostQuitMessage(2);
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int show)
{
    char text[64] = {};
    char now[8] = {};
    if (!tail || std::sscanf(tail, "%63s %7s", text, now) < 1 || !w32::display::parse_mode(text, wanted)) return 1;
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = "ModeProbe";
    if (!RegisterClassA(&wc)) return 1;
    // A popup: its client area is the whole screen, so the bars fill it.
    HWND wnd = CreateWindowExA(0, "ModeProbe", "Mode probe", WS_POPUP, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                               GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!wnd) return 1;
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    MSG msg;
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the first picture's snapshot
    if (std::strcmp(now, "now") == 0) {
        Switch(wnd);
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
        return switched ? 0 : 1;
    }
    const DWORD start = GetTickCount();
    for (;;) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) return int(msg.wParam);
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE) return 3;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetTickCount() - start > 30000) return 5;
        Sleep(5);
    }
}
