#pragma once
// Gradient stops: colours (straight ARGB) at offsets 0 (start) to 1 (end), kept in the order
// they were given; nothing here sorts them.

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gfx {

struct GradientStop {
  uint32_t argb = 0;
  float offset = 0;
  friend bool operator==(const GradientStop &, const GradientStop &) = default;
};

// The colour at T: 0 with fewer than two stops; T is held to 0..1 (NaN counts as 0); before the
// first stop its colour, after the last the last colour; otherwise the last stop at or before T
// (in the given order) decides, interpolated (truncating) towards the next stop when that lies
// further on.
uint32_t gradient_color_at(std::span<const GradientStop> stops, float t);

// The stops a painter draws: each colour weakened by Opacity, with the first colour repeated at
// 0 when the first stop starts later and the last colour repeated at 1 when the last ends
// earlier. Empty for no stops.
std::vector<GradientStop> gradient_paint_stops(std::span<const GradientStop> stops, float opacity);

} // namespace plat::gfx
