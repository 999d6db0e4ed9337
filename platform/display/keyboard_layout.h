// The keyboard the layer types on: a US layout. Script text becomes key
// presses through it, and TranslateMessage turns key presses back into
// characters through it, so the two always agree.
#pragma once

namespace w32::display {

// The key (and Shift) that types a character; false for characters this
// keyboard has no key for (controls, bytes of 0x80 and above).
bool key_of_char(char c, int& vk, bool& shift);

// The character a key types with or without Shift, 0 for none. Enter,
// Escape, Backspace and Tab type their control characters.
int char_of_key(int vk, bool shift);

}  // namespace w32::display
