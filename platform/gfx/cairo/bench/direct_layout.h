#pragma once
// Captions laid out with Pango directly, as a program without our text layout would lay them
// out: the yardstick of the launcher's relayout benchmark. Not for use outside benchmarks.

#include "platform/gfx/font.h"

#include <span>
#include <string>

namespace plat::gfx::bench {

// Each caption laid out in Width pixels, in one line cut in the middle with an ellipsis, or in
// up to two wrapped lines; gives the sum of the laid-out heights in pixels.
double layout_captions_directly(std::span<const std::string> captions, double width,
                                const FontSpec &font, bool two_lines);

} // namespace plat::gfx::bench
