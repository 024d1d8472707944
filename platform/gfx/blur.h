#pragma once
// The one blur of the system: a tent kernel of 2r + 1 taps with weights r + 1 - |k|, run along
// the rows and then along the columns, each pass dividing by (r + 1)^2 with truncation. Taps
// beyond the picture take the nearest edge pixel. Every pixel costs the same whatever the radius
// (running sums), and large pictures are shared among threads without changing a single result.

#include "platform/gfx/raster.h"

namespace plat::gfx {

// Larger radii are blurred with this one; sums stay exact in 64 bits up to it.
constexpr int kMaxBlurRadius = 1'000'000;

// Blurs Target in place. The words are taken as four bytes each, as stored (premultiplied
// colour). A radius below 1 does nothing. Without WithAlpha the alpha bytes are kept and only the
// colour bytes are blurred, each then held at or below its pixel's alpha.
void stack_blur(MutablePixels target, int radius, bool with_alpha = true);

// Blurs only the alpha bytes, to exactly the values stack_blur gives them, at about a quarter of
// its cost; the colour bytes become 0. For those who only need the coverage (shadows).
void stack_blur_alpha(MutablePixels target, int radius);

} // namespace plat::gfx
