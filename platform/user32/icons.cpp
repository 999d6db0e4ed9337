// LoadIconA, LoadCursorA and ShowCursor: icons from the program's compiled
// resources (an icon group naming its images) and the stock set.
#include "user32/icons.h"

#include "user32/resources.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <strings.h>

namespace w32::user {
namespace {

// Handles are small numbers above this base: never a real pointer.
constexpr uintptr_t handle_base = 0x1C000;

struct Entry {
    IconImage image;
    HINSTANCE instance;
    uintptr_t resource_id;  // MAKEINTRESOURCE value, or 0 for a named one
    std::string name;
    bool cursor;
};
std::vector<std::unique_ptr<Entry>> entries;

HICON handle_of(size_t index)
{
    return reinterpret_cast<HICON>(handle_base + index);
}

uint32_t le32(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t le16(const unsigned char* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

bool decode_dib(const unsigned char* data, size_t size, IconImage& image)
{
    if (size < 40 || le32(data) < 40)
        return false;
    uint32_t header = le32(data);
    int width = int(le32(data + 4));
    int height = int(le32(data + 8)) / 2;  // colour rows, then mask rows
    int bits = le16(data + 14);
    uint32_t colours_used = le32(data + 32);
    if (width <= 0 || width > 256 || height <= 0 || height > 256)
        return false;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return false;
    size_t palette_count = bits <= 8 ? (colours_used ? colours_used : (1u << bits)) : 0;
    if (palette_count > 256)
        return false;
    size_t palette_at = header;
    size_t xor_at = palette_at + palette_count * 4;
    size_t xor_stride = ((size_t(width) * bits + 31) / 32) * 4;
    size_t and_at = xor_at + xor_stride * size_t(height);
    size_t and_stride = ((size_t(width) + 31) / 32) * 4;
    bool has_mask = bits != 32 || and_at + and_stride * size_t(height) <= size;
    if (and_at > size || (bits != 32 && and_at + and_stride * size_t(height) > size))
        return false;
    image.width = width;
    image.height = height;
    image.pixels.assign(size_t(width) * size_t(height), 0);
    bool any_alpha = false;
    for (int row = 0; row < height; ++row) {
        const unsigned char* colour = data + xor_at + xor_stride * size_t(height - 1 - row);
        const unsigned char* mask = data + and_at + and_stride * size_t(height - 1 - row);
        for (int x = 0; x < width; ++x) {
            uint32_t argb = 0;
            if (bits <= 8) {
                unsigned index;
                if (bits == 8)
                    index = colour[x];
                else if (bits == 4)
                    index = (colour[x / 2] >> ((x & 1) ? 0 : 4)) & 0xF;
                else
                    index = (colour[x / 8] >> (7 - x % 8)) & 1;
                if (index >= palette_count)
                    index = 0;
                const unsigned char* entry = data + palette_at + index * 4;
                argb = 0xFF000000u | uint32_t(entry[2]) << 16 | uint32_t(entry[1]) << 8 | entry[0];
            } else if (bits == 24) {
                const unsigned char* p = colour + x * 3;
                argb = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
            } else {
                const unsigned char* p = colour + x * 4;
                argb = uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
                any_alpha = any_alpha || p[3] != 0;
            }
            bool transparent = has_mask && ((mask[x / 8] >> (7 - x % 8)) & 1);
            if (bits == 32 && any_alpha)
                transparent = false;
            image.pixels[size_t(row) * size_t(width) + size_t(x)] = transparent ? 0 : argb;
        }
    }
    if (bits == 32 && !any_alpha) {
        for (auto& p : image.pixels)
            if (p)
                p |= 0xFF000000u;
    }
    return true;
}

// ---- the stock set, drawn from simple shapes on a 32 x 32 grid

constexpr uint32_t opaque(COLORREF c)
{
    return 0xFF000000u | uint32_t(GetRValue(c)) << 16 | uint32_t(GetGValue(c)) << 8 | GetBValue(c);
}

void fill_circle(IconImage& img, double cx, double cy, double r, uint32_t colour)
{
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r)
                img.pixels[size_t(y * img.width + x)] = colour;
        }
}

void fill_box(IconImage& img, int left, int top, int right, int bottom, uint32_t colour)
{
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (x >= 0 && y >= 0 && x < img.width && y < img.height)
                img.pixels[size_t(y * img.width + x)] = colour;
}

void stroke(IconImage& img, double x0, double y0, double x1, double y1, double width, uint32_t colour)
{
    double length2 = (x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double t = length2 > 0 ? ((px - x0) * (x1 - x0) + (py - y0) * (y1 - y0)) / length2 : 0;
            t = t < 0 ? 0 : t > 1 ? 1 : t;
            double dx = px - (x0 + t * (x1 - x0)), dy = py - (y0 + t * (y1 - y0));
            if (dx * dx + dy * dy <= width * width / 4)
                img.pixels[size_t(y * img.width + x)] = colour;
        }
}

IconImage stock_image(uintptr_t id)
{
    IconImage img;
    img.width = img.height = 32;
    img.pixels.assign(32 * 32, 0);
    const uint32_t black = opaque(RGB(0, 0, 0)), white = opaque(RGB(255, 255, 255));
    const uint32_t blue = opaque(RGB(0, 0, 255)), red = opaque(RGB(255, 0, 0));
    const uint32_t yellow = opaque(RGB(255, 255, 0)), navy = opaque(RGB(0, 0, 128));
    switch (id) {
    case 32513:  // hand: a red disc with a white cross
        fill_circle(img, 16, 16, 15, black);
        fill_circle(img, 16, 16, 14, red);
        stroke(img, 10, 10, 22, 22, 3.5, white);
        stroke(img, 22, 10, 10, 22, 3.5, white);
        break;
    case 32514:  // question: a white disc with a blue question mark
        fill_circle(img, 16, 16, 15, black);
        fill_circle(img, 16, 16, 14, white);
        stroke(img, 11, 11, 13, 8, 3, blue);
        stroke(img, 13, 8, 19, 8, 3, blue);
        stroke(img, 19, 8, 21, 11, 3, blue);
        stroke(img, 21, 11, 16, 17, 3, blue);
        stroke(img, 16, 17, 16, 19, 3, blue);
        fill_box(img, 14, 22, 18, 26, blue);
        break;
    case 32515:  // exclamation: a yellow triangle with a black mark
        for (int y = 2; y < 30; ++y) {
            double half = (y - 2) * 15.0 / 28.0;
            fill_box(img, int(16 - half - 1), y, int(16 + half + 1), y + 1, black);
            if (y > 3 && y < 29)
                fill_box(img, int(16 - half + 0.5), y, int(16 + half - 0.5), y + 1, yellow);
        }
        fill_box(img, 14, 10, 18, 21, black);
        fill_box(img, 14, 23, 18, 27, black);
        break;
    case 32516:  // asterisk: a white disc with a blue "i"
        fill_circle(img, 16, 16, 15, black);
        fill_circle(img, 16, 16, 14, white);
        fill_box(img, 14, 7, 18, 11, blue);
        fill_box(img, 14, 13, 18, 25, blue);
        fill_box(img, 12, 13, 14, 15, blue);
        fill_box(img, 12, 23, 20, 25, blue);
        break;
    case 1:  // the arrow cursor
        for (int y = 0; y < 17; ++y) {
            fill_box(img, 0, y, y < 12 ? y + 1 : 12 - (y - 11), y + 1, black);
            if (y > 1 && y < 15)
                fill_box(img, 1, y, y < 12 ? y : 11 - (y - 11), y + 1, white);
        }
        break;
    default:  // application: a small window
        fill_box(img, 2, 4, 30, 28, black);
        fill_box(img, 3, 5, 29, 27, white);
        fill_box(img, 3, 5, 29, 10, navy);
        break;
    }
    return img;
}

HICON find_entry(HINSTANCE instance, LPCSTR name, bool cursor)
{
    bool numeric = IS_INTRESOURCE(name);
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = *entries[i];
        if (e.instance != instance || e.cursor != cursor)
            continue;
        bool same = numeric ? e.resource_id == reinterpret_cast<uintptr_t>(name)
                            : !e.resource_id && strcasecmp(e.name.c_str(), name) == 0;
        if (same)
            return handle_of(i);
    }
    return nullptr;
}

HICON add_entry(IconImage image, HINSTANCE instance, LPCSTR name, bool cursor = false)
{
    auto e = std::make_unique<Entry>();
    e->cursor = cursor;
    e->image = std::move(image);
    e->instance = instance;
    if (IS_INTRESOURCE(name))
        e->resource_id = reinterpret_cast<uintptr_t>(name);
    else
        e->name = name;
    entries.push_back(std::move(e));
    return handle_of(entries.size() - 1);
}

void put(HDC dc, int x, int y, uint32_t argb)
{
    if (argb >> 24)
        SetPixel(dc, x, y, RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF));
}

int cursor_count = 0;

}  // namespace

const IconImage* icon_image(HICON icon)
{
    uintptr_t value = reinterpret_cast<uintptr_t>(icon);
    if (value < handle_base || value - handle_base >= entries.size())
        return nullptr;
    return &entries[value - handle_base]->image;
}

bool decode_icon_dib(const unsigned char* data, size_t size, IconImage& image)
{
    return data && decode_dib(data, size, image);
}

unsigned choose_group_icon(const unsigned char* group, size_t size, int wanted)
{
    // GRPICONDIR: reserved 0, type 1, count; then 14-byte entries of width,
    // height, colour count, reserved, planes, bit count, bytes, RT_ICON id.
    if (!group || size < 6 || le16(group) != 0 || le16(group + 2) != 1)
        return 0;
    size_t count = le16(group + 4);
    if (count == 0 || count > (size - 6) / 14)
        return 0;
    unsigned best = 0;
    long best_score = 0;
    for (size_t i = 0; i < count; ++i) {
        const unsigned char* e = group + 6 + i * 14;
        int width = e[0] ? e[0] : 256, height = e[1] ? e[1] : 256;
        long bits = le16(e + 6);
        if (bits == 0)  // older groups give only the colour count
            bits = e[2] == 2 ? 1 : e[2] == 16 ? 4 : 8;
        long score = -long(std::abs(width - wanted) + std::abs(height - wanted)) * 64 + bits;
        unsigned id = le16(e + 12);
        if (id && (!best || score > best_score)) {
            best = id;
            best_score = score;
        }
    }
    return best;
}

void draw_icon(HDC dc, int x, int y, HICON icon)
{
    const IconImage* image = icon_image(icon);
    if (!image)
        return;
    for (int row = 0; row < image->height; ++row)
        for (int col = 0; col < image->width; ++col)
            put(dc, x + col, y + row, image->pixels[size_t(row * image->width + col)]);
}

void draw_icon_scaled(HDC dc, int x, int y, HICON icon, int size)
{
    const IconImage* image = icon_image(icon);
    if (!image || size <= 0)
        return;
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            int sx = col * image->width / size, sy = row * image->height / size;
            put(dc, x + col, y + row, image->pixels[size_t(sy * image->width + sx)]);
        }
}

}  // namespace w32::user

using namespace w32::user;

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    if (HICON known = find_entry(instance, name, false))
        return known;
    if (!instance) {
        if (!IS_INTRESOURCE(name))
            return nullptr;
        uintptr_t id = reinterpret_cast<uintptr_t>(name);
        if (id < 32512 || id > 32516)
            return nullptr;
        return add_entry(stock_image(id), nullptr, name);
    }
    size_t group_size = 0;
    auto* group = static_cast<const unsigned char*>(w32::find_resource(RT_GROUP_ICON, name, &group_size));
    unsigned id = choose_group_icon(group, group_size, GetSystemMetrics(SM_CXICON));
    size_t dib_size = 0;
    auto* dib = id ? static_cast<const unsigned char*>(
                             w32::find_resource_beside(group, RT_ICON, MAKEINTRESOURCEA(id), &dib_size))
                   : nullptr;
    IconImage image;
    if (!dib || !decode_icon_dib(dib, dib_size, image))
        return nullptr;
    return add_entry(std::move(image), instance, name);
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    if (!name)
        return nullptr;
    if (HICON known = find_entry(instance, name, true))
        return known;
    if (instance)
        return nullptr;  // programs here have no cursor resources
    if (!IS_INTRESOURCE(name) || reinterpret_cast<uintptr_t>(name) < 32512 ||
        reinterpret_cast<uintptr_t>(name) > 32650)
        return nullptr;
    // Every stock cursor shows as the arrow.
    return add_entry(stock_image(1), nullptr, name, true);
}

int ShowCursor(BOOL show)
{
    cursor_count += show ? 1 : -1;
    return cursor_count;
}
