#include <windows.h>
#include <gtest/gtest.h>

#include "display/input_sink.h"
#include "user32/recorder.h"

namespace {

struct Parent {
    HWND window;
    Parent()
    {
        window = CreateWindowExA(0, rec::recording_class("ControlParent"), "controls", WS_POPUP | WS_VISIBLE, 0, 0,
                                 300, 200, nullptr, nullptr, nullptr, nullptr);
    }
    ~Parent() { DestroyWindow(window); }
    HWND add(const char* cls, const char* text, DWORD style, int x, int y, int w, int h, int id)
    {
        return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, window,
                               reinterpret_cast<HMENU>(intptr_t(id)), nullptr, nullptr);
    }
};

std::vector<WPARAM> commands_to(HWND parent)
{
    std::vector<WPARAM> out;
    for (const rec::Message& m : rec::log())
        if (m.window == parent && m.message == WM_COMMAND)
            out.push_back(m.wParam);
    return out;
}

void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
}

TEST(Controls, CheckBoxes)
{
    Parent p;
    HWND automatic = p.add("BUTTON", "auto", BS_AUTOCHECKBOX | WS_TABSTOP, 10, 10, 80, 16, 501);
    HWND manual = p.add("button", "manual", BS_CHECKBOX, 10, 30, 80, 16, 502);
    ASSERT_TRUE(automatic && manual);
    rec::log().clear();
    EXPECT_EQ(SendMessageA(automatic, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    SendMessageA(automatic, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(automatic, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(manual, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(manual, BM_GETCHECK, 0, 0), BST_UNCHECKED) << "a plain check box leaves it to its parent";
    SendMessageA(manual, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(SendMessageA(manual, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(commands_to(p.window), (std::vector<WPARAM>{MAKEWPARAM(501, BN_CLICKED), MAKEWPARAM(502, BN_CLICKED)}));
}

TEST(Controls, PushButtonClickedWithTheMouse)
{
    Parent p;
    HWND button = p.add("BUTTON", "Go", BS_PUSHBUTTON, 100, 100, 75, 23, 936);
    pump();
    rec::log().clear();
    // Pressed, dragged off (no click), back on and let go (a click).
    w32::display::input_sink()->mouse(WM_LBUTTONDOWN, 110, 110);
    w32::display::input_sink()->mouse(WM_MOUSEMOVE, 10, 10);
    pump();
    EXPECT_EQ(GetCapture(), button);
    EXPECT_EQ(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    w32::display::input_sink()->mouse(WM_MOUSEMOVE, 120, 110);
    pump();
    EXPECT_NE(SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    w32::display::input_sink()->mouse(WM_LBUTTONUP, 120, 110);
    pump();
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(commands_to(p.window), (std::vector<WPARAM>{MAKEWPARAM(936, BN_CLICKED)}));
    // Let go outside: nothing.
    rec::log().clear();
    w32::display::input_sink()->mouse(WM_LBUTTONDOWN, 110, 110);
    w32::display::input_sink()->mouse(WM_LBUTTONUP, 5, 5);
    pump();
    EXPECT_TRUE(commands_to(p.window).empty());
    // A disabled button takes no input.
    EnableWindow(button, FALSE);
    w32::display::input_sink()->mouse(WM_LBUTTONDOWN, 110, 110);
    w32::display::input_sink()->mouse(WM_LBUTTONUP, 110, 110);
    pump();
    EXPECT_TRUE(commands_to(p.window).empty());
}

TEST(Controls, StaticTextWrapsAndIconShows)
{
    Parent p;
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    TEXTMETRICA tm{};
    GetTextMetricsA(screen, &tm);
    int line = tm.tmHeight;
    ASSERT_GT(line, 0);
    HWND text = p.add("STATIC", "wrapped words", SS_LEFT, 10, 10, 60, line * 2, 100);
    HWND single = p.add("STATIC", "wrapped words", SS_LEFTNOWORDWRAP, 10, 80, 60, line * 2, 101);
    HWND icon = p.add("STATIC", nullptr, SS_ICON, 200, 10, 32, 32, 102);
    HICON stop = LoadIconA(nullptr, IDI_HAND);
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(stop), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)), stop);
    UpdateWindow(p.window);
    auto ink_in_rows = [&](int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 10; x < 70; ++x)
                count += GetPixel(screen, x, y) == RGB(0, 0, 0);
        return count;
    };
    EXPECT_GT(ink_in_rows(10, 10 + line), 0);
    EXPECT_GT(ink_in_rows(10 + line, 10 + 2 * line), 0) << "the second word goes to the second line";
    EXPECT_EQ(ink_in_rows(80 + line, 80 + 2 * line), 0) << "no wrapping asked";
    EXPECT_EQ(GetPixel(screen, 200 + 4, 10 + 16), RGB(255, 0, 0)) << "the icon is drawn";
    EXPECT_EQ(GetPixel(screen, 200 + 40, 10 + 16), RGB(255, 255, 255)) << "and nothing beyond the control";
    (void)text;
    (void)single;
    ReleaseDC(nullptr, screen);
}

}  // namespace
