// Message boxes: what a box holds, answered headless (stderr and the
// terminal or W32_MSGBOX_ANSWER) or shown as a modal window of the layer.
#pragma once
#include <windows.h>

namespace w32::user {

struct BoxButton {
    int id;             // IDOK, IDCANCEL, ...
    const char* label;  // "OK", "Cancel", ...
};

struct BoxDescription {
    const char* text;
    const char* caption;
    UINT type;
    BoxButton buttons[3];
    int count;
    int default_index;
};

BoxDescription describe_box(const char* text, const char* caption, UINT type);

// The answer Escape or the close box gives: Cancel where the box has it, OK
// on a box with OK alone, else 0 (the box stays).
int escape_answer(const BoxDescription& box);

// The button id for an answer word (OK, CANCEL, ..., DEFAULT; any case) on
// this box, or 0 when the box has no such button.
int answer_for_word(const BoxDescription& box, const char* word, int length);

int answer_headless(const BoxDescription& box);
int run_box_window(HWND owner, const BoxDescription& box);

}  // namespace w32::user
