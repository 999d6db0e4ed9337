// A small Win32 program for the display's tests: one window over the whole
// screen with a fixed picture (partly in its own palette), then it waits. It reports clicks and keys on
// stdout (system keys as "syskey") and ends with the exit code saying what ended it:
//   2 the window was closed, 3 Escape as a key message,
//   4 Escape seen only in the asynchronous key state, 5 nothing happened
//   for the milliseconds the command tail gives (default 30000).
#include <windows.h>
#include <cstdio>

namespace {

const COLORREF kBars[] = {RGB(255, 0, 0),   RGB(0, 255, 0),    RGB(0, 0, 255),    RGB(255, 255, 255),
                          RGB(200, 100, 50), RGB(10, 130, 250), RGB(128, 128, 128), RGB(0, 0, 0)};

// Colours of the probe's own palette, none of them a static colour: at 8
// bits they show only once the palette is realised.
const BYTE kOwn[8][3] = {{17, 200, 90}, {90, 17, 200}, {200, 90, 17}, {240, 180, 200},
                         {30, 60, 90},  {250, 140, 0}, {100, 200, 200}, {60, 0, 30}};
HPALETTE OwnPalette()
{
    static HPALETTE palette = [] {
        struct {
            WORD version, count;
            PALETTEENTRY entries[8];
        } lp = {0x300, 8, {}};
        for (int i = 0; i < 8; ++i)
            lp.entries[i] = {kOwn[i][0], kOwn[i][1], kOwn[i][2], PC_NOCOLLAPSE};
        return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&lp));
    }();
    return palette;
}

void DrawPicture(HDC dc, const RECT& client)
{
    const int w = client.right, h = client.bottom;
    SelectPalette(dc, OwnPalette(), FALSE);
    RealizePalette(dc);
    for (int i = 0; i < 8; ++i) {
        RECT square = {w * i / 8, h - h / 16 + 2, w * (i + 1) / 8 - 4, h};
        HBRUSH brush = CreateSolidBrush(PALETTEINDEX(i));
        FillRect(dc, &square, brush);
        DeleteObject(brush);
    }
    for (int i = 0; i < 8; ++i) {
        RECT bar = {w * i / 8, 0, w * (i + 1) / 8, h / 2};
        HBRUSH brush = CreateSolidBrush(kBars[i]);
        FillRect(dc, &bar, brush);
        DeleteObject(brush);
    }
    HBRUSH brush = CreateSolidBrush(RGB(250, 220, 0));
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Ellipse(dc, w / 16, h / 2 + h / 16, w / 2, h - h / 16);
    SelectObject(dc, oldBrush);
    DeleteObject(brush);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 90, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    for (int i = 0; i <= 16; ++i) {
        MoveToEx(dc, w / 2 + w / 16, h - h / 16, nullptr);
        LineTo(dc, w / 2 + w / 16 + (w / 2 - w / 8) * i / 16, h / 2 + h / 16);
    }
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, w / 16, h / 2 + 4, "Display probe", 13);
}

LRESULT CALLBACK ProbeProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        RECT client;
        GetClientRect(wnd, &client);
        DrawPicture(dc, client);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_LBUTTONDOWN: {
        POINT at = {short(LOWORD(lParam)), short(HIWORD(lParam))};
        ClientToScreen(wnd, &at);
        std::printf("down %ld %ld\n", long(at.x), long(at.y));
        std::fflush(stdout);
        return 0;
    }
    case WM_KEYDOWN:
        std::printf("key %d\n", int(wParam));
        std::fflush(stdout);
        return 0;
    case WM_SYSKEYDOWN:
        std::printf("syskey %d\n", int(wParam));
        std::fflush(stdout);
        return 0;
    case WM_CHAR:
        std::printf("char %d\n", int(wParam));
        std::fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(2);
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR tail, int show)
{
    int waitMs = 30000;
    if (tail)
        std::sscanf(tail, "%d", &waitMs);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "Probe";
    if (!RegisterClassA(&wc))
        return 0;
    HWND wnd = CreateWindowExA(0, "Probe", "Display probe", WS_CAPTION | WS_SYSMENU, 0, 0,
                               GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr,
                               instance, nullptr);
    if (!wnd)
        return 0;
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                return int(msg.wParam);
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
                return 3;
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (GetAsyncKeyState(VK_ESCAPE) & 0x8000)
            return 4;
        if (GetTickCount() - start > DWORD(waitMs))
            return 5;
        Sleep(5);
    }
}
