#pragma once
// Checks shared by the picture fuzz targets: whatever a decoder returns must be well formed.

#include "platform/gfx/image.h"

#include <cstdlib>

namespace fuzz_checks {

// Small limits keep every iteration quick; the size checks themselves are what is exercised.
inline plat::gfx::DecodeLimits SmallLimits() {
  plat::gfx::DecodeLimits limits;
  limits.max_pixels = 1 << 20;
  limits.max_total_pixels = 1 << 22;
  limits.max_frames = 64;
  return limits;
}

// Every frame has its stated number of pixels, and every pixel is validly premultiplied.
inline void CheckPixels(const plat::PixelBuffer &p) {
  if (p.pixels.size() != static_cast<size_t>(p.width) * p.height)
    std::abort();
  for (uint32_t c : p.pixels) {
    const uint32_t a = c >> 24;
    if (((c >> 16) & 0xFF) > a || ((c >> 8) & 0xFF) > a || (c & 0xFF) > a)
      std::abort();
  }
}

inline void CheckImage(const plat::gfx::Image &image) {
  if (image.frames.empty())
    std::abort();
  for (const plat::gfx::ImageFrame &f : image.frames) {
    if (f.pixels.empty())
      std::abort();
    CheckPixels(f.pixels);
  }
}

} // namespace fuzz_checks
