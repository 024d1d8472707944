/*
 * Reads window properties through XGetWindowProperty and passes data on only when its width fits
 * the reader and its type is the one asked for, or any type under AnyPropertyType. The two readers
 * copy the data out of Xlib's buffer up to the caller's cap. A caller that cannot know the layout
 * beforehand, as with a selection reply, peeks at type and width first and then picks the reader
 * that fits.
 */
#include "platform/x11/x11_properties.h"

#include <X11/Xatom.h>

#include <algorithm>

namespace plat::x11 {
namespace {

// Frees what Xlib returned, whatever path the caller takes.
struct XData {
  unsigned char *data = nullptr;
  ~XData() {
    if (data)
      XFree(data);
  }
};

} // namespace

bool read_bytes(Display *display, ::Window window, Atom property, Atom type, size_t max_bytes,
                bool delete_after, PropertyBytes &out) {
  out = {};
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  XData x;
  // Lengths are asked for in 32-bit units.
  const long units = static_cast<long>(std::min<size_t>((max_bytes + 3) / 4, 0x3FFFFFFF));
  // A property of another type still gives Success, with its actual type and no items; only a
  // missing one leaves the type at None.
  if (XGetWindowProperty(display, window, property, 0, units, False, type, &actual, &format, &items,
                         &after, &x.data) != Success ||
      actual == None)
    return false;
  if (format != 8 || (type != AnyPropertyType && actual != type)) {
    if (delete_after)
      XDeleteProperty(display, window, property);
    return false;
  }
  out.type = actual;
  const size_t take = std::min<size_t>(items, max_bytes);
  if (x.data && take > 0)
    out.bytes.assign(reinterpret_cast<const char *>(x.data), take);
  // A cap of 5 bytes asks for 2 units, so up to 8 items can arrive: 5 are kept and the flag is set
  // even when after is 0.
  out.truncated = after > 0 || items > take;
  if (delete_after)
    XDeleteProperty(display, window, property);
  return true;
}

std::vector<uint32_t> read_longs(Display *display, ::Window window, Atom property, Atom type,
                                 size_t max_items) {
  std::vector<uint32_t> out;
  Atom actual = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  XData x;
  const long units = static_cast<long>(std::min<size_t>(max_items, 0x3FFFFFFF));
  if (XGetWindowProperty(display, window, property, 0, units, False, type, &actual, &format, &items,
                         &after, &x.data) != Success ||
      !x.data || format != 32 || (type != AnyPropertyType && actual != type))
    return out;
  // 32-bit items come as longs, whatever the width of long.
  const auto *values = reinterpret_cast<const long *>(x.data);
  const size_t take = std::min<size_t>(items, max_items);
  out.reserve(take);
  for (size_t i = 0; i < take; ++i)
    out.push_back(static_cast<uint32_t>(values[i]));
  return out;
}

bool peek_property(Display *display, ::Window window, Atom property, Atom &type, int &format,
                   unsigned long &bytes) {
  unsigned long items = 0;
  XData x;
  type = None;
  format = 0;
  bytes = 0;
  // A length of 0 fetches no data, so the count of bytes left over is the whole size.
  if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &type, &format,
                         &items, &bytes, &x.data) != Success)
    return false;
  return type != None;
}

} // namespace plat::x11
