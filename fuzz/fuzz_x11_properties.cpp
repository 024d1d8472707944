// Root-window properties that any X client may set, fed as the bytes Xlib hands over: the
// work area is always inside the monitor, and nothing is read outside the items.

#include "platform/x11/x11_properties.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace plat::x11;
  if (size < 2)
    return 0;
  // The first byte is the format, the second where the current desktop's bytes end.
  const int format = data[0] % 3 == 0 ? 8 : data[0] % 3 == 1 ? 16 : 32;
  std::span<const unsigned char> rest(data + 2, size - 2);
  const size_t cut = std::min<size_t>(data[1], rest.size());
  const auto current = property_items(format, rest.first(cut));
  const auto areas = property_items(format, rest.subspan(cut));
  if ((format != 32 && (!current.empty() || !areas.empty())) ||
      areas.size() > rest.size() / sizeof(long))
    std::abort();
  const auto work = current_work_area(areas, current);
  const plat::IntRect monitor = plat::IntRect::FromSize(0, 0, 1920, 1080);
  const plat::IntRect part = monitor_work_area(monitor, work);
  if (!monitor.contains(part) || part.empty() || (work && work->empty()))
    std::abort();
  first_item(areas);
  return 0;
}
