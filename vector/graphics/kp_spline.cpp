/*
 * Fits x and y as two independent cubic splines over the point index, so the curve may turn back
 * or cross itself. The constructor does all the solving; SplineXY then only picks a segment and
 * evaluates its cubic for each coordinate.
 */
#include "vector/graphics/kp_spline.h"

#include "rtl/class_builder.h"

#include "rtl/numbers.h"

#include <algorithm>
#include <cmath>

TkpSpline::TkpSpline(std::span<const TkpPoint> points) : m_count(static_cast<int>(points.size())) {
  std::vector<double> xs, ys;
  for (const TkpPoint &p : points) {
    xs.push_back(p.X);
    ys.push_back(p.Y);
  }
  m_x = Build(xs);
  m_y = Build(ys);
}

// Slopes from the tridiagonal system (2, 4, ..., 4, 2 on the diagonal, 1 beside it) solved by
// its Cholesky factors, then each segment's cubic expanded about its start k.
std::vector<TkpSpline::Cubic> TkpSpline::Build(const std::vector<double> &y) {
  if (y.empty())
    return {};
  if (y.size() == 1)
    return {Cubic{0, 0, 0, static_cast<float>(y[0])}};
  const size_t n = y.size() - 1;
  std::vector<double> r(n + 1), s(n + 1), p(n + 1), z(n + 1), slope(n + 1);
  r[0] = 3 * (y[1] - y[0]);
  r[n] = 3 * (y[n] - y[n - 1]);
  for (size_t i = 1; i < n; ++i)
    r[i] = 3 * (y[i + 1] - y[i - 1]);
  s[0] = std::sqrt(2.0);
  p[0] = 1 / s[0];
  // s is the diagonal of the factor and p the entries beside it: p[0] squared is 0.5, so s[1] is
  // the root of 3.5, about 1.871. The squares of p stay at or below 0.5, so no root gets a
  // negative argument.
  for (size_t k = 1; k < n; ++k) {
    s[k] = std::sqrt(4 - p[k - 1] * p[k - 1]);
    p[k] = 1 / s[k];
  }
  s[n] = std::sqrt(2 - p[n - 1] * p[n - 1]);
  z[0] = r[0] / s[0];
  for (size_t j = 1; j <= n; ++j)
    z[j] = (r[j] - z[j - 1] * p[j - 1]) / s[j];
  slope[n] = z[n] / s[n];
  // The test comes before the decrement, so the unsigned index runs from n - 1 down to 0 without
  // wrapping.
  for (size_t i = n; i-- > 0;)
    slope[i] = (z[i] - slope[i + 1] * p[i]) / s[i];

  std::vector<Cubic> cubics(n);
  for (size_t i = 0; i < n; ++i) {
    const double k = static_cast<double>(i);
    const double c = 3 * (y[i + 1] - y[i]) - 2 * slope[i] - slope[i + 1];
    const double d = 2 * (y[i] - y[i + 1]) + slope[i] + slope[i + 1];
    // Values 0, 1, 4 give slopes 0.5, 2, 3.5. The second segment (k = 1, c = 1.5, d = -0.5)
    // becomes -0.5t³ + 3t² - 2.5t + 1, which is 1 at t = 1 and 4 at t = 2.
    cubics[i] = {static_cast<float>(d), static_cast<float>(c - 3 * k * d),
                 static_cast<float>(3 * k * k * d - 2 * k * c + slope[i]),
                 static_cast<float>(-k * k * k * d + k * k * c - k * slope[i] + y[i])};
  }
  return cubics;
}

float TkpSpline::Evaluate(const std::vector<Cubic> &cubics, float t) {
  if (cubics.empty())
    return 0;
  const auto last = static_cast<int64_t>(cubics.size()) - 1;
  // Four points make three segments, so t = 3 is clamped to segment 2, whose end is the last
  // point. A NaN fails the comparison and takes segment 0 without being converted to an integer.
  const size_t segment = t > 0 ? static_cast<size_t>(std::min(Trunc(t), last)) : 0;
  const Cubic &q = cubics[segment];
  const double tt = t;
  return static_cast<float>(((q.a * tt + q.b) * tt + q.c) * tt + q.d);
}

void TkpSpline::SplineXY(float t, float &x, float &y) const {
  x = Evaluate(m_x, t);
  y = Evaluate(m_y, t);
}

TAMSEL_PUBLISH(TkpSpline, b) {}
