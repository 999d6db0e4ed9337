// Tab expansion shared by the list box and TabbedTextOutA.
#include "user32/tabbed_text.h"

#include <algorithm>

namespace w32::user {

int next_tab_stop(const TabStops& tabs, int x)
{
    for (int stop : tabs.stops)
        if (stop > x)
            return stop;
    int spacing = std::max(1, tabs.spacing);
    return (x / spacing + 1) * spacing;
}

TabStops make_tab_stops(int count, const INT* values, int numerator, int denominator, int default_spacing)
{
    TabStops tabs;
    tabs.spacing = std::max(1, default_spacing);
    if (count <= 0 || !values || denominator <= 0)
        return tabs;
    if (count == 1) {
        int spacing = values[0] * numerator / denominator;
        if (spacing > 0)
            tabs.spacing = spacing;
        return tabs;
    }
    for (int i = 0; i < count; ++i) {
        int stop = values[i] * numerator / denominator;
        // Stops that do not move right are skipped, as a tab cannot go back.
        if (stop > 0 && (tabs.stops.empty() || stop > tabs.stops.back()))
            tabs.stops.push_back(stop);
    }
    return tabs;
}

std::vector<TextPiece> tabbed_layout(HDC dc, std::string_view text, const TabStops& tabs)
{
    std::vector<TextPiece> pieces;
    int x = 0;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        std::string_view piece = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        SIZE size{0, 0};
        if (!piece.empty()) {
            GetTextExtentPoint32A(dc, piece.data(), int(piece.size()), &size);
            pieces.push_back(TextPiece{x, piece});
        }
        x += size.cx;
        if (tab == std::string_view::npos)
            break;
        x = next_tab_stop(tabs, x);
        start = tab + 1;
    }
    return pieces;
}

int tabbed_width(HDC dc, std::string_view text, const TabStops& tabs)
{
    int x = 0;
    size_t start = 0;
    for (;;) {
        size_t tab = text.find('\t', start);
        std::string_view piece = text.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start);
        SIZE size{0, 0};
        if (!piece.empty())
            GetTextExtentPoint32A(dc, piece.data(), int(piece.size()), &size);
        x += size.cx;
        if (tab == std::string_view::npos)
            return x;
        x = next_tab_stop(tabs, x);
        start = tab + 1;
    }
}

void draw_tabbed(HDC dc, int x, int y, std::string_view text, const TabStops& tabs, const RECT* clip)
{
    for (const TextPiece& piece : tabbed_layout(dc, text, tabs))
        ExtTextOutA(dc, x + piece.x, y, clip ? ETO_CLIPPED : 0, clip, piece.text.data(), UINT(piece.text.size()),
                    nullptr);
}

namespace {

TabStops stops_for(HDC dc, int count, const INT* positions, int origin_shift)
{
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    TabStops tabs = make_tab_stops(count, positions, 1, 1, 8 * std::max<LONG>(1, tm.tmAveCharWidth));
    // Stops are given from the tab origin; the layout counts from the text's start.
    for (int& stop : tabs.stops)
        stop -= origin_shift;
    return tabs;
}

}  // namespace
}  // namespace w32::user

LONG TabbedTextOutA(HDC dc, int x, int y, LPCSTR text, int count, int tabCount, const INT* tabStops, int tabOrigin)
{
    using namespace w32::user;
    if (!dc || !text)
        return 0;
    std::string_view view(text, count < 0 ? 0 : size_t(count));
    TabStops tabs = stops_for(dc, tabCount, tabStops, x - tabOrigin);
    draw_tabbed(dc, x, y, view, tabs, nullptr);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return MAKELONG(tabbed_width(dc, view, tabs), tm.tmHeight);
}

DWORD GetTabbedTextExtentA(HDC dc, LPCSTR text, int count, int tabCount, const INT* tabStops)
{
    using namespace w32::user;
    if (!dc || !text)
        return 0;
    std::string_view view(text, count < 0 ? 0 : size_t(count));
    TabStops tabs = stops_for(dc, tabCount, tabStops, 0);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return DWORD(MAKELONG(tabbed_width(dc, view, tabs), tm.tmHeight));
}
