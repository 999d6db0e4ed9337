// Reading and writing 24-bit RGB images for the pixel tests, and comparing
// a drawn screen with a reference outside masked areas. Header-only: both
// the runner tests and the end-to-end screen tests use it.
#pragma once
#include <png.h>
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows top to bottom, 3 bytes a pixel

    const uint8_t* at(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    uint8_t* at(int x, int y) { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Any PNG, converted to 8-bit RGB; false when it cannot be read.
inline bool ReadPng(const std::string& path, RgbImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        return false;
    png.format = PNG_FORMAT_RGB;
    image.width = (int)png.width;
    image.height = (int)png.height;
    image.rgb.assign(PNG_IMAGE_SIZE(png), 0);
    if (!png_image_finish_read(&png, nullptr, image.rgb.data(), 0, nullptr)) {
        png_image_free(&png);
        return false;
    }
    return true;
}

inline bool WritePng(const std::string& path, const RgbImage& image)
{
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = (png_uint_32)image.width;
    png.height = (png_uint_32)image.height;
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr) != 0;
}

// Binary PPM (P6, maxval 255), as the reference generator and the test
// children write them.
inline bool ReadPpm(const std::string& path, RgbImage& image)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    int maxval = 0;
    bool ok = std::fscanf(file, "P6 %d %d %d", &image.width, &image.height, &maxval) == 3 && maxval == 255 &&
              image.width > 0 && image.height > 0 && image.width < 10000 && image.height < 10000 &&
              std::fgetc(file) != EOF;
    if (ok) {
        image.rgb.assign(size_t(image.width) * image.height * 3, 0);
        ok = std::fread(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    }
    std::fclose(file);
    return ok;
}

inline bool WritePpm(const std::string& path, const RgbImage& image)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    std::fprintf(file, "P6\n%d %d\n255\n", image.width, image.height);
    const bool ok = std::fwrite(image.rgb.data(), 1, image.rgb.size(), file) == image.rgb.size();
    return std::fclose(file) == 0 && ok;
}

// A window's client area read back through GetPixel, written as a PPM: what
// a program drew, whatever the display's format.
inline void WriteClientArea(HDC dc, const RECT& client, const std::string& path)
{
    RgbImage image;
    image.width = client.right - client.left;
    image.height = client.bottom - client.top;
    if (image.width <= 0 || image.height <= 0)
        return;
    image.rgb.resize(size_t(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            uint8_t* p = image.at(x, y);
            p[0] = GetRValue(c), p[1] = GetGValue(c), p[2] = GetBValue(c);
        }
    WritePpm(path, image);
}

struct PixelBox { int left, top, right, bottom; };  // right and bottom exclusive

// How a drawn pixel is held to its reference colour: exact, or through the
// bits a 5-6-5 pixel keeps.
enum class ColourMatch { Exact, Rgb565 };

inline bool SameColour(const uint8_t* a, const uint8_t* b, ColourMatch match)
{
    if (match == ColourMatch::Rgb565)
        return (a[0] >> 3) == (b[0] >> 3) && (a[1] >> 2) == (b[1] >> 2) && (a[2] >> 3) == (b[2] >> 3);
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

struct Comparison {
    long compared = 0, different = 0;
    int firstX = -1, firstY = -1;
    uint8_t drawn[3] = {}, expected[3] = {};
    RgbImage differences;  // the drawn image with differing pixels in magenta
};

// Compares drawn (offset by (dx, dy) into it) with reference over the
// reference's area minus the masks (reference coordinates).
inline Comparison CompareImages(const RgbImage& drawn, int dx, int dy, const RgbImage& reference,
                                int height, const std::vector<PixelBox>& masks, ColourMatch match,
                                bool (*skip)(int x, int y, const uint8_t* expected) = nullptr)
{
    Comparison c;
    c.differences = reference;
    for (int y = 0; y < height && y < reference.height && y + dy < drawn.height; ++y)
        for (int x = 0; x < reference.width && x + dx < drawn.width; ++x) {
            bool masked = false;
            for (const PixelBox& m : masks)
                masked = masked || (x >= m.left && x < m.right && y >= m.top && y < m.bottom);
            const uint8_t* e = reference.at(x, y);
            if (masked || (skip && skip(x, y, e)))
                continue;
            const uint8_t* d = drawn.at(x + dx, y + dy);
            uint8_t* out = c.differences.at(x, y);
            out[0] = d[0], out[1] = d[1], out[2] = d[2];
            ++c.compared;
            if (SameColour(d, e, match))
                continue;
            if (c.different++ == 0) {
                c.firstX = x, c.firstY = y;
                for (int i = 0; i < 3; ++i)
                    c.drawn[i] = d[i], c.expected[i] = e[i];
            }
            out[0] = 255, out[1] = 0, out[2] = 255;
        }
    return c;
}
