/*
 * Evaluates gradient stops at one position and prepares a stop list for painting, following the
 * given order without sorting.
 */
#include "platform/gfx/gradient.h"

#include "platform/gfx/color.h"

#include <cmath>

namespace plat::gfx {

uint32_t gradient_color_at(std::span<const GradientStop> stops, float t) {
  if (stops.size() < 2)
    return 0;
  // Written negated so that NaN becomes 0 as well.
  if (!(t >= 0))
    t = 0;
  if (t > 1)
    t = 1;
  if (stops.front().offset > t)
    return stops.front().argb;
  if (stops.back().offset < t)
    return stops.back().argb;
  uint32_t result = 0;
  // The loop runs on after a match, so a later qualifying stop overrides an earlier one. With
  // offsets 0, 0.5 and 1, t = 0.75 ends halfway between the last two.
  for (size_t i = 0; i + 1 < stops.size(); ++i) {
    const GradientStop &here = stops[i], &next = stops[i + 1];
    if (here.offset > t)
      continue;
    // Requiring a larger offset also avoids dividing by zero when two stops coincide.
    result = next.offset > here.offset
                 ? interpolate_color(here.argb, next.argb,
                                     (t - here.offset) / (next.offset - here.offset))
                 : here.argb;
  }
  return result;
}

std::vector<GradientStop> gradient_paint_stops(std::span<const GradientStop> stops, float opacity) {
  std::vector<GradientStop> out;
  if (stops.empty())
    return out;
  out.reserve(stops.size() + 2);
  if (stops.front().offset > 0)
    out.push_back({with_opacity(stops.front().argb, opacity), 0});
  for (const GradientStop &s : stops)
    out.push_back({with_opacity(s.argb, opacity), s.offset});
  if (stops.back().offset < 1)
    out.push_back({with_opacity(stops.back().argb, opacity), 1});
  return out;
}

} // namespace plat::gfx
