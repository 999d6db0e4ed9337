// gdiprobe: draws a catalogue of small GDI cases, each into a fresh bitmap
// compatible with the screen, reads every pixel back with GetPixel and writes
// each case as a PPM. Built against our layer and against real Windows GDI,
// its output lets bench/gdi_compare.sh put the two side by side, pixel by pixel.
//
// Command tail: [FOLDER [PREFIX]]. FOLDER (default: the current folder) gets
// one NAME.ppm per case and index.txt listing the cases in order; PREFIX keeps
// only the cases whose name starts with it.
#include <windows.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

enum { Size = 48 };

static const COLORREF White = RGB(255, 255, 255);
static const COLORREF Red = RGB(255, 0, 0);
static const COLORREF Blue = RGB(0, 0, 255);
static const COLORREF Black = RGB(0, 0, 0);

static char Folder[200] = ".";
static char Prefix[64] = "";
static HDC ScreenDC;
static HPALETTE ProbePalette;
static FILE* IndexFile;

// One case as it is drawn: the DC, a second DC holding a pattern (a blit
// source), the clip a text case promised, and call results worth comparing.
struct Probe {
    HDC dc;
    HDC pattern;
    RECT clip;
    bool hasClip;
    char values[600];
    size_t used;
};

static void Note(Probe& p, const char* format, ...)
{
    if (p.used >= sizeof p.values - 1)
        return;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(p.values + p.used, sizeof p.values - p.used, format, args);
    va_end(args);
    if (n > 0)
        p.used += (size_t)n < sizeof p.values - p.used ? (size_t)n : sizeof p.values - 1 - p.used;
}

// ------------------------------------------------------------ drawing helpers

// Pen and brush made, selected, used and deleted around one call, as Tarnel does.
struct Tools {
    HDC dc;
    HGDIOBJ oldPen, oldBrush;
    HPEN pen;
    HBRUSH brush;
    Tools(HDC d, int penWidth, COLORREF penColour, COLORREF brushColour, bool nullPen, bool nullBrush)
        : dc(d), pen(nullptr), brush(nullptr)
    {
        if (nullPen) {
            oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
        } else {
            pen = CreatePen(PS_SOLID, penWidth, penColour);
            oldPen = SelectObject(dc, pen);
        }
        if (nullBrush) {
            oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
        } else {
            brush = CreateSolidBrush(brushColour);
            oldBrush = SelectObject(dc, brush);
        }
    }
    ~Tools()
    {
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        if (pen)
            DeleteObject(pen);
        if (brush)
            DeleteObject(brush);
    }
};

enum Fill { PenOnly, BrushOnly, PenAndBrush };

static void Rect(HDC dc, Fill fill, int width, int l, int t, int r, int b)
{
    Tools tools(dc, width, Red, Blue, fill == BrushOnly, fill == PenOnly);
    Rectangle(dc, l, t, r, b);
}

static void Oval(HDC dc, Fill fill, int width, int l, int t, int r, int b)
{
    Tools tools(dc, width, Red, Blue, fill == BrushOnly, fill == PenOnly);
    Ellipse(dc, l, t, r, b);
}

static void Line(HDC dc, int width, COLORREF colour, int x0, int y0, int x1, int y1)
{
    Tools tools(dc, width, colour, White, false, true);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

// A pattern where every pixel differs from its neighbours, so a blit that is
// off by one shows everywhere.
static void DrawPattern(HDC dc)
{
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x)
            SetPixel(dc, x, y, RGB(x * 5, y * 5, ((x + y) & 1) ? 224 : 64));
}

// ---------------------------------------------------------------- the cases

typedef void (*DrawCase)(Probe& p, int arg);

static void RectCase(Probe& p, int arg)
{
    static const int boxes[][4] = {
        {5, 6, 40, 30},    // 0 plain
        {10, 10, 10, 30},  // 1 empty width
        {10, 10, 30, 10},  // 2 empty height
        {10, 10, 11, 11},  // 3 one pixel
        {10, 10, 12, 12},  // 4 two by two
        {10, 10, 13, 13},  // 5 three by three
        {30, 30, 10, 10},  // 6 inverted both ways
        {30, 10, 10, 30},  // 7 inverted across
        {-10, -10, 20, 60},// 8 clipped top left and bottom
        {30, 20, 70, 40},  // 9 clipped right
        {60, 60, 80, 80},  // 10 outside
    };
    int box = arg % 100, fill = arg / 100;
    Rect(p.dc, (Fill)fill, 1, boxes[box][0], boxes[box][1], boxes[box][2], boxes[box][3]);
}

static void RectWideCase(Probe& p, int arg)
{
    int width = arg % 100;
    Rect(p.dc, (Fill)(arg / 100), width, 10, 10, 38, 35);
}

static void RectPenZeroCase(Probe& p, int)
{
    Rect(p.dc, PenAndBrush, 0, 5, 6, 40, 30);
}

static void EllipseSizeCase(Probe& p, int size)
{
    Oval(p.dc, PenAndBrush, 1, 4, 4, 4 + size, 4 + size);
}

static void EllipseShapeCase(Probe& p, int arg)
{
    int w = arg / 100, h = arg % 100;
    Oval(p.dc, PenAndBrush, 1, 3, 3, 3 + w, 3 + h);
}

static void EllipseWideCase(Probe& p, int arg)
{
    Oval(p.dc, (Fill)(arg / 100), arg % 100, 8, 8, 40, 35);
}

static void EllipseMiscCase(Probe& p, int arg)
{
    switch (arg) {
    case 0: Oval(p.dc, PenOnly, 1, 6, 8, 41, 33); break;
    case 1: Oval(p.dc, BrushOnly, 1, 6, 8, 41, 33); break;
    case 2: Oval(p.dc, PenAndBrush, 1, 41, 33, 6, 8); break;     // inverted
    case 3: Oval(p.dc, PenAndBrush, 1, -12, -9, 30, 30); break;  // clipped
    case 4: Oval(p.dc, PenAndBrush, 1, 10, 10, 10, 30); break;   // empty
    case 5: Oval(p.dc, PenAndBrush, 0, 6, 8, 41, 33); break;     // cosmetic pen
    }
}

static void EndPoint(int k, int radius, int* x, int* y)
{
    double angle = k * 3.14159265358979323846 / 8.0;
    *x = 24 + (int)floor(radius * cos(angle) + 0.5);
    *y = 24 + (int)floor(radius * sin(angle) + 0.5);
}

static void LineDirectionCase(Probe& p, int k)
{
    int x, y;
    EndPoint(k, 20, &x, &y);
    Line(p.dc, 0, Black, 24, 24, x, y);
}

// One line per octant at a slope that is neither axis nor diagonal; arg + 100
// draws it from the far end back to the centre.
static void LineOctantCase(Probe& p, int arg)
{
    static const int ends[8][2] = {{44, 31}, {31, 44}, {17, 44}, {4, 31}, {4, 17}, {17, 4}, {31, 4}, {44, 17}};
    const int* e = ends[arg % 100];
    if (arg >= 100)
        Line(p.dc, 0, Black, e[0], e[1], 24, 24);
    else
        Line(p.dc, 0, Black, 24, 24, e[0], e[1]);
}

static void LineShortCase(Probe& p, int)
{
    // Lengths 0 to 3 in the four axis directions and the four diagonals.
    static const int dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    for (int d = 0; d < 8; ++d)
        for (int len = 0; len <= 3; ++len) {
            int x = 5 + 11 * len, y = 3 + 6 * d;
            if (dirs[d][0] < 0)
                x += 3;
            if (dirs[d][1] < 0)
                y += 3;
            Line(p.dc, 0, Red, x, y, x + len * dirs[d][0], y + len * dirs[d][1]);
        }
}

static void LineClipCase(Probe& p, int arg)
{
    switch (arg) {
    case 0: Line(p.dc, 0, Black, -1000, -333, 1000, 400); break;
    case 1: Line(p.dc, 0, Black, 47, -20, -30, 60); break;
    case 2: Line(p.dc, 0, Black, -5, 10, 60, 10); break;
    case 3: Line(p.dc, 0, Black, 20, -5, 20, 60); break;
    case 4: Line(p.dc, 0, Black, 30, 60, 35, -90); break;
    case 5: Line(p.dc, 0, Black, 0, 0, 48, 48); break;
    case 6: Line(p.dc, 0, Black, 100, 100, 60, 60); break;  // wholly outside
    }
}

static void LinePolyCase(Probe& p, int)
{
    // The current position carries from one LineTo to the next, as in the
    // frame-rate test; MoveToEx reports where it was.
    Tools tools(p.dc, 0, Blue, White, false, true);
    POINT was;
    MoveToEx(p.dc, 3, 3, &was);
    Note(p, "start=%ld,%ld ", (long)was.x, (long)was.y);
    static const int points[][2] = {{40, 5}, {10, 44}, {44, 40}, {3, 20}, {24, 2}, {24, 46}, {3, 3}};
    for (const auto& pt : points)
        LineTo(p.dc, pt[0], pt[1]);
    MoveToEx(p.dc, 0, 0, &was);
    Note(p, "end=%ld,%ld", (long)was.x, (long)was.y);
}

static void LineWideCase(Probe& p, int width)
{
    Line(p.dc, width, Red, 6, 10, 40, 30);
    Line(p.dc, width, Blue, 10, 40, 40, 40);
}

static void PixelCase(Probe& p, int arg)
{
    if (arg == 0) {
        for (int i = 0; i < Size; i += 3)
            SetPixel(p.dc, i, (i * 7) % Size, Red);
        COLORREF a = SetPixel(p.dc, 10, 10, Blue);
        COLORREF b = SetPixel(p.dc, -1, 10, Blue);
        COLORREF c = SetPixel(p.dc, 48, 10, Blue);
        COLORREF d = SetPixel(p.dc, 10, 48, Blue);
        Note(p, "set=%08lX out=%08lX,%08lX,%08lX", (unsigned long)a, (unsigned long)b, (unsigned long)c,
             (unsigned long)d);
    } else if (arg == 1) {
        // Colours off the 16-bit grid: what each format keeps of them.
        static const COLORREF colours[] = {RGB(1, 2, 3), RGB(250, 129, 7), RGB(7, 255, 128), RGB(128, 128, 128),
                                           RGB(192, 192, 192), RGB(31, 63, 95), RGB(254, 254, 254), RGB(8, 4, 8)};
        int i = 0;
        for (COLORREF c : colours) {
            COLORREF set = SetPixel(p.dc, 4 + 5 * i, 20, c);
            COLORREF got = GetPixel(p.dc, 4 + 5 * i, 20);
            Note(p, "%06lX>%06lX/%06lX ", (unsigned long)c, (unsigned long)set, (unsigned long)got);
            ++i;
        }
    } else {
        Note(p, "get=%08lX,%08lX,%08lX,%08lX", (unsigned long)GetPixel(p.dc, -1, 0),
             (unsigned long)GetPixel(p.dc, 48, 0), (unsigned long)GetPixel(p.dc, 0, 48),
             (unsigned long)GetPixel(p.dc, 0, -1));
    }
}

static void BltCase(Probe& p, int arg)
{
    HDC dc = p.dc;
    if (arg >= 1 && arg <= 8)
        DrawPattern(dc);
    switch (arg) {
    case 0: BitBlt(dc, 5, 7, 30, 25, p.pattern, 3, 4, SRCCOPY); break;
    // One DC onto itself, overlapping every way: the copy must behave as if
    // the source had been read first.
    case 1: BitBlt(dc, 10, 6, 30, 30, dc, 4, 4, SRCCOPY); break;    // right and down
    case 2: BitBlt(dc, 3, 5, 30, 30, dc, 10, 10, SRCCOPY); break;   // left and up
    case 3: BitBlt(dc, 9, 3, 30, 30, dc, 4, 12, SRCCOPY); break;    // right and up
    case 4: BitBlt(dc, 5, 11, 30, 30, dc, 12, 3, SRCCOPY); break;   // left and down
    case 5: BitBlt(dc, 1, 0, 47, 48, dc, 0, 0, SRCCOPY); break;     // one pixel right
    case 6: BitBlt(dc, 0, 0, 47, 48, dc, 1, 0, SRCCOPY); break;     // one pixel left
    case 7: BitBlt(dc, 0, 1, 48, 47, dc, 0, 0, SRCCOPY); break;     // one row down
    case 8: BitBlt(dc, 0, 0, 48, 47, dc, 0, 1, SRCCOPY); break;     // one row up
    case 9: BitBlt(dc, 30, 30, 40, 40, p.pattern, 0, 0, SRCCOPY); break;   // clipped by the target
    case 10: BitBlt(dc, -10, -5, 40, 40, p.pattern, 0, 0, SRCCOPY); break;
    case 11: BitBlt(dc, 4, 4, 40, 40, p.pattern, -8, -6, SRCCOPY); break;  // source partly outside
    case 12: BitBlt(dc, 4, 4, 40, 40, p.pattern, 20, 24, SRCCOPY); break;
    case 13: BitBlt(dc, 5, 5, 30, 20, nullptr, 0, 0, BLACKNESS); break;
    case 14:
        BitBlt(dc, 0, 0, Size, Size, p.pattern, 0, 0, SRCCOPY);
        BitBlt(dc, 5, 5, 30, 20, nullptr, 0, 0, WHITENESS);
        break;
    case 15: {
        HBRUSH brush = CreateSolidBrush(Blue);
        HGDIOBJ old = SelectObject(dc, brush);
        BitBlt(dc, 5, 5, 30, 20, nullptr, 0, 0, PATCOPY);
        SelectObject(dc, old);
        DeleteObject(brush);
        break;
    }
    case 16: BitBlt(dc, 10, 10, 0, 20, p.pattern, 0, 0, SRCCOPY); break;   // empty
    }
}

static void UsePalette(HDC dc)
{
    SelectPalette(dc, ProbePalette, FALSE);
    RealizePalette(dc);
}

// Sixteen by sixteen cells of three pixels: every palette index once.
static void PaletteCase(Probe& p, int arg)
{
    if (arg != 2)
        UsePalette(p.dc);
    for (int n = 0; n < 256; ++n) {
        int x = 3 * (n % 16), y = 3 * (n / 16);
        COLORREF colour = PALETTEINDEX(n);
        if (arg == 1) {
            for (int i = 0; i < 9; ++i)
                SetPixel(p.dc, x + i % 3, y + i / 3, colour);
        } else if (arg == 3) {
            Line(p.dc, 0, colour, x, y + 1, x + 3, y + 1);
        } else {
            Tools tools(p.dc, 1, colour, colour, false, false);
            Rectangle(p.dc, x, y, x + 3, y + 3);
        }
    }
}

static void TextCase(Probe& p, int arg)
{
    HDC dc = p.dc;
    static const RECT full = {0, 0, Size, Size};
    RECT rc = full;
    const char* text = "Abg";
    UINT options = ETO_CLIPPED;
    int x = 2, y = 2;
    UINT count = 0;
    switch (arg) {
    case 0: options = 0; break;
    case 1: break;
    case 2: SetRect(&rc, 5, 5, 30, 14); text = "WWWWWW"; x = 0; y = 0; break;
    case 3: SetRect(&rc, 30, 30, 10, 10); break;                        // inverted: nothing shows
    case 4:
        SetBkColor(dc, Blue);
        SetTextColor(dc, White);
        SetRect(&rc, 4, 4, 40, 30);
        options = ETO_OPAQUE | ETO_CLIPPED;
        x = 6; y = 8;
        break;
    case 5: SetBkMode(dc, TRANSPARENT); SetTextColor(dc, Red); break;
    case 6: text = "Hello"; count = 2; break;                          // count shorter than text
    case 7: SetRect(&rc, 0, 0, 48, 48); text = "WWWWWWWWWW"; x = -7; y = 36; break;
    }
    if (!count)
        count = (UINT)strlen(text);
    ExtTextOutA(dc, x, y, options, &rc, text, count, nullptr);
    SIZE extent;
    GetTextExtentPoint32A(dc, text, (int)count, &extent);
    TEXTMETRICA tm;
    GetTextMetricsA(dc, &tm);
    Note(p, "extent=%ld,%ld height=%ld", (long)extent.cx, (long)extent.cy, (long)tm.tmHeight);
    // The layout check compares against the rectangle as GDI orders it.
    p.clip = full;
    if (options & ETO_CLIPPED)
        SetRect(&p.clip, rc.left < rc.right ? rc.left : rc.right, rc.top < rc.bottom ? rc.top : rc.bottom,
                rc.left < rc.right ? rc.right : rc.left, rc.top < rc.bottom ? rc.bottom : rc.top);
    p.hasClip = true;
}

// -------------------------------------------------------------- run and write

static void WriteCase(const char* name, const Probe& p, const unsigned char* rgb)
{
    char path[300];
    snprintf(path, sizeof path, "%s/%s.ppm", Folder, name);
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    fprintf(f, "P6\n# gdiprobe case=%s bits=%d\n", name, GetDeviceCaps(ScreenDC, BITSPIXEL));
    if (p.hasClip)
        fprintf(f, "# clip %ld %ld %ld %ld\n", (long)p.clip.left, (long)p.clip.top, (long)p.clip.right,
                (long)p.clip.bottom);
    if (p.used)
        fprintf(f, "# values %s\n", p.values);
    fprintf(f, "%d %d\n255\n", Size, Size);
    fwrite(rgb, 1, 3 * Size * Size, f);
    fclose(f);
    if (IndexFile)
        fprintf(IndexFile, "%s\n", name);
}

static HBITMAP PatternBitmap;
static HDC PatternDC;

static void RunCase(const char* name, DrawCase draw, int arg)
{
    if (strncmp(name, Prefix, strlen(Prefix)) != 0)
        return;
    HBITMAP bitmap = CreateCompatibleBitmap(ScreenDC, Size, Size);
    HDC dc = CreateCompatibleDC(ScreenDC);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HPALETTE oldPalette = SelectPalette(dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
    static const RECT full = {0, 0, Size, Size};
    FillRect(dc, &full, (HBRUSH)GetStockObject(WHITE_BRUSH));

    Probe p;
    memset(&p, 0, sizeof p);
    p.dc = dc;
    p.pattern = PatternDC;
    draw(p, arg);
    GdiFlush();

    static unsigned char rgb[3 * Size * Size];
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            unsigned char* out = rgb + 3 * (y * Size + x);
            out[0] = GetRValue(c);
            out[1] = GetGValue(c);
            out[2] = GetBValue(c);
        }
    WriteCase(name, p, rgb);

    SelectPalette(dc, oldPalette, FALSE);
    SelectObject(dc, oldBitmap);
    DeleteDC(dc);
    DeleteObject(bitmap);
}

static void RunCatalogue()
{
    char name[64];
    static const char* fills[] = {"pen", "brush", "both"};
    static const char* boxes[] = {"plain", "emptyw", "emptyh", "1x1", "2x2", "3x3",
                                  "inverted", "invertedx", "clipped", "clipright", "outside"};
    for (int fill = 0; fill < 3; ++fill)
        for (int box = 0; box < 11; ++box) {
            snprintf(name, sizeof name, "rect_%s_%s", fills[fill], boxes[box]);
            RunCase(name, RectCase, 100 * fill + box);
        }
    RunCase("rect_pen0", RectPenZeroCase, 0);
    for (int fill = 0; fill < 3; fill += 2)
        for (int w = 2; w <= 8; ++w) {
            snprintf(name, sizeof name, "rect_wide%d_%s", w, fills[fill]);
            RunCase(name, RectWideCase, 100 * fill + w);
        }

    for (int s = 1; s <= 30; ++s) {
        snprintf(name, sizeof name, "ellipse_size%02d", s);
        RunCase(name, EllipseSizeCase, s);
    }
    static const int shapes[][2] = {{7, 12}, {12, 7}, {8, 13}, {13, 8}, {30, 5}, {5, 30},
                                    {2, 9}, {9, 2}, {31, 17}, {40, 20}, {3, 40}, {42, 41}};
    for (const auto& s : shapes) {
        snprintf(name, sizeof name, "ellipse_%dx%d", s[0], s[1]);
        RunCase(name, EllipseShapeCase, 100 * s[0] + s[1]);
    }
    for (int fill = 0; fill < 3; fill += 2)
        for (int w = 2; w <= 8; ++w) {
            snprintf(name, sizeof name, "ellipse_wide%d_%s", w, fills[fill]);
            RunCase(name, EllipseWideCase, 100 * fill + w);
        }
    static const char* ellipses[] = {"pen", "brush", "inverted", "clipped", "empty", "pen0"};
    for (int i = 0; i < 6; ++i) {
        snprintf(name, sizeof name, "ellipse_%s", ellipses[i]);
        RunCase(name, EllipseMiscCase, i);
    }

    for (int k = 0; k < 16; ++k) {
        snprintf(name, sizeof name, "line_dir%02d", k);
        RunCase(name, LineDirectionCase, k);
    }
    for (int k = 0; k < 8; ++k) {
        snprintf(name, sizeof name, "line_octant%d", k);
        RunCase(name, LineOctantCase, k);
        snprintf(name, sizeof name, "line_octant%d_back", k);
        RunCase(name, LineOctantCase, 100 + k);
    }
    RunCase("line_short", LineShortCase, 0);
    for (int k = 0; k < 7; ++k) {
        snprintf(name, sizeof name, "line_clip%d", k);
        RunCase(name, LineClipCase, k);
    }
    RunCase("line_poly", LinePolyCase, 0);
    for (int w = 2; w <= 5; ++w) {
        snprintf(name, sizeof name, "line_wide%d", w);
        RunCase(name, LineWideCase, w);
    }

    RunCase("pixel_set", PixelCase, 0);
    RunCase("pixel_colours", PixelCase, 1);
    RunCase("pixel_outside", PixelCase, 2);

    static const char* blits[] = {"copy", "overlap_rd", "overlap_lu", "overlap_ru", "overlap_ld",
                                  "shift_right", "shift_left", "shift_down", "shift_up", "clip_dst_br",
                                  "clip_dst_tl", "clip_src_tl", "clip_src_br", "blackness", "whiteness",
                                  "patcopy", "empty"};
    for (int i = 0; i < 17; ++i) {
        snprintf(name, sizeof name, "blt_%s", blits[i]);
        RunCase(name, BltCase, i);
    }

    RunCase("palette_rect", PaletteCase, 0);
    RunCase("palette_pixel", PaletteCase, 1);
    RunCase("palette_default", PaletteCase, 2);
    RunCase("palette_line", PaletteCase, 3);

    static const char* texts[] = {"plain", "clipped", "clip_part", "clip_inverted", "opaque",
                                  "transparent", "count", "clip_edges"};
    for (int i = 0; i < 8; ++i) {
        snprintf(name, sizeof name, "text_%s", texts[i]);
        RunCase(name, TextCase, i);
    }
}

// Tarnel's own palette rule: 8 reds by 8 greens by 4 blues, the sixteen
// standard colours over the first entries.
static HPALETTE MakeProbePalette()
{
    static struct {
        WORD version, count;
        PALETTEENTRY entries[256];
    } record;
    record.version = 0x300;
    record.count = 256;
    for (int n = 0; n < 256; ++n) {
        PALETTEENTRY& e = record.entries[n];
        e.peRed = (BYTE)(36 * (n / 32));
        e.peGreen = (BYTE)(36 * ((n / 4) % 8));
        e.peBlue = (BYTE)(85 * (n % 4));
        e.peFlags = PC_RESERVED;
    }
    for (int k = 0; k < 8; ++k) {
        BYTE r = (k & 4) ? 128 : 0, g = (k & 2) ? 128 : 0, b = (k & 1) ? 128 : 0;
        BYTE add = k == 7 ? 64 : 0;
        PALETTEENTRY& dim = record.entries[k];
        dim.peRed = r ? r + add : 0;
        dim.peGreen = g ? g + add : 0;
        dim.peBlue = b ? b + add : 0;
        PALETTEENTRY& bright = record.entries[k + 8];
        bright.peRed = k == 0 ? 128 : r ? 255 : 0;
        bright.peGreen = k == 0 ? 128 : g ? 255 : 0;
        bright.peBlue = k == 0 ? 128 : b ? 255 : 0;
    }
    return CreatePalette((const LOGPALETTE*)&record);
}

// Copies the next blank-separated word of the tail into out (cut to fit).
static const char* NextWord(const char* s, char* out, size_t size)
{
    while (*s == ' ')
        ++s;
    size_t n = 0;
    while (*s && *s != ' ') {
        if (n + 1 < size)
            out[n++] = *s;
        ++s;
    }
    if (n)
        out[n] = 0;
    return s;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR tail, int)
{
    const char* rest = NextWord(tail ? tail : "", Folder, sizeof Folder);
    NextWord(rest, Prefix, sizeof Prefix);

    ScreenDC = GetDC(nullptr);
    ProbePalette = MakeProbePalette();
    PatternBitmap = CreateCompatibleBitmap(ScreenDC, Size, Size);
    PatternDC = CreateCompatibleDC(ScreenDC);
    HGDIOBJ oldPattern = SelectObject(PatternDC, PatternBitmap);
    DrawPattern(PatternDC);

    char path[300];
    snprintf(path, sizeof path, "%s/index.txt", Folder);
    IndexFile = fopen(path, "w");
    RunCatalogue();
    if (IndexFile)
        fclose(IndexFile);

    SelectObject(PatternDC, oldPattern);
    DeleteDC(PatternDC);
    DeleteObject(PatternBitmap);
    DeleteObject(ProbePalette);
    ReleaseDC(nullptr, ScreenDC);
    return 0;
}
