// The message box as a modal window of the layer: caption, icon, wrapped
// text and BUTTON controls; Enter, Escape, Tab and the mouse answer it. The
// class saves the pixels under the box (CS_SAVEBITS) so the screen comes
// back as it was.
#include "user32/icons.h"
#include "user32/message_box.h"
#include "user32/window_manager.h"

#include "display/display.h"
#include "user32/testing.h"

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

struct Box {
    const BoxSpec* spec = nullptr;
    HICON icon = nullptr;
    std::vector<std::string> lines;
    int line_height = 16;
    POINT text_at{};
    HWND buttons[3]{};
    int result = 0;
    bool done = false;
};

Box* box_of(HWND handle)
{
    Window* window = find(handle);
    return window ? static_cast<Box*>(window->control) : nullptr;
}

int text_width(HDC dc, const std::string& text)
{
    SIZE size{0, 0};
    if (!text.empty())
        GetTextExtentPoint32A(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

// Breaks text at its newlines and between words so no line is wider than
// max_width (a single longer word is broken between characters).
std::vector<std::string> wrap(HDC dc, const char* text, int max_width)
{
    std::vector<std::string> lines;
    std::string paragraph;
    auto flush_paragraph = [&] {
        std::string line;
        size_t i = 0;
        while (i <= paragraph.size()) {
            size_t space = paragraph.find(' ', i);
            if (space == std::string::npos)
                space = paragraph.size();
            std::string word = paragraph.substr(i, space - i);
            std::string candidate = line.empty() ? word : line + " " + word;
            if (line.empty() || text_width(dc, candidate) <= max_width) {
                line = candidate;
            } else {
                lines.push_back(line);
                line = word;
            }
            while (text_width(dc, line) > max_width && line.size() > 1) {
                size_t keep = line.size() - 1;
                while (keep > 1 && text_width(dc, line.substr(0, keep)) > max_width)
                    --keep;
                lines.push_back(line.substr(0, keep));
                line = line.substr(keep);
            }
            i = space + 1;
        }
        lines.push_back(line);
        paragraph.clear();
    };
    for (const char* p = text; *p; ++p) {
        if (*p == '\r')
            continue;
        if (*p == '\n')
            flush_paragraph();
        else
            paragraph += (*p == '\t' ? ' ' : *p);
    }
    flush_paragraph();
    return lines;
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
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(handle, &ps);
        if (box && dc) {
            if (box->icon)
                draw_icon(dc, margin, margin, box->icon);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, system_colour(COLOR_WINDOWTEXT));
            RECT client;
            GetClientRect(handle, &client);
            for (size_t i = 0; i < box->lines.size(); ++i) {
                const std::string& line = box->lines[i];
                ExtTextOutA(dc, box->text_at.x, box->text_at.y + int(i) * box->line_height, ETO_CLIPPED, &client,
                            line.c_str(), UINT(line.size()), nullptr);
            }
        }
        EndPaint(handle, &ps);
        return 0;
    }
    case WM_ACTIVATE:
        if (box && LOWORD(wParam) != WA_INACTIVE)
            SetFocus(box->buttons[box->spec->default_index]);
        return 0;
    case WM_COMMAND:
        if (box && HIWORD(wParam) == BN_CLICKED) {
            int index = int(LOWORD(wParam)) - first_button_id;
            if (index >= 0 && index < box->spec->count)
                finish(handle, box->spec->buttons[index].id);
        }
        return 0;
    case WM_CLOSE:
        if (box)
            finish(handle, escape_answer(*box->spec));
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
    for (int i = 0; i < box->spec->count; ++i)
        if (box->buttons[i] == GetFocus())
            focused = i;
    switch (msg.wParam) {
    case VK_RETURN: {
        int index = focused >= 0 ? focused : box->spec->default_index;
        finish(window, box->spec->buttons[index].id);
        return true;
    }
    case VK_ESCAPE:
        finish(window, escape_answer(*box->spec));
        return true;
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN: {
        bool back = msg.wParam == VK_LEFT || msg.wParam == VK_UP ||
                    (msg.wParam == VK_TAB && (GetAsyncKeyState(VK_SHIFT) & 0x8000));
        int count = box->spec->count;
        int next = focused < 0 ? box->spec->default_index : (focused + (back ? count - 1 : 1)) % count;
        SetFocus(box->buttons[next]);
        make_default(box, box->buttons[next]);
        return true;
    }
    default:
        return false;
    }
}

}  // namespace

int run_box_window(HWND owner, const BoxSpec& spec)
{
    Box box;
    box.spec = &spec;
    box.icon = stock_icon(spec.type);

    // Measure with a screen DC: the box uses the same system font.
    const display::Mode& mode = display::mode();
    HDC measure = GetDC(nullptr);
    TEXTMETRICA metrics{};
    if (measure)
        GetTextMetricsA(measure, &metrics);
    box.line_height = metrics.tmHeight > 0 ? int(metrics.tmHeight) : 16;
    int max_text = std::max(200, mode.width * 5 / 8 - 2 * margin - (box.icon ? icon_size + icon_gap : 0));
    box.lines = wrap(measure, spec.text, max_text);
    int text_w = 0;
    for (const std::string& line : box.lines)
        text_w = std::max(text_w, text_width(measure, line));
    int widest_label = 0;
    for (int i = 0; i < spec.count; ++i)
        widest_label = std::max(widest_label, text_width(measure, spec.buttons[i].label) + 16);
    if (measure)
        ReleaseDC(nullptr, measure);

    int text_h = int(box.lines.size()) * box.line_height;
    int each_button = std::max(button_width, widest_label);
    int buttons_w = spec.count * each_button + (spec.count - 1) * button_gap;
    int text_left = margin + (box.icon ? icon_size + icon_gap : 0);
    int top_h = std::max(text_h, box.icon ? icon_size : 0);
    int client_w = std::max(text_left + text_w + margin, buttons_w + 2 * margin);
    int client_h = margin + top_h + margin + button_height + margin;
    box.text_at = POINT{text_left, margin + (top_h - text_h) / 2};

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

    HWND window = CreateWindowExA(WS_EX_DLGMODALFRAME | WS_EX_TOPMOST, box_class(), spec.caption, style, x, y, width,
                                  height, owner, nullptr, nullptr, nullptr);
    if (!window)
        return answer_headless(spec);
    find(window)->control = &box;
    int bx = (client_w - buttons_w) / 2, by = client_h - margin - button_height;
    for (int i = 0; i < spec.count; ++i) {
        DWORD kind = i == spec.default_index ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        box.buttons[i] = CreateWindowExA(0, "BUTTON", spec.buttons[i].label, WS_CHILD | WS_VISIBLE | WS_TABSTOP | kind,
                                         bx + i * (each_button + button_gap), by, each_button, button_height, window,
                                         reinterpret_cast<HMENU>(intptr_t(first_button_id + i)), nullptr, nullptr);
    }

    HWND previous_active = GetActiveWindow();
    bool owner_was_enabled = owner && IsWindowEnabled(owner);
    if (owner_was_enabled)
        EnableWindow(owner, FALSE);
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    SetFocus(box.buttons[spec.default_index]);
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
    int answer = box.done ? box.result : escape_answer(spec);
    if (!answer)
        answer = spec.buttons[spec.default_index].id;
    if (owner_was_enabled)
        EnableWindow(owner, TRUE);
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
