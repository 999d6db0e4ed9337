// The palette, the test picture and its copies in memory. The picture lives
// on screen only until the first progress draw; what lasts are PictureBitmap
// (the stepped shapes, for test 1 and the progress screen) and BandBitmap
// (the colour band the progress screen restores).
#include "runner.h"
#include <stdlib.h>

void FillTestPaletteEntries(PALETTEENTRY entries[256])
{
    for (int n = 0; n < 256; ++n) {
        entries[n].peRed = (BYTE)(36 * (n / 32));
        entries[n].peGreen = (BYTE)(36 * ((n / 4) % 8));
        entries[n].peBlue = (BYTE)(85 * (n % 4));
        entries[n].peFlags = PC_RESERVED;
    }
    // The sixteen standard colours: bits 2, 1, 0 of k give red, green, blue
    // at half strength; k + 8 is the bright one. 7 is silver, 8 grey.
    for (int k = 0; k < 8; ++k) {
        BYTE r = (k & 4) ? 128 : 0, g = (k & 2) ? 128 : 0, b = (k & 1) ? 128 : 0;
        BYTE add = k == 7 ? 64 : 0;
        PALETTEENTRY& dim = entries[k];
        dim.peRed = r ? r + add : 0;
        dim.peGreen = g ? g + add : 0;
        dim.peBlue = b ? b + add : 0;
        PALETTEENTRY& bright = entries[k + 8];
        if (k == 0) {
            bright.peRed = bright.peGreen = bright.peBlue = 128;
        } else {
            bright.peRed = r ? 255 : 0;
            bright.peGreen = g ? 255 : 0;
            bright.peBlue = b ? 255 : 0;
        }
        dim.peFlags = bright.peFlags = PC_RESERVED;
    }
}

static void MakeTestPalette(HDC dc)
{
    LOGPALETTE* record = (LOGPALETTE*)calloc(1, sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
    if (!record)
        return;
    record->palVersion = 0x300;
    record->palNumEntries = 256;
    FillTestPaletteEntries(record->palPalEntry);
    TestPalette = CreatePalette(record);
    free(record);
    PreviousPalette = SelectPalette(dc, TestPalette, FALSE);
    RealizePalette(dc);
}

// A rectangle, an ellipse and a rectangle per step, each step a little lower
// and larger, in 8-pixel pens whose colours walk through the palette.
static void DrawSteppedShapes(HDC dc)
{
    const int mx = MarginX, my = MarginY;
    int g = 0, m = 2;
    for (int i = 0; 20 + i < (2 * ScreenWidth) / 11; ++i) {
        HPEN pen = CreatePen(PS_SOLID, 8, PALETTEINDEX(g));
        HGDIOBJ previous = SelectObject(dc, pen);
        const int top = my + i, bottom = my + 1 + (3 * i) / 2;
        Rectangle(dc, mx + 94 + 3 * i, top, mx + 95 + 2 * i + (3 * i) / 2, bottom);
        Ellipse(dc, mx + 54 + 2 * i, top, mx + 55 + i + (3 * i) / 2, bottom);
        Rectangle(dc, mx + 16 + i, top, mx + 18 + (3 * i) / 2, bottom);
        SelectObject(dc, previous);
        DeleteObject(pen);
        g += m;
        if (g > 220) {
            g = 1;
            m = 1;
        } else if (g == 16) {
            g = 170;
            m = 3;
        }
    }
}

// Twelve nested one-pixel frames graded from index 180 to 224; the block's
// top is placed from the screen width.
static void DrawFramedBlock(HDC dc)
{
    const int mx = MarginX, my = MarginY, W = ScreenWidth, H = ScreenHeight;
    for (int k = 0; k < 12; ++k) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(180 + 4 * k));
        HGDIOBJ previous = SelectObject(dc, pen);
        Rectangle(dc, mx + k, my + W / 4 + 50 + k, mx + W / 4 - k, my + W / 4 + 50 + H / 4 - k);
        SelectObject(dc, previous);
        DeleteObject(pen);
    }
}

// A memory DC holding a width x height bitmap compatible with the window.
static void MakeMemoryCopy(HDC dc, int width, int height, HDC& memoryDC, HBITMAP& bitmap)
{
    bitmap = CreateDiscardableBitmap(dc, width, height);
    memoryDC = CreateCompatibleDC(dc);
    SelectObject(memoryDC, bitmap);
}

// Column x of the band ends up as one line in index (x - left) mod 257.
static void DrawColourBand(HDC dc)
{
    const RECT& band = RectMiddleBand;
    int n = 0;
    for (int x = band.left; x <= band.right; ++x) {
        HPEN pen = CreatePen(PS_SOLID, 0, PALETTEINDEX(n));
        HGDIOBJ previous = SelectObject(dc, pen);
        Rectangle(dc, x, band.top, band.right, band.bottom);
        SelectObject(dc, previous);
        DeleteObject(pen);
        if (++n > 256)
            n = 0;
    }
}

void SetUpPicture(HWND window, HDC dc)
{
    const int mx = MarginX, my = MarginY, W = ScreenWidth, H = ScreenHeight;
    GetClientRect(window, &RectClient);
    MakeTestPalette(dc);

    FillArea(dc, 0, RectClient);
    DrawSteppedShapes(dc);
    DrawFramedBlock(dc);
    const int copyWidth = W / 4 - 28, copyHeight = H / 4 - 28;
    BitBlt(dc, mx + 14, my + W / 4 + 64, copyWidth, copyHeight, dc, mx + 12, my, SRCCOPY);
    MakeMemoryCopy(dc, copyWidth, copyHeight, PictureDC, PictureBitmap);
    BitBlt(PictureDC, 0, 0, copyWidth, copyHeight, dc, mx + 12, my, SRCCOPY);

    DrawColourBand(dc);
    const RECT& band = RectMiddleBand;
    MakeMemoryCopy(dc, band.right - band.left, band.bottom - band.top, BandDC, BandBitmap);
    BitBlt(BandDC, 0, 0, band.right - band.left, band.bottom - band.top, dc, band.left, band.top, SRCCOPY);

    for (int k = 0; k <= 8; ++k) {
        ResultSet[k] = 0.0;
        PassTotal[k] = 0;
    }
}

void TakeSnapshot(HDC dc)
{
    const RECT& area = RectTopRight;
    const int width = area.right - area.left, height = area.bottom - area.top;
    MakeMemoryCopy(dc, width, height, SnapshotDC, SnapshotBitmap);
    BitBlt(SnapshotDC, 0, 0, width, height, dc, area.left, area.top, SRCCOPY);
}
