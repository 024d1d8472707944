#pragma once
// Benchmark support: work done with Cairo directly, the baseline against which the painter and
// the canvas above it are measured in the same run. Not for use outside benchmarks.

#include "platform/gfx/text_layout.h"
#include "platform/pixels.h"

#include <cstdint>
#include <span>

namespace plat::gfx::bench {

// Fills the whole target with a linear gradient from its top (From) to its bottom (To),
// reflected beyond them.
void cairo_fill_linear_gradient(PixelBuffer &target, uint32_t from_argb, uint32_t to_argb);

// Fills each rectangle, its corners rounded by Radius with cubic curves, anti-aliased.
void cairo_fill_round_rects(PixelBuffer &target, std::span<const RectF> rects, double radius,
                            uint32_t argb);

} // namespace plat::gfx::bench
