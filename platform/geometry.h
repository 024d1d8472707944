/*
 * Plain value types for points, sizes and rectangles, compared member by member. Rectangles that
 * share an edge share no pixel, because the right and bottom edges lie outside.
 */
#pragma once
// Integer geometry of the window layer (screen and client pixels).

#include <algorithm>

namespace plat {

struct IntPoint {
  int x = 0, y = 0;
  friend bool operator==(const IntPoint &, const IntPoint &) = default;
};

struct IntSize {
  int width = 0, height = 0;
  friend bool operator==(const IntSize &, const IntSize &) = default;
};

// Left and Top inclusive, Right and Bottom exclusive.
struct IntRect {
  int left = 0, top = 0, right = 0, bottom = 0;

  static IntRect FromSize(int x, int y, int width, int height) {
    return {x, y, x + width, y + height};
  }
  int width() const { return right - left; }
  int height() const { return bottom - top; }
  // Crossed edges count as empty too, which is how a disjoint intersection shows: 0..10 with
  // 20..30 gives left 20 and right 10.
  bool empty() const { return right <= left || bottom <= top; }
  // Only edges are compared, so an empty r positioned within these bounds is contained.
  bool contains(const IntRect &r) const {
    return r.left >= left && r.top >= top && r.right <= right && r.bottom <= bottom;
  }
  bool contains(IntPoint p) const {
    return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
  }
  IntRect intersected(const IntRect &r) const {
    return {std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
            std::min(bottom, r.bottom)};
  }
  IntRect united(const IntRect &r) const {
    // Skipping empty operands keeps a default rectangle from stretching the union to the origin.
    if (empty())
      return r;
    if (r.empty())
      return *this;
    return {std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
            std::max(bottom, r.bottom)};
  }
  friend bool operator==(const IntRect &, const IntRect &) = default;
};

} // namespace plat
