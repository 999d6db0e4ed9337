// The system colours of the classic 3-D look, and their permanent brushes.
#include "gdi32/dc_access.h"
#include "user32/window_manager.h"

namespace w32::user {
namespace {

constexpr int colour_count = COLOR_3DLIGHT + 1;
const COLORREF colours[colour_count] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // desktop
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
};
HBRUSH brushes[colour_count];

}  // namespace

COLORREF system_colour(int index)
{
    return index >= 0 && index < colour_count ? colours[index] : 0;
}

}  // namespace w32::user

DWORD GetSysColor(int index)
{
    return w32::user::system_colour(index);
}

HBRUSH GetSysColorBrush(int index)
{
    using namespace w32::user;
    if (index < 0 || index >= colour_count)
        return nullptr;
    if (!brushes[index])
        brushes[index] = CreateSolidBrush(colours[index]);
    return brushes[index];
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    // (HBRUSH)(COLOR_x + 1) names a system colour.
    if (uintptr_t(brush) >= 1 && uintptr_t(brush) <= 31)
        brush = GetSysColorBrush(int(uintptr_t(brush)) - 1);
    return w32::gdi::fill_rect(dc, rect, brush);
}
