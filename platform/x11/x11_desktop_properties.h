#pragma once
// What the desktop's root-window properties say, decoded from their 32-bit items (as
// x11_properties.h reads them). Any client may set them to anything, so every item is checked
// before use and a value that names nothing gives the neutral result. No Xlib here: the
// decoders are fuzzed from bytes.

#include "platform/geometry.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace plat::x11 {

// The current desktop's work area from _NET_WORKAREA (x, y, width, height for each desktop)
// and _NET_CURRENT_DESKTOP (the first desktop when missing). Nullopt when the items name no
// usable rectangle: a desktop beyond the list, an empty size, or a rectangle beyond the range
// of coordinates.
std::optional<IntRect> current_work_area(std::span<const uint32_t> areas,
                                         std::span<const uint32_t> current_desktop);

// The part of Monitor that Work covers; Monitor itself when there is no work area or it misses
// the monitor. Always inside Monitor.
IntRect monitor_work_area(const IntRect &monitor, const std::optional<IntRect> &work);

// The first item as an X id (a window, a pixmap); 0 when there is none.
uint32_t first_item(std::span<const uint32_t> items);

// The font resolution the desktop publishes in its resources (RESOURCE_MANAGER, a line
// "Xft.dpi:\t96"), rounded; nullopt when the line is missing or its value is not a number
// from 24 to 960.
std::optional<int> resource_dpi(std::string_view resources);

} // namespace plat::x11
