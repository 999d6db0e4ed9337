// A memory DC over a bitmap of chosen depth, and a picture of its pixels as
// text (one character per pixel) so that expected shapes read as drawings.
#pragma once
#include "gdi32/dc_access.h"
#include <windows.h>
#include <string>

namespace gdi_test {

inline constexpr int kAllBits[] = {8, 16, 24, 32};

class Canvas {
public:
    Canvas(int width, int height, int bits) : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = w32::gdi::create_bitmap_with_bits(width, height, bits);
        previous_ = SelectObject(dc_, bitmap_);
    }
    ~Canvas()
    {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear(COLORREF colour)
    {
        HBRUSH brush = CreateSolidBrush(colour);
        RECT all{0, 0, width_, height_};
        FillRect(dc_, &all, brush);
        DeleteObject(brush);
    }

    // '.' where the pixel reads as background, '#' where it reads as ink,
    // '?' for anything else; rows end in '\n'.
    std::string picture(COLORREF background = RGB(0, 0, 0), COLORREF ink = RGB(255, 255, 255)) const
    {
        std::string out;
        for (int y = 0; y < height_; ++y) {
            for (int x = 0; x < width_; ++x) {
                const COLORREF c = GetPixel(dc_, x, y);
                out += c == background ? '.' : c == ink ? '#' : '?';
            }
            out += '\n';
        }
        return out;
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
};

// Selects an object for a scope and deletes it afterwards.
class Selected {
public:
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object), previous_(SelectObject(dc, object)) {}
    ~Selected()
    {
        SelectObject(dc_, previous_);
        DeleteObject(object_);
    }
    Selected(const Selected&) = delete;
    Selected& operator=(const Selected&) = delete;

private:
    HDC dc_;
    HGDIOBJ object_, previous_;
};

// Joins rows into a picture with '\n' after each.
inline std::string rows(std::initializer_list<const char*> lines)
{
    std::string out;
    for (const char* line : lines) (out += line) += '\n';
    return out;
}

}  // namespace gdi_test
