// BMP files through our own reader: any bytes decode to a well-formed picture or fail cleanly.

#include "fuzz/image_fuzz_checks.h"
#include "platform/gfx/image_codec.h"

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  plat::gfx::Image image;
  if (plat::gfx::decode_image(bytes, image, fuzz_checks::SmallLimits()))
    fuzz_checks::CheckImage(image);
  plat::gfx::ImageInfo info;
  plat::gfx::probe_image(bytes, info);
  return 0;
}
