// Virtual keys and the X keysyms that make them.
#pragma once
#include <vector>

namespace w32::display {

// The virtual key of an X keysym (as XLookupKeysym gives it), 0 for none.
int vk_of_keysym(unsigned long keysym);

// The keysyms that make a virtual key (both Shift keys make VK_SHIFT).
std::vector<unsigned long> keysyms_of_vk(int vk);

}  // namespace w32::display
