// The decode path of pictures stored in component streams (the "PNG" property, which may hold
// any picture format): any bytes either decode to a well-formed picture or fail cleanly.

#include "fuzz/image_fuzz_checks.h"
#include "platform/gfx/image_codec.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  plat::gfx::Image image;
  if (plat::gfx::decode_image(bytes, image, fuzz_checks::SmallLimits()))
    fuzz_checks::CheckImage(image);
  else if (!image.frames.empty())
    std::abort();
  plat::gfx::ImageInfo info;
  plat::gfx::probe_image(bytes, info);
  return 0;
}
