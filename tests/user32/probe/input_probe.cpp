// A small program that the input script drives from outside: three buttons
// ("One" 101, "Two" 102, a check box 103) that report their commands on
// stdout. One adds a hidden control (the tree changes, no pixel does), Two
// renames One. After its loop it closes its window, looking at the queue no
// more, and returns 0: only the snapshot at exit can show that.
#include <windows.h>
#include <cstdio>
#include <cstdlib>

namespace {

HWND one = nullptr;

LRESULT CALLBACK ProbeProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        std::printf("command %d\n", int(LOWORD(wParam)));
        std::fflush(stdout);
        // After the button has drawn itself let go: this changes no pixel.
        if (LOWORD(wParam) == 101)
            PostMessageA(wnd, WM_USER + 1, 0, 0);
        if (LOWORD(wParam) == 102)
            SetWindowTextA(one, "Uno");
        return 0;
    case WM_USER + 1:
        CreateWindowExA(0, "STATIC", "later", WS_CHILD, 300, 200, 40, 20, wnd, HMENU(150), nullptr, nullptr);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(wnd, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int show)
{
    const char* script = std::getenv("W32_INPUT");
    std::printf("input %s\n", script ? script : "(none)");
    std::fflush(stdout);
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ProbeProc;
    wc.hInstance = instance;
    wc.hbrBackground = HBRUSH(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "InputProbe";
    if (!RegisterClassA(&wc))
        return 1;
    HWND wnd = CreateWindowExA(0, "InputProbe", "Input probe", WS_CAPTION | WS_SYSMENU, 0, 0, 400, 300, nullptr,
                               nullptr, instance, nullptr);
    one = CreateWindowExA(0, "BUTTON", "One", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 80, 24, wnd, HMENU(101),
                          instance, nullptr);
    CreateWindowExA(0, "BUTTON", "Two", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 100, 10, 80, 24, wnd, HMENU(102),
                    instance, nullptr);
    CreateWindowExA(0, "BUTTON", "Check", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 10, 50, 120, 20, wnd, HMENU(103),
                    instance, nullptr);
    ShowWindow(wnd, show);
    UpdateWindow(wnd);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    DestroyWindow(wnd);
    return 0;
}
