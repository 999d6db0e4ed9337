// Virtual keys and X keysyms: letters, digits, the keypad and the function
// keys by rule, the rest from a table.
#include "display/x11_keys.h"

#include <X11/keysym.h>

namespace w32::display {
namespace {

// Translates both ways between virtual-key codes and X keysyms, using arithmetic for contiguous
// runs and one shared table for the rest. The presenter's event handler goes from keysym to
// virtual key, while its start-up goes the other way to find which keycodes to test in the keymap.
struct KeyName {
    int vk;
    unsigned long sym;
};
// Row order matters where a virtual key repeats: start() keeps the first two keycodes it finds, so
// a third row for 0x10 would go unused.
constexpr KeyName kKeys[] = {
    {0x08, XK_BackSpace}, {0x09, XK_Tab},      {0x0D, XK_Return},    {0x0D, XK_KP_Enter},
    {0x10, XK_Shift_L},   {0x10, XK_Shift_R},  {0x11, XK_Control_L}, {0x11, XK_Control_R},
    {0x12, XK_Alt_L},     {0x12, XK_Alt_R},    {0x13, XK_Pause},     {0x14, XK_Caps_Lock},
    {0x1B, XK_Escape},    {0x20, XK_space},    {0x21, XK_Prior},     {0x22, XK_Next},
    {0x23, XK_End},       {0x24, XK_Home},     {0x25, XK_Left},      {0x26, XK_Up},
    {0x27, XK_Right},     {0x28, XK_Down},     {0x2D, XK_Insert},    {0x2E, XK_Delete},
    {0x6A, XK_KP_Multiply}, {0x6B, XK_KP_Add}, {0x6D, XK_KP_Subtract}, {0x6F, XK_KP_Divide},
    // The punctuation keys of a US keyboard, by their unshifted keysym.
    {0xBA, XK_semicolon}, {0xBB, XK_equal},    {0xBC, XK_comma},     {0xBD, XK_minus},
    {0xBE, XK_period},    {0xBF, XK_slash},    {0xC0, XK_grave},     {0xDB, XK_bracketleft},
    {0xDC, XK_backslash}, {0xDD, XK_bracketright}, {0xDE, XK_apostrophe},
};

}  // namespace

int vk_of_keysym(unsigned long sym)
{
    // Both letter cases give the same key: XK_c and XK_C each yield 'A' + 2, 0x43.
    if (sym >= XK_a && sym <= XK_z) return int('A' + (sym - XK_a));
    if (sym >= XK_A && sym <= XK_Z) return int('A' + (sym - XK_A));
    if (sym >= XK_0 && sym <= XK_9) return int('0' + (sym - XK_0));
    if (sym >= XK_KP_0 && sym <= XK_KP_9) return int(0x60 + (sym - XK_KP_0));
    // XK_F10 gives 0x70 + 9 = 0x79, the kF10 that handle() tests for.
    if (sym >= XK_F1 && sym <= XK_F24) return int(0x70 + (sym - XK_F1));
    for (const KeyName& k : kKeys)
        if (k.sym == sym) return k.vk;
    // On 0 handle() sends no key message, though the keymap bit is already set.
    return 0;
}

std::vector<unsigned long> keysyms_of_vk(int vk)
{
    std::vector<unsigned long> syms;
    if (vk >= 'A' && vk <= 'Z') syms.push_back(XK_a + (unsigned long)(vk - 'A'));
    if (vk >= '0' && vk <= '9') syms.push_back(XK_0 + (unsigned long)(vk - '0'));
    if (vk >= 0x60 && vk <= 0x69) syms.push_back(XK_KP_0 + (unsigned long)(vk - 0x60));
    if (vk >= 0x70 && vk <= 0x87) syms.push_back(XK_F1 + (unsigned long)(vk - 0x70));
    // No early exit, so 0x0D collects both Return and KP_Enter; an unknown key returns an empty
    // list.
    for (const KeyName& k : kKeys)
        if (k.vk == vk) syms.push_back(k.sym);
    return syms;
}

}  // namespace w32::display
