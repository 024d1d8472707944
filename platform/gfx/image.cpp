/*
 * Gives an image's first frame, or a shared empty buffer without frames.
 */
#include "platform/gfx/image.h"

namespace plat::gfx {

const PixelBuffer &Image::pixels() const {
  static const PixelBuffer empty_buffer;
  return frames.empty() ? empty_buffer : frames.front().pixels;
}

} // namespace plat::gfx
