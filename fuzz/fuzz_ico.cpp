// Icon files through our own reader: the directory, every entry (bitmap or PNG) and the choice
// of the best entry must cope with any bytes.

#include "fuzz/image_fuzz_checks.h"
#include "platform/gfx/image_codec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const plat::gfx::DecodeLimits limits = fuzz_checks::SmallLimits();
  plat::gfx::Image image;
  if (plat::gfx::decode_image(bytes, image, limits))
    fuzz_checks::CheckImage(image);
  const auto entries = plat::gfx::icon_entries(bytes);
  for (int i = 0; i < static_cast<int>(entries.size()) && i < 8; ++i) {
    plat::PixelBuffer entry;
    if (plat::gfx::decode_icon_entry(bytes, i, entry, limits))
      fuzz_checks::CheckPixels(entry);
  }
  return 0;
}
