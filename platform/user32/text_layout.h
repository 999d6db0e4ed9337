// Laying out text in the system font for controls and boxes.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace w32::user {

// Width in pixels of a text in the DC's font (0 for none).
int text_width(HDC dc, const std::string& text);

// Breaks text at its newlines and between words so no line is wider than
// max_width; a single longer word is broken between characters. Tabs count
// as blanks; carriage returns are dropped.
std::vector<std::string> wrap_text(HDC dc, const char* text, int max_width);

// A control's text as drawn: each '&' marks the next character as the
// access key and is dropped ("&&" is one '&'). underline, when given, gets
// the index of the marked character in the result, or -1.
std::string strip_prefix(const std::string& text, int* underline = nullptr);

}  // namespace w32::user
