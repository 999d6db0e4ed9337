// Dialog base units from the real metrics of the system font, measured once:
// the average width of the 52 letters, rounded as Windows rounds it, and the
// cell height.
#include <windows.h>

namespace {

LONG measure()
{
    HDC dc = GetDC(nullptr);
    if (!dc)
        return MAKELONG(8, 16);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    SIZE size{};
    TEXTMETRICA metrics{};
    GetTextExtentPoint32A(dc, letters, 52, &size);
    GetTextMetricsA(dc, &metrics);
    SelectObject(dc, previous);
    ReleaseDC(nullptr, dc);
    int width = int((size.cx / 26 + 1) / 2);
    int height = int(metrics.tmHeight);
    return MAKELONG(width > 0 ? width : 8, height > 0 ? height : 16);
}

}  // namespace

LONG GetDialogBaseUnits(void)
{
    static const LONG units = measure();
    return units;
}
