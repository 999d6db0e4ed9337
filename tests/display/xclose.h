// The window manager's close button, as a test sends it to an X window:
// WM_DELETE_WINDOW in a WM_PROTOCOLS message. Include it after the tests'
// other headers: Xlib's macros (Bool, Window) would rename their words.
#pragma once
#include <X11/Xlib.h>

#include <string>

namespace xtest {

inline bool SendDeleteWindow(const std::string& display, unsigned long window)
{
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = Window(window);
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = long(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, e.xclient.window, False, NoEventMask, &e) != 0;
    XCloseDisplay(d);
    return sent;
}

}  // namespace xtest
