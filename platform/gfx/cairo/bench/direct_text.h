#pragma once
// Captions drawn with Cairo and Pango directly, as a program without our text layout would draw
// them: one layout per caption, centred in its box, filled with one colour. It exists as the
// yardstick that the canvas's text benchmark is measured against. Not for use outside
// benchmarks.

#include "platform/gfx/raster.h"
#include "platform/gfx/text_layout.h"

#include <span>
#include <string>

namespace plat::gfx::bench {

// Caption i is centred in Boxes[i] (the shorter list decides how many are drawn).
void draw_captions_directly(MutablePixels target, std::span<const std::string> captions,
                            std::span<const RectF> boxes, const FontSpec &font, uint32_t argb);

} // namespace plat::gfx::bench
