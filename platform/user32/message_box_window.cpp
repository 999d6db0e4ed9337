// The message box as a modal window of the layer, made of the controls
// dialogs use: a STATIC icon, STATIC wrapped text and BUTTONs; Enter,
// Escape, Tab, the arrows and the mouse answer it. The class saves the
// pixels under the box (CS_SAVEBITS) so the screen comes back as it was.
#include "user32/message_box.h"
#include "user32/testing.h"
#include "user32/text_layout.h"
#include "user32/window_manager.h"

#include "display/display.h"

#include <algorithm>
#include <string>
#include <vector>

namespace w32::user {
namespace {

std::function<void(HWND)>& shown_hook()
{
    static std::function<void(HWND)> hook;
    return hook;
}

constexpr int margin = 12;
constexpr int icon_size = 32;
constexpr int icon_gap = 16;
constexpr int button_width = 75;
constexpr int button_height = 23;
constexpr int button_gap = 6;
constexpr int first_button_id = 0x7000;  // control ids of the box's buttons
constexpr int icon_id = 0x0014;
constexpr int text_id = 0xFFFF;

struct Box {
    const BoxDescription* content = nullptr;
    HWND buttons[3]{};
    int result = 0;
    bool done = false;
};

Box* box_of(HWND handle)
{
    Window* window = find(handle);
    return window ? static_cast<Box*>(window->control) : nullptr;
}

HICON stock_icon(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return LoadIconA(nullptr, IDI_HAND);
    case MB_ICONQUESTION: return LoadIconA(nullptr, IDI_QUESTION);
    case MB_ICONEXCLAMATION: return LoadIconA(nullptr, IDI_EXCLAMATION);
    case MB_ICONASTERISK: return LoadIconA(nullptr, IDI_ASTERISK);
    default: return nullptr;
    }
}

void finish(HWND handle, int answer)
{
    if (Box* box = box_of(handle); box && answer) {
        box->result = answer;
        box->done = true;
    }
}

// Makes a push button the default one, as focus moves.
void make_default(Box* box, HWND chosen)
{
    for (HWND button : box->buttons)
        if (button)
            SendMessageA(button, BM_SETSTYLE, button == chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

LRESULT CALLBACK box_proc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    Box* box = box_of(handle);
    switch (message) {
    case WM_ACTIVATE:
        if (box && LOWORD(wParam) != WA_INACTIVE)
            SetFocus(box->buttons[box->content->default_index]);
        return 0;
    case WM_COMMAND:
        if (box && HIWORD(wParam) == BN_CLICKED) {
            int index = int(LOWORD(wParam)) - first_button_id;
            if (index >= 0 && index < box->content->count)
                finish(handle, box->content->buttons[index].id);
        }
        return 0;
    case WM_CLOSE:
        if (box)
            finish(handle, escape_answer(*box->content));
        return 0;
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

const char* box_class()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc{};
        wc.style = CS_SAVEBITS;
        wc.lpfnWndProc = box_proc;
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = reinterpret_cast<HBRUSH>(uintptr_t(COLOR_3DFACE + 1));
        wc.lpszClassName = "W32MessageBox";
        registered = RegisterClassA(&wc) != 0 || find_class("W32MessageBox");
    }
    return "W32MessageBox";
}

// The keyboard of a box, before the message reaches the focused button.
bool box_key(HWND window, Box* box, const MSG& msg)
{
    if (msg.message != WM_KEYDOWN)
        return false;
    Window* target = find(msg.hwnd);
    Window* own = find(window);
    if (!target || !own || !is_descendant(target, own))
        return false;
    int focused = -1;
    for (int i = 0; i < box->content->count; ++i)
        if (box->buttons[i] == GetFocus())
            focused = i;
    switch (msg.wParam) {
    case VK_RETURN: {
        int index = focused >= 0 ? focused : box->content->default_index;
        finish(window, box->content->buttons[index].id);
        return true;
    }
    case VK_ESCAPE:
        finish(window, escape_answer(*box->content));
        return true;
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP ||
                    (msg.wParam == VK_TAB && (GetAsyncKeyState(VK_SHIFT) & 0x8000));
        int count = box->content->count;
        int next = focused < 0 ? box->content->default_index : (focused + (back ? count - 1 : 1)) % count;
        SetFocus(box->buttons[next]);
        make_default(box, box->buttons[next]);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

int run_box_window(HWND owner, const BoxDescription& content)
{
    Box box;
    box.content = &content;
    HICON icon = stock_icon(content.type);

    // Measure with a screen DC: the box uses the same system font.
    const display::Mode& mode = display::mode();
    HDC measure = GetDC(nullptr);
    TEXTMETRICA metrics{};
    if (measure)
        GetTextMetricsA(measure, &metrics);
    int line_height = metrics.tmHeight > 0 ? int(metrics.tmHeight) : 16;
    int max_text = std::max(200, mode.width * 5 / 8 - 2 * margin - (icon ? icon_size + icon_gap : 0));
    std::vector<std::string> lines = wrap_text(measure, content.text, max_text);
    int text_w = 0;
    for (const std::string& line : lines)
        text_w = std::max(text_w, text_width(measure, line));
    int widest_label = 0;
    for (int i = 0; i < content.count; ++i)
        widest_label = std::max(widest_label, text_width(measure, content.buttons[i].label) + 16);
    if (measure)
        ReleaseDC(nullptr, measure);

    int text_h = int(lines.size()) * line_height;
    int each_button = std::max(button_width, widest_label);
    int buttons_w = content.count * each_button + (content.count - 1) * button_gap;
    int text_left = margin + (icon ? icon_size + icon_gap : 0);
    int top_h = std::max(text_h, icon ? icon_size : 0);
    int client_w = std::max(text_left + text_w + margin, buttons_w + 2 * margin);
    int client_h = margin + top_h + margin + button_height + margin;
    POINT text_at{text_left, margin + (top_h - text_h) / 2};

    int fx, fy, caption;
    DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
    frame_metrics(style, WS_EX_DLGMODALFRAME, false, fx, fy, caption);
    int width = client_w + 2 * fx, height = client_h + 2 * fy + caption;
    RECT centre_on{0, 0, mode.width, mode.height};
    if (Window* o = find(owner))
        centre_on = screen_window_rect(top_level_of(o));
    int x = std::clamp(int(centre_on.left + (centre_on.right - centre_on.left - width) / 2), 0,
                       std::max(0, mode.width - width));
    int y = std::clamp(int(centre_on.top + (centre_on.bottom - centre_on.top - height) / 2), 0,
                       std::max(0, mode.height - height));

    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, box_class(), content.caption, style, x, y, width,
                                  height, owner, nullptr, nullptr, nullptr);
    if (!window)
        return answer_headless(content);
    find(window)->control = &box;
    // Built from the controls dialogs use: an icon, the text, the buttons.
    if (icon) {
        HWND picture = CreateWindowExA(0, "STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin, margin, icon_size,
                                       icon_size, window, reinterpret_cast<HMENU>(intptr_t(icon_id)), nullptr, nullptr);
        SendMessageA(picture, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    }
    CreateWindowExA(0, "STATIC", content.text, WS_CHILD | WS_VISIBLE | SS_LEFT, text_at.x, text_at.y,
                    std::max(1, text_w), std::max(1, text_h), window, reinterpret_cast<HMENU>(intptr_t(text_id)),
                    nullptr, nullptr);
    int bx = (client_w - buttons_w) / 2, by = client_h - margin - button_height;
    for (int i = 0; i < content.count; ++i) {
        DWORD kind = i == content.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind;
        box.buttons[i] = CreateWindowExA(0, "BUTTON", content.buttons[i].label, style,
                                         bx + i * (each_button + button_gap), by, each_button, button_height, window,
                                         reinterpret_cast<HMENU>(intptr_t(first_button_id + i)), nullptr, nullptr);
    }

    // Modal: the owner, or with none every other window of the program,
    // takes no input until the box is answered.
    HWND previous_active = GetActiveWindow();
    std::vector<HWND> disabled;
    for (Window* top : top_level_windows()) {
        bool blocked = owner ? top->handle == top_level_of(find(owner))->handle : top->handle != window;
        if (blocked && top->enabled)
            disabled.push_back(top->handle);
    }
    for (HWND h : disabled)
        EnableWindow(h, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetFocus(box.buttons[content.default_index]);
    if (shown_hook())
        shown_hook()(window);

    bool quit = false;
    WPARAM quit_code = 0;
    while (!box.done && IsWindow(window)) {
        MSG msg;
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            quit = true;
            quit_code = msg.wParam;
            break;
        }
        if (box_key(window, &box, msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    int answer = box.done ? box.result : escape_answer(content);
    if (!answer)
        answer = content.buttons[content.default_index].id;
    for (HWND h : disabled)
        EnableWindow(h, TRUE);
    if (Window* w = find(window))
        w->control = nullptr;
    DestroyWindow(window);
    if (previous_active && IsWindow(previous_active))
        if (Window* p = find(previous_active))
            activate(p);
    if (quit)
        PostQuitMessage(int(quit_code));
    return answer;
}

}  // namespace w32::user

void w32::testing::set_message_box_hook(std::function<void(HWND box)> hook)
{
    w32::user::shown_hook() = std::move(hook);
}
