#include "display/keyboard_layout.h"

namespace w32::display {
namespace {

// Keys outside letters and digits: unshifted and shifted character.
struct Punctuation {
    int vk;
    char plain, shifted;
};
constexpr Punctuation kPunctuation[] = {
    {0xBA, ';', ':'}, {0xBB, '=', '+'}, {0xBC, ',', '<'}, {0xBD, '-', '_'}, {0xBE, '.', '>'}, {0xBF, '/', '?'},
    {0xC0, '`', '~'}, {0xDB, '[', '{'}, {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
};
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

}  // namespace

bool key_of_char(char c, int& vk, bool& shift)
{
    shift = false;
    if (c >= 'a' && c <= 'z') return vk = c - 'a' + 'A', true;
    if (c >= 'A' && c <= 'Z') return vk = c, shift = true, true;
    if (c >= '0' && c <= '9') return vk = c, true;
    if (c == ' ' || c == '\t' || c == '\r' || c == '\b' || c == 0x1B) return vk = c, true;
    if (c == '\n') return vk = '\r', true;
    for (int d = 0; d < 10; ++d)
        if (kShiftedDigits[d] == c) return vk = '0' + d, shift = true, true;
    for (const Punctuation& p : kPunctuation) {
        if (p.plain == c) return vk = p.vk, true;
        if (p.shifted == c) return vk = p.vk, shift = true, true;
    }
    return false;
}

int char_of_key(int vk, bool shift)
{
    if (vk >= 'A' && vk <= 'Z') return shift ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9') return shift ? kShiftedDigits[vk - '0'] : vk;
    if (vk == ' ' || vk == '\t' || vk == '\r' || vk == '\b' || vk == 0x1B) return vk;
    for (const Punctuation& p : kPunctuation)
        if (p.vk == vk) return shift ? p.shifted : p.plain;
    return 0;
}

}  // namespace w32::display
