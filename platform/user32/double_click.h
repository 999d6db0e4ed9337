// Telling a double click from two clicks, for controls that read raw presses.
#pragma once
#include <windows.h>

namespace w32::user {

class ClickCounter {
public:
    // True when this press follows the previous one within the double-click
    // time and a few pixels; a double click starts the count again.
    bool press(POINT at);
    void forget() { armed_ = false; }

private:
    DWORD time_ = 0;
    POINT at_{};
    bool armed_ = false;
};

}  // namespace w32::user
