// The layer's menus seen from inside: what a menu holds, where its items are
// drawn, and what is open while a menu is being used. For the window tree
// that the test seams write, and for tests.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace w32::user {

struct Window;

struct MenuItem {
    UINT flags = 0;  // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_DISABLED, MF_CHECKED
    UINT id = 0;
    std::string text;  // as given: '&' marks the access key, "&&" is an ampersand
    HMENU popup = nullptr;
};

// The items of a menu; nullptr for a handle that names none.
const std::vector<MenuItem>* menu_items(HMENU menu);

// Builds a menu from a standard MENU resource's data (a header of version 0,
// then items); nullptr when the data is truncated, nested too deep or not a
// template of that form.
HMENU load_menu_template(const unsigned char* data, size_t size);

// The access key of an item's text (upper case), or 0.
char access_key(const std::string& text);

// One popup that is open while a menu is used, front-most last.
struct OpenMenuPopup {
    HWND window = nullptr;
    HMENU menu = nullptr;
    RECT rect{};  // screen
    int selected = -1;
    std::vector<RECT> item_rects;  // screen, one per item
};
std::vector<OpenMenuPopup> open_menu_popups();
// The window whose menu is in use, or nullptr; and its highlighted bar item.
HWND menu_in_use(int* bar_selected = nullptr);

// Screen rectangles of a window's menu bar items; empty when it has none.
std::vector<RECT> menu_bar_item_rects(const Window* window);

// SM_CYMENU: the height of a menu bar, from the system font's cell.
int menu_height_metric();

// Where a popup's items go, in the popup window's coordinates.
struct PopupLayout {
    SIZE size{};
    std::vector<RECT> items;
};
PopupLayout layout_popup(HMENU menu);
// Draws a popup's face, border and items; dc is at the popup's top-left.
void draw_popup(HDC dc, HMENU menu, const PopupLayout& layout, int selected);

// Called by the menu's own message loop each time it finds nothing to do,
// before it waits: tests use it to give the next input as a user would.
void set_menu_idle_hook(std::function<void()> hook);

}  // namespace w32::user
