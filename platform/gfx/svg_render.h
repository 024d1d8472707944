#pragma once
// SVG pictures drawn with librsvg. Only the data given is read: references to other files or
// to the network inside the picture are not followed.

#include "platform/pixels.h"

#include <cstdint>
#include <span>

namespace plat::gfx {

// Draws the SVG into a new Width x Height picture, fitted (aspect ratio kept) and centred, on a
// transparent background. False for data that is not SVG or a size that is not positive.
bool render_svg(std::span<const uint8_t> data, int width, int height, PixelBuffer &out);

// The picture's own size in pixels, when it states one.
bool svg_size(std::span<const uint8_t> data, double &width, double &height);

} // namespace plat::gfx
