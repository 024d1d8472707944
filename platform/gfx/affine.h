#pragma once
// A 2D affine transform in the toolkit's row-vector form: a point (x, y, 1) is multiplied from
// the left, so x' = x m11 + y m21 + dx and y' = x m12 + y m22 + dy.

#include <cmath>

namespace plat::gfx {

struct Affine {
  double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

  static Affine translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static Affine scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Positive angles turn clockwise on a surface whose y axis points down.
  static Affine rotation(double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    return {c, s, -s, c, 0, 0};
  }

  // This transform followed by Next (the matrix product this x Next).
  Affine then(const Affine &next) const {
    return {m11 * next.m11 + m12 * next.m21,         m11 * next.m12 + m12 * next.m22,
            m21 * next.m11 + m22 * next.m21,         m21 * next.m12 + m22 * next.m22,
            dx * next.m11 + dy * next.m21 + next.dx, dx * next.m12 + dy * next.m22 + next.dy};
  }
  void map(double &x, double &y) const {
    const double nx = x * m11 + y * m21 + dx;
    y = x * m12 + y * m22 + dy;
    x = nx;
  }
  bool is_identity() const {
    return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0;
  }
  friend bool operator==(const Affine &, const Affine &) = default;
};

} // namespace plat::gfx
