// A window procedure that records what it is sent, for the tests of the
// order of messages.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace rec {

struct Message {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

inline std::vector<Message>& log()
{
    static std::vector<Message> messages;
    return messages;
}

inline LRESULT CALLBACK proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    log().push_back(Message{window, message, wParam, lParam});
    return DefWindowProcA(window, message, wParam, lParam);
}

// The messages of interest sent to one window, in order.
inline std::vector<UINT> sent_to(HWND window, const std::vector<UINT>& interesting)
{
    std::vector<UINT> out;
    for (const Message& m : log())
        if (m.window == window)
            for (UINT wanted : interesting)
                if (m.message == wanted)
                    out.push_back(m.message);
    return out;
}

// Registers a class of this name once (recording procedure, white brush).
inline const char* recording_class(const char* name, UINT style = 0)
{
    WNDCLASSA wc{};
    wc.style = style;
    wc.lpfnWndProc = proc;
    wc.cbWndExtra = 4;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = name;
    RegisterClassA(&wc);
    return name;
}

}  // namespace rec
