#pragma once
// The 53 hatch patterns, numbered as the toolkit's hatch styles (0 horizontal ... 52 solid
// diamond). Each is an 8 x 8 tile: a set bit shows the foreground, a clear bit the background.

#include "platform/pixels.h"

#include <array>
#include <cstdint>

namespace plat::gfx {

constexpr int kHatchStyleCount = 53;

// Rows top to bottom; bit 7 is the leftmost pixel. All zero for a style outside 0..52.
std::array<uint8_t, 8> hatch_rows(int style);

// The 8 x 8 tile in buffer form (colours are straight ARGB and get premultiplied). Empty for a
// style outside 0..52.
PixelBuffer hatch_tile(int style, uint32_t foreground_argb, uint32_t background_argb);

} // namespace plat::gfx
