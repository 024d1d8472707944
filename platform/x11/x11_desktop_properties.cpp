/*
 * Decodes root-window items and resource text with functions that keep no state. The rectangle
 * from current_work_area is meant to be passed to monitor_work_area for each monitor, and its
 * nullopt leaves the monitor whole.
 */
#include "platform/x11/x11_desktop_properties.h"

#include "rtl/text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat::x11 {

std::optional<IntRect> current_work_area(std::span<const uint32_t> areas,
                                         std::span<const uint32_t> current_desktop) {
  const uint64_t desktop = current_desktop.empty() ? 0 : current_desktop[0];
  // Eight items describe desktops 0 and 1, so desktop 2 is refused; an incomplete group at the end
  // is not counted.
  if (desktop >= areas.size() / 4)
    return std::nullopt;
  const auto area = areas.subspan(static_cast<size_t>(desktop) * 4, 4);
  constexpr int64_t kMax = std::numeric_limits<int>::max();
  // Sums are taken in 64 bits because an item can reach 4294967295. An x of -1 arrives as that
  // value and is refused below.
  const int64_t x = area[0], y = area[1], width = area[2], height = area[3];
  if (width == 0 || height == 0 || x + width > kMax || y + height > kMax)
    return std::nullopt;
  return IntRect::FromSize(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                           static_cast<int>(height));
}

IntRect monitor_work_area(const IntRect &monitor, const std::optional<IntRect> &work) {
  if (!work)
    return monitor;
  const IntRect part = monitor.intersected(*work);
  return part.empty() ? monitor : part;
}

uint32_t first_item(std::span<const uint32_t> items) { return items.empty() ? 0 : items[0]; }

std::optional<int> resource_dpi(std::string_view resources) {
  std::optional<int> dpi;
  while (!resources.empty()) {
    // A last line without a newline runs to the end of the text.
    const size_t end = std::min(resources.find('\n'), resources.size());
    const std::string_view line = resources.substr(0, end);
    resources.remove_prefix(std::min(end + 1, resources.size()));
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || TrimView(line.substr(0, colon)) != "Xft.dpi")
      continue;
    // A later bad line clears an earlier good one: "96" and then "abc" gives nullopt.
    const std::string_view text = TrimView(line.substr(colon + 1));
    double value = 0;
    const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The database keeps the last value given for a name.
    if (error == std::errc{} && rest == text.data() + text.size() && value >= 24 && value <= 960)
      dpi = static_cast<int>(std::nearbyint(value));
    else
      dpi.reset();
  }
  return dpi;
}

} // namespace plat::x11
