// Text with tabs expanded at tab stops, for list boxes and TabbedTextOutA.
#pragma once
#include <windows.h>

#include <string_view>
#include <vector>

namespace w32::user {

// Tab stops in pixels from the text's origin, ascending. Past the last stop
// (or with none) tabs go to the next multiple of `spacing`.
struct TabStops {
    std::vector<int> stops;
    int spacing = 64;
};

// The first stop right of x (pixels from the origin).
int next_tab_stop(const TabStops& tabs, int x);

// From a list of stops in some unit: none gives `default_spacing` pixels;
// one gives that distance between all stops. pixels = value * numerator / denominator.
TabStops make_tab_stops(int count, const INT* values, int numerator, int denominator, int default_spacing);

// A run of text between tabs and where it starts, in pixels from the origin.
struct TextPiece {
    int x;
    std::string_view text;
};
std::vector<TextPiece> tabbed_layout(HDC dc, std::string_view text, const TabStops& tabs);

// Width of the laid-out text, from the origin to the end of its last piece.
int tabbed_width(HDC dc, std::string_view text, const TabStops& tabs);

// Draws the pieces with ExtTextOutA at (x + piece.x, y), clipped to clip
// when given, in the DC's current colours and mode.
void draw_tabbed(HDC dc, int x, int y, std::string_view text, const TabStops& tabs, const RECT* clip);

}  // namespace w32::user
