#pragma once
// Translation between X keysyms and the system's virtual-key codes and characters.

#include <cstdint>

namespace plat::x11 {

// The virtual-key code of a keysym, 0 when it has none.
int keysym_to_vk(unsigned long keysym);
// Keysyms that produce a virtual key (up to 2, e.g. both Shift keys); returns the count.
int vk_to_keysyms(int vk, unsigned long out[2]);
// The UTF-16 character a keysym types, 0 for none (keys beyond the BMP type nothing here).
char16_t keysym_to_char(unsigned long keysym);

} // namespace plat::x11
