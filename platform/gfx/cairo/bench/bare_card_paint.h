#pragma once
// The picture of the bare start-up yardstick: a card like the scene demo's, painted with Cairo's
// own calls (its toy text included) and nothing of ours. Not for use outside benchmarks.

#include <cstdint>

namespace plat::gfx::bench {

// Paints into Pixels (Width x Height, premultiplied ARGB words, rows packed).
void paint_bare_card(uint32_t *pixels, int width, int height);

} // namespace plat::gfx::bench
