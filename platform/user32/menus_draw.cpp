// Menu geometry and drawing: the bar in a window's frame and the popups, in
// the system font, the classic way (raised popups, highlighted selection,
// access keys underlined, an arrow for an item that opens a popup).
#include "user32/menus.h"

#include "user32/draw3d.h"
#include "user32/window_manager.h"

#include <algorithm>

namespace w32::user {
namespace {

constexpr int bar_padding = 7;       // either side of a bar item's text
constexpr int popup_border = 3;      // raised edge and a line of face
constexpr int popup_text_left = 18;  // room for a check mark
constexpr int popup_text_right = 18; // room for the popup arrow
constexpr int accelerator_gap = 12;

// The text as shown (ampersands taken out), the index of the underlined
// character (or -1), and what follows a tab (shown right-aligned).
struct ShownText {
    std::string text;
    int underline = -1;
    std::string accelerator;
};

ShownText shown(const std::string& given)
{
    ShownText out;
    size_t tab = given.find('\t');
    std::string main = given.substr(0, tab);
    if (tab != std::string::npos)
        out.accelerator = given.substr(tab + 1);
    for (size_t i = 0; i < main.size(); ++i) {
        if (main[i] == '&' && i + 1 < main.size()) {
            ++i;
            if (main[i] != '&' && out.underline < 0)
                out.underline = int(out.text.size());
        }
        out.text.push_back(main[i]);
    }
    return out;
}

// A DC in the system font for measuring.
struct Measure {
    HDC dc = GetDC(nullptr);
    HGDIOBJ previous = dc ? SelectObject(dc, GetStockObject(SYSTEM_FONT)) : nullptr;
    ~Measure()
    {
        if (dc) {
            SelectObject(dc, previous);
            ReleaseDC(nullptr, dc);
        }
    }
    int width(const std::string& text) const
    {
        SIZE size{0, 0};
        if (dc && !text.empty())
            GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
        return int(size.cx);
    }
};

int font_height()
{
    static int height = [] {
        Measure m;
        TEXTMETRICA metrics{};
        if (!m.dc || !GetTextMetricsA(m.dc, &metrics) || metrics.tmHeight <= 0)
            return 16;
        return int(metrics.tmHeight);
    }();
    return height;
}

int item_height()
{
    return font_height() + 2;
}

int separator_height()
{
    return menu_height_metric() / 2;
}

// The bar's rectangle in window coordinates.
RECT bar_rect(const Window* window)
{
    int fx, fy, caption;
    frame_metrics(window->style, window->ex_style, false, fx, fy, caption);
    int width = window->window_rect.right - window->window_rect.left;
    int top = fy + caption;
    return RECT{fx, top, width - fx, top + menu_bar_height(window)};
}

std::vector<RECT> bar_items(const Window* window)
{
    std::vector<RECT> rects;
    const std::vector<MenuItem>* items = menu_items(window->menu);
    if (!items || !menu_bar_height(window))
        return rects;
    RECT bar = bar_rect(window);
    Measure m;
    int x = bar.left;
    for (const MenuItem& item : *items) {
        int w = m.width(shown(item.text).text) + 2 * bar_padding;
        rects.push_back(RECT{x, bar.top, x + w, bar.bottom - 1});
        x += w;
    }
    return rects;
}

void draw_text(HDC dc, const ShownText& text, int x, int y, COLORREF colour)
{
    SetTextColor(dc, colour);
    ExtTextOutA(dc, x, y, 0, nullptr, text.text.c_str(), UINT(text.text.size()), nullptr);
    if (text.underline >= 0) {
        SIZE before{0, 0}, with{0, 0};
        GetTextExtentPoint32A(dc, text.text.c_str(), text.underline, &before);
        GetTextExtentPoint32A(dc, text.text.c_str(), text.underline + 1, &with);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        int line = y + int(metrics.tmAscent) + 1;
        HBRUSH brush = CreateSolidBrush(colour);
        RECT r{x + int(before.cx), line, x + int(with.cx), line + 1};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
}

COLORREF text_colour(const MenuItem& item, bool selected)
{
    if (item.flags & (MF_GRAYED | MF_DISABLED))
        return system_colour(COLOR_GRAYTEXT);
    return system_colour(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
}

}  // namespace

int menu_height_metric()
{
    return font_height() + 3;
}

int menu_bar_height(const Window* window)
{
    if (!window || window->parent || !menu_items(window->menu))
        return 0;
    return menu_height_metric();
}

std::vector<RECT> menu_bar_item_rects(const Window* window)
{
    std::vector<RECT> rects = bar_items(window);
    RECT on_screen = screen_window_rect(window);
    for (RECT& r : rects)
        OffsetRect(&r, on_screen.left, on_screen.top);
    return rects;
}

bool on_menu_bar(const Window* window, POINT screen)
{
    if (!menu_bar_height(window))
        return false;
    RECT bar = bar_rect(window);
    RECT on_screen = screen_window_rect(window);
    OffsetRect(&bar, on_screen.left, on_screen.top);
    return PtInRect(&bar, screen);
}

void draw_menu_bar(HDC dc, const Window* window, const RECT& bar)
{
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    const std::vector<MenuItem>* items = menu_items(window->menu);
    if (!items)
        return;
    int selected = -1;
    bool in_use = menu_in_use(&selected) == window->handle;
    std::vector<RECT> rects = bar_items(window);
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < rects.size() && i < items->size(); ++i) {
        const MenuItem& item = (*items)[i];
        bool lit = in_use && int(i) == selected;
        if (lit)
            FillRect(dc, &rects[i], GetSysColorBrush(COLOR_HIGHLIGHT));
        int y = rects[i].top + (rects[i].bottom - rects[i].top - font_height()) / 2;
        draw_text(dc, shown(item.text), rects[i].left + bar_padding, y, text_colour(item, lit));
    }
    SelectObject(dc, previous);
}

PopupLayout layout_popup(HMENU menu)
{
    PopupLayout layout;
    const std::vector<MenuItem>* items = menu_items(menu);
    if (!items)
        return layout;
    Measure m;
    int text = 0, accelerator = 0;
    for (const MenuItem& item : *items) {
        ShownText s = shown(item.text);
        text = std::max(text, m.width(s.text));
        accelerator = std::max(accelerator, m.width(s.accelerator));
    }
    int width = popup_text_left + text + (accelerator ? accelerator_gap + accelerator : 0) + popup_text_right;
    int y = popup_border;
    for (const MenuItem& item : *items) {
        int h = (item.flags & MF_SEPARATOR) ? separator_height() : item_height();
        layout.items.push_back(RECT{popup_border, y, popup_border + width, y + h});
        y += h;
    }
    layout.size = SIZE{width + 2 * popup_border, y + popup_border};
    return layout;
}

void draw_popup(HDC dc, HMENU menu, const PopupLayout& layout, int selected)
{
    RECT whole{0, 0, layout.size.cx, layout.size.cy};
    draw_edge(dc, whole, COLOR_3DLIGHT, COLOR_3DDKSHADOW);
    RECT inner = whole;
    InflateRect(&inner, -1, -1);
    draw_edge(dc, inner, COLOR_3DHILIGHT, COLOR_3DSHADOW);
    InflateRect(&inner, -1, -1);
    FillRect(dc, &inner, GetSysColorBrush(COLOR_MENU));
    const std::vector<MenuItem>* items = menu_items(menu);
    if (!items)
        return;
    HGDIOBJ previous = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    SetBkMode(dc, TRANSPARENT);
    Measure m;
    for (size_t i = 0; i < items->size() && i < layout.items.size(); ++i) {
        const MenuItem& item = (*items)[i];
        const RECT& r = layout.items[i];
        if (item.flags & MF_SEPARATOR) {
            int middle = (r.top + r.bottom) / 2 - 1;
            RECT dark{r.left + 1, middle, r.right - 1, middle + 1};
            RECT light{r.left + 1, middle + 1, r.right - 1, middle + 2};
            FillRect(dc, &dark, GetSysColorBrush(COLOR_3DSHADOW));
            FillRect(dc, &light, GetSysColorBrush(COLOR_3DHILIGHT));
            continue;
        }
        bool lit = int(i) == selected;
        if (lit)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        COLORREF colour = text_colour(item, lit);
        ShownText s = shown(item.text);
        int y = r.top + (r.bottom - r.top - font_height()) / 2;
        draw_text(dc, s, r.left + popup_text_left, y, colour);
        if (!s.accelerator.empty()) {
            ShownText accel{s.accelerator, -1, {}};
            draw_text(dc, accel, r.right - popup_text_right - m.width(s.accelerator), y, colour);
        }
        HBRUSH brush = CreateSolidBrush(colour);
        if (item.flags & MF_CHECKED) {
            // A tick in the check column.
            int x = r.left + 5, cy = (r.top + r.bottom) / 2;
            for (int k = 0; k < 7; ++k) {
                int top = k <= 2 ? cy - 1 + k : cy + 1 - (k - 2);
                RECT column{x + k, top, x + k + 1, top + 3};
                FillRect(dc, &column, brush);
            }
        }
        if (item.popup) {
            // A right-pointing triangle, 4 wide and 7 high.
            int x = r.right - popup_text_right / 2 - 2, cy = (r.top + r.bottom) / 2;
            for (int k = 0; k < 4; ++k) {
                RECT column{x + k, cy - 3 + k, x + k + 1, cy + 4 - k};
                FillRect(dc, &column, brush);
            }
        }
        DeleteObject(brush);
    }
    SelectObject(dc, previous);
}

}  // namespace w32::user
