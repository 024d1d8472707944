// Root-window properties that any X client may set: _NET_CURRENT_DESKTOP and _NET_WORKAREA as
// 32-bit items (the first byte says how many items the current desktop has, the rest are the
// items, little-endian), and the same bytes as the resources text. The work area is always
// inside the monitor, the resolution in its range, and nothing is read outside the input.

#include "platform/x11/x11_desktop_properties.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace plat::x11;
  if (size < 1)
    return 0;
  std::vector<uint32_t> items;
  for (size_t at = 1; at + 4 <= size; at += 4)
    items.push_back(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 |
                    uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24);
  const size_t cut = std::min<size_t>(data[0] % 3, items.size());
  const std::vector<uint32_t> current(items.begin(), items.begin() + cut);
  // Exactly sized copies, so that a read past the end is caught.
  const std::vector<uint32_t> areas(items.begin() + cut, items.end());
  const auto work = current_work_area(areas, current);
  const plat::IntRect monitor = plat::IntRect::FromSize(0, 0, 1920, 1080);
  const plat::IntRect part = monitor_work_area(monitor, work);
  if (!monitor.contains(part) || part.empty() || (work && work->empty()))
    std::abort();
  first_item(areas);
  // The same bytes as the desktop's resources text.
  if (const auto dpi = resource_dpi({reinterpret_cast<const char *>(data), size});
      dpi && (*dpi < 24 || *dpi > 960))
    std::abort();
  return 0;
}
