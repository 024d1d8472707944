// Icon theme indexes come with any installed theme, the user's own included: any text gives
// folders whose sizes stay within icon sizes, and distances that never overflow.

#include "platform/gfx/icon_theme_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  using namespace plat::gfx;
  const IconThemeIndex index =
      parse_icon_theme_index(std::string_view(reinterpret_cast<const char *>(data), size));
  for (const IconThemeDir &dir : index.dirs) {
    if (dir.size < 1 || dir.size > kMaxIconSize || dir.scale < 1 || dir.scale > kMaxIconScale)
      std::abort();
    for (const int asked : {0, 1, 48, 256, INT32_MAX, INT32_MIN}) {
      const bool matches = icon_dir_matches(dir, asked);
      const int distance = icon_dir_distance(dir, asked);
      if (distance < 0 || (matches && distance != 0))
        std::abort();
    }
  }
  return 0;
}
