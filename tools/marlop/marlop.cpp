// Marlop: a test card for trying a display setting. It covers the screen at
// the setting in force with a grid, a circle (round only when the pixels are
// square), colour bars, grey steps, a one-pixel checkerboard and the setting
// in words, and ends on any key or click, or by itself after 15 seconds so
// that an unattended try never hangs. Exit code 0 when ended by the user,
// 3 when the time ran out.
#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

const int CardSeconds = 15;
const char CardClass[] = "MarlopCard";

int ScreenWidth, ScreenHeight, ScreenBits, ScreenHz;
int SecondsLeft = CardSeconds;
bool EndedByUser = false;
LARGE_INTEGER StartCount, CountsPerSecond;

void ReadSetting()
{
    HDC dc = GetDC(NULL);
    ScreenWidth = GetDeviceCaps(dc, HORZRES);
    ScreenHeight = GetDeviceCaps(dc, VERTRES);
    ScreenBits = GetDeviceCaps(dc, BITSPIXEL);
    ScreenHz = GetDeviceCaps(dc, VREFRESH);
    ReleaseDC(NULL, dc);
}

void Fill(HDC dc, int left, int top, int right, int bottom, COLORREF colour)
{
    RECT r = {left, top, right, bottom};
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void Line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, NULL);
    LineTo(dc, x2, y2);
}

void CentredText(HDC dc, int y, const char* text)
{
    SIZE size = {0, 0};
    int length = (int)strlen(text);
    GetTextExtentPoint32A(dc, text, length, &size);
    TextOutA(dc, (ScreenWidth - size.cx) / 2, y, text, length);
}

// The band that holds the countdown, redrawn alone each second.
RECT CountdownBand()
{
    RECT r = {ScreenWidth / 4, ScreenHeight / 2 + 24, ScreenWidth - ScreenWidth / 4, ScreenHeight / 2 + 48};
    return r;
}

void DrawCountdown(HDC dc)
{
    RECT band = CountdownBand();
    Fill(dc, band.left, band.top, band.right, band.bottom, RGB(0, 0, 0));
    char text[96];
    sprintf(text, "Ends in %2d s - any key or click ends it now", SecondsLeft);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    CentredText(dc, band.top + 4, text);
}

void DrawCard(HDC dc)
{
    const int w = ScreenWidth, h = ScreenHeight;
    Fill(dc, 0, 0, w, h, RGB(0, 0, 0));

    // Square cells from the centre out, so the grid shows whether the
    // setting's pixels are square.
    const int cell = h / 12 > 8 ? h / 12 : 8;
    HPEN grid = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
    HGDIOBJ old_pen = SelectObject(dc, grid);
    for (int x = w / 2 % cell; x < w; x += cell)
        Line(dc, x, 0, x, h);
    for (int y = h / 2 % cell; y < h; y += cell)
        Line(dc, 0, y, w, y);
    SelectObject(dc, old_pen);
    DeleteObject(grid);

    // The outer frame, on the screen's very edge.
    HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    old_pen = SelectObject(dc, white);
    Line(dc, 0, 0, w - 1, 0);
    LineTo(dc, w - 1, h - 1);
    LineTo(dc, 0, h - 1);
    LineTo(dc, 0, 0);
    HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    const int radius = h * 2 / 5;
    Ellipse(dc, w / 2 - radius, h / 2 - radius, w / 2 + radius, h / 2 + radius);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(white);

    // Colour bars across the upper middle.
    static const COLORREF bars[8] = {RGB(255, 255, 255), RGB(255, 255, 0), RGB(0, 255, 255), RGB(0, 255, 0),
                                     RGB(255, 0, 255),   RGB(255, 0, 0),   RGB(0, 0, 255),   RGB(0, 0, 0)};
    const int band_left = w / 6, band_width = w - 2 * (w / 6);
    const int bars_top = h / 5, bars_bottom = h / 5 + h / 8;
    for (int i = 0; i < 8; ++i)
        Fill(dc, band_left + band_width * i / 8, bars_top, band_left + band_width * (i + 1) / 8, bars_bottom,
             bars[i]);

    // Grey steps below the centre.
    const int steps = 11, greys_top = h * 3 / 5, greys_bottom = h * 3 / 5 + h / 10;
    for (int i = 0; i < steps; ++i) {
        int level = 255 * i / (steps - 1);
        Fill(dc, band_left + band_width * i / steps, greys_top, band_left + band_width * (i + 1) / steps,
             greys_bottom, RGB(level, level, level));
    }

    // A one-pixel checkerboard in two corners: it shimmers or turns grey
    // when the signal or the monitor cannot resolve single pixels.
    const int board = cell * 2;
    for (int y = 0; y < board; ++y)
        for (int x = 0; x < board; ++x)
            if ((x + y) & 1) {
                SetPixel(dc, cell / 2 + x, h - cell / 2 - board + y, RGB(255, 255, 255));
                SetPixel(dc, w - cell / 2 - board + x, h - cell / 2 - board + y, RGB(255, 255, 255));
            }

    char setting[96];
    if (ScreenHz > 1)
        sprintf(setting, "%d x %d x %d bits, %d Hz", ScreenWidth, ScreenHeight, ScreenBits, ScreenHz);
    else
        sprintf(setting, "%d x %d x %d bits, default rate", ScreenWidth, ScreenHeight, ScreenBits);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(255, 255, 255));
    CentredText(dc, h / 2 - 8, setting);
    DrawCountdown(dc);
}

LRESULT CALLBACK CardProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(wnd, &ps);
        DrawCard(dc);
        EndPaint(wnd, &ps);
        return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        EndedByUser = true;
        DestroyWindow(wnd);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

int ElapsedSeconds()
{
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (int)((now.QuadPart - StartCount.QuadPart) / CountsPerSecond.QuadPart);
}

// Keys and buttons read from the asynchronous state too, so a scripted
// keyboard (or a key that reached no window) ends the card as well.
SHORT KeyWasDown[256];

bool NewKeyDown()
{
    bool pressed = false;
    for (int vk = 1; vk < 256; ++vk) {
        SHORT state = GetAsyncKeyState(vk);
        if ((state & 0x8000) && !(KeyWasDown[vk] & 0x8000))
            pressed = true;
        KeyWasDown[vk] = state;
    }
    return pressed;
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    ReadSetting();
    QueryPerformanceFrequency(&CountsPerSecond);
    QueryPerformanceCounter(&StartCount);
    for (int vk = 1; vk < 256; ++vk)
        KeyWasDown[vk] = GetAsyncKeyState(vk);  // keys held as the card opens do not end it

    WNDCLASSA wc;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = CardProc;
    wc.hInstance = instance;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = CardClass;
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST, CardClass, "Marlop", WS_POPUP | WS_VISIBLE, 0, 0, ScreenWidth,
                               ScreenHeight, NULL, NULL, instance, NULL);
    if (!wnd)
        return 1;
    ShowCursor(FALSE);
    UpdateWindow(wnd);

    bool running = true;
    while (running) {
        MSG msg;
        while (PeekMessageA(&msg, NULL, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                running = false;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (!running)
            break;
        if (NewKeyDown()) {
            EndedByUser = true;
            DestroyWindow(wnd);
            continue;
        }
        int left = CardSeconds - ElapsedSeconds();
        if (left <= 0) {
            DestroyWindow(wnd);
            continue;
        }
        if (left != SecondsLeft) {
            SecondsLeft = left;
            HDC dc = GetDC(wnd);
            DrawCountdown(dc);
            ReleaseDC(wnd, dc);
        }
        Sleep(15);
    }
    ShowCursor(TRUE);
    return EndedByUser ? 0 : 3;
}
