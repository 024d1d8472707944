#pragma once
// Reading window properties that other programs wrote, checked in their own widths: Xlib
// hands 8-bit items as bytes, 16-bit items as shorts and 32-bit items as longs, and counts
// items, not bytes. Included only under platform/x11/.

#include <X11/Xlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat::x11 {

struct PropertyBytes {
  Atom type = None;
  std::string bytes;      // 8-bit items
  bool truncated = false; // more was there than the cap allowed
};

// An 8-bit property of any type (Type = AnyPropertyType) up to MaxBytes; false when it is
// missing, of another width or type. Delete removes it once read whole (selection transfers).
bool read_bytes(Display *display, ::Window window, Atom property, Atom type, size_t max_bytes,
                bool delete_after, PropertyBytes &out);

// A 32-bit property as 32-bit values, at most MaxItems; empty when missing, of another width
// or of another type.
std::vector<uint32_t> read_longs(Display *display, ::Window window, Atom property, Atom type,
                                 size_t max_items);

// The type and size of a property without its data; false when it is missing.
bool peek_property(Display *display, ::Window window, Atom property, Atom &type, int &format,
                   unsigned long &bytes);

} // namespace plat::x11
