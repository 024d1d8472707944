#pragma once
// Internal: reducing a picture to the at most 256 colours of a GIF frame.

#include "platform/pixels.h"

#include <cstdint>
#include <vector>

namespace plat::gfx::codec {

struct GifPalette {
  std::vector<uint32_t> colors; // 0x00RRGGBB, at most 256 including the transparent entry
  int transparent = -1;         // index of the transparent entry, -1 without one
  std::vector<uint8_t> indices; // one per pixel, row by row
};

// Pixels with alpha below 128 become transparent, the rest opaque. Pictures with few colours keep
// them exactly; others get a median-cut palette. May throw std::bad_alloc.
GifPalette make_gif_palette(PixelsView pixels);

} // namespace plat::gfx::codec
