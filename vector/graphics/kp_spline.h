#pragma once
// TkpSpline: a natural cubic spline through a list of points, built once and evaluated at a
// parameter measured in points (0 at the first, 1 at the second, ...).

#include "rtl/object.h"
#include "vector/graphics/kp_types.h"

#include <span>
#include <vector>

class TkpSpline : public TObject {
  TAMSEL_CLASS(TkpSpline, TObject)
public:
  explicit TkpSpline(std::span<const TkpPoint> points);

  // Beyond the ends the first and last segments go on; no points give (0, 0) and one point
  // gives that point.
  void SplineXY(float t, float &x, float &y) const;
  int PointCount() const { return m_count; }

private:
  // The cubic of one segment in the global parameter: a t³ + b t² + c t + d.
  struct Cubic {
    float a = 0, b = 0, c = 0, d = 0;
  };
  static std::vector<Cubic> Build(const std::vector<double> &values);
  static float Evaluate(const std::vector<Cubic> &cubics, float t);

  int m_count = 0;
  std::vector<Cubic> m_x, m_y;
};
