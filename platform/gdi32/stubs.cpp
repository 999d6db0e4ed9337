// Placeholders for calls not yet written; each is removed when the real one lands.
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <windows.h>

// Each call here ignores its arguments, keeps no state and returns zero, which reads as a null
// handle, FALSE, a zero count or the colour black, depending on the return type. Nothing is drawn,
// created or selected.
int GetDeviceCaps(HDC dc, int index) { return 0; }
HGDIOBJ GetStockObject(int object) { return 0; }
HPEN CreatePen(int style, int width, COLORREF colour) { return 0; }
HBRUSH CreateSolidBrush(COLORREF colour) { return 0; }
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { return 0; }
BOOL DeleteObject(HGDIOBJ object) { return 0; }
HPALETTE CreatePalette(const LOGPALETTE* palette) { return 0; }
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground) { return 0; }
UINT RealizePalette(HDC dc) { return 0; }
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) { return 0; }
BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) { return 0; }
// The previous point is not written, so the caller's POINT keeps what it held.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous) { return 0; }
BOOL LineTo(HDC dc, int x, int y) { return 0; }
// Zero is black here, not CLR_INVALID, so a caller testing for CLR_INVALID sees success.
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) { return 0; }
COLORREF GetPixel(HDC dc, int x, int y) { return 0; }
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) { return 0; }
HDC CreateCompatibleDC(HDC dc) { return 0; }
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) { return 0; }
HBITMAP CreateDiscardableBitmap(HDC dc, int width, int height) { return 0; }
BOOL DeleteDC(HDC dc) { return 0; }
BOOL GdiFlush(void) { return 0; }
BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count, const INT* dx) { return 0; }
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count) { return 0; }
// The size is left untouched along with the FALSE; a caller that skips the result reads its own
// old values. GetTextMetricsA treats its metrics the same way.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size) { return 0; }
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) { return 0; }
COLORREF SetTextColor(HDC dc, COLORREF colour) { return 0; }
COLORREF SetBkColor(HDC dc, COLORREF colour) { return 0; }
// Zero is the failure value of this call, not a background mode.
int SetBkMode(HDC dc, int mode) { return 0; }
COLORREF GetTextColor(HDC dc) { return 0; }
COLORREF GetBkColor(HDC dc) { return 0; }
