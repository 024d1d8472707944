// Desktop entries are files anyone can put into an applications or autostart folder: any bytes
// give an entry or a refusal.

#include "platform/desktop/desktop_entry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  plat::DesktopEntry entry;
  if (plat::parse_desktop_entry(std::string_view(reinterpret_cast<const char *>(data), size),
                                "/usr/share/applications/fuzz.desktop", entry) &&
      entry.arguments.size() > size + 2)
    std::abort(); // every argument came from the input ("%i" makes two of one code)
  return 0;
}
