// Placeholders for calls not yet written; each is removed when the real one lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <windows.h>

ATOM RegisterClassA(const WNDCLASSA* wc) { return 0; }
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) { return 0; }
BOOL DestroyWindow(HWND wnd) { return 0; }
BOOL ShowWindow(HWND wnd, int cmdShow) { return 0; }
BOOL UpdateWindow(HWND wnd) { return 0; }
BOOL InvalidateRect(HWND wnd, const RECT* rect, BOOL erase) { return 0; }
BOOL IsWindow(HWND wnd) { return 0; }
BOOL SetWindowTextA(HWND wnd, LPCSTR text) { return 0; }
int GetWindowTextA(HWND wnd, LPSTR text, int max) { return 0; }
BOOL GetClientRect(HWND wnd, LPRECT rect) { return 0; }
BOOL GetWindowRect(HWND wnd, LPRECT rect) { return 0; }
LRESULT DefWindowProcA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }
LRESULT SendMessageA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }
BOOL PostMessageA(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) { return 0; }
void PostQuitMessage(int exitCode) {}
BOOL PeekMessageA(LPMSG msg, HWND wnd, UINT filterMin, UINT filterMax, UINT removeFlags) { return 0; }
BOOL GetMessageA(LPMSG msg, HWND wnd, UINT filterMin, UINT filterMax) { return 0; }
BOOL TranslateMessage(const MSG* msg) { return 0; }
LRESULT DispatchMessageA(const MSG* msg) { return 0; }
HDC GetDC(HWND wnd) { return 0; }
int ReleaseDC(HWND wnd, HDC dc) { return 0; }
HDC BeginPaint(HWND wnd, LPPAINTSTRUCT ps) { return 0; }
BOOL EndPaint(HWND wnd, const PAINTSTRUCT* ps) { return 0; }
int GetSystemMetrics(int index) { return 0; }
int ShowCursor(BOOL show) { return 0; }
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) { return 0; }
SHORT GetAsyncKeyState(int key) { return 0; }
HICON LoadIconA(HINSTANCE instance, LPCSTR name) { return 0; }
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) { return 0; }
BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) { return 0; }
BOOL SetRectEmpty(LPRECT rect) { return 0; }
BOOL CopyRect(LPRECT dst, const RECT* src) { return 0; }
BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) { return 0; }
BOOL IsRectEmpty(const RECT* rect) { return 0; }
BOOL OffsetRect(LPRECT rect, int dx, int dy) { return 0; }
BOOL InflateRect(LPRECT rect, int dx, int dy) { return 0; }
BOOL PtInRect(const RECT* rect, POINT pt) { return 0; }
int FillRect(HDC dc, const RECT* rect, HBRUSH brush) { return 0; }
