/*
 * Clamps float coordinates into the layout range and combines rectangles, treating those without
 * area as nothing.
 */
#include "forms/forms_types.h"

#include <algorithm>
#include <cmath>

int ClampCoord(double v) {
  // Infinities go to the end of the range on their side.
  if (!std::isfinite(v))
    return std::isnan(v) ? 0 : v < 0 ? kMinCoord : kMaxCoord;
  // Limiting to 1e9 first keeps the cast defined, since a double beyond int64_t has no valid
  // conversion. 40000.7 becomes 40000, then 32767; -2.9 becomes -2.
  return ClampCoord(static_cast<int64_t>(std::clamp(v, -1e9, 1e9)));
}

TRect IntersectRect(const TRect &a, const TRect &b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // Rectangles that do not meet give the zero rectangle, not one with its edges crossed.
  return IsRectEmpty(r) ? TRect{} : r;
}

TRect UnionRect(const TRect &a, const TRect &b) {
  // An empty rectangle must not count, or its position would stretch the union.
  if (IsRectEmpty(a))
    return b;
  if (IsRectEmpty(b))
    return a;
  return {std::min(a.Left, b.Left), std::min(a.Top, b.Top), std::max(a.Right, b.Right),
          std::max(a.Bottom, b.Bottom)};
}
