// The shape builders of TkpPathData: ellipses, rectangles with shaped corners, arcs, and the
// elliptic arc of the path text.

#include "vector/graphics/kp_path_data.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kTurn = 2 * kPi;

TkpPoint Mid(const TkpPoint &a, const TkpPoint &b) {
  return {a.X + (b.X - a.X) / 2, a.Y + (b.Y - a.Y) / 2};
}

// Quarter turns in the sweep's direction while more than 0.01 radians would remain beyond the
// next one; the last segment takes the rest.
std::vector<double> SplitSweep(double sweep) {
  // The 0.01 slack stops rounding from leaving a sliver as an extra segment. A full turn of 6.283
  // gives three quarters, and the 1.571 that is left, not above 1.581, becomes the fourth. After a
  // split the remainder exceeds 0.01, so its half-angle sine, a divisor in ArcCurvePoints, stays
  // clear of 0.
  std::vector<double> segments;
  const double quarter = sweep < 0 ? -kPi / 2 : kPi / 2;
  double rest = sweep;
  while (std::fabs(rest) > kPi / 2 + 0.01) {
    segments.push_back(quarter);
    rest -= quarter;
  }
  segments.push_back(rest);
  return segments;
}

} // namespace

// Returns the start point followed by two controls and an end for each segment, so 1 + 3n points:
// 13 for a full turn. Angles are in radians. A sweep that is too small, or an angle that is not
// finite, gives an empty list, which callers must allow for.
std::vector<TkpPoint> ArcCurvePoints(const TkpPoint &center, const TkpPoint &radius, double start,
                                     double sweep) {
  std::vector<TkpPoint> points;
  if (!std::isfinite(start) || !std::isfinite(sweep))
    return points;
  start -= kTurn * std::trunc(start / kTurn);
  sweep = std::clamp(sweep, -kTurn, kTurn);
  // A zero sweep has to leave here, since y0 below would be 0 and the division would give NaN.
  if (std::fabs(sweep) < 1e-10)
    return points;
  double angle = start;
  for (const double s : SplitSweep(sweep)) {
    // Each segment is first built on the unit circle, symmetric about the X axis from -s/2 to s/2,
    // then turned to its middle angle. For a quarter turn x0 = y0 = 0.7071, tx = 0.3905 and ty =
    // 0.3166, so the controls are (1.0976, -0.3166) and (1.0976, 0.3166). A negative s flips the
    // sign of y0 and ty, which reverses the direction.
    const double x0 = std::cos(s / 2), y0 = std::sin(s / 2);
    const double tx = (1 - x0) * 4 / 3, ty = y0 - tx * x0 / y0;
    const double unit[4][2] = {{x0, -y0}, {x0 + tx, -ty}, {x0 + tx, ty}, {x0, y0}};
    const double turn = angle + s / 2, c = std::cos(turn), sn = std::sin(turn);
    // Later segments skip their first point, because it is the end of the segment before.
    for (int i = points.empty() ? 0 : 1; i < 4; ++i) {
      const double x = unit[i][0], y = unit[i][1];
      // The radii scale after the turn, so with unequal radii the angles are those of the unit
      // circle, not the ones measured on the ellipse.
      points.push_back({static_cast<float>(center.X + radius.X * (x * c - y * sn)),
                        static_cast<float>(center.Y + radius.Y * (x * sn + y * c))});
    }
    angle += s;
  }
  return points;
}

void TkpPathData::AddArc(const TkpPoint &center, const TkpPoint &radius, float start_angle,
                         float sweep_angle) {
  const std::vector<TkpPoint> points =
      ArcCurvePoints(center, radius, start_angle * kPi / 180, sweep_angle * kPi / 180);
  if (points.empty())
    return;
  // In a path that already has records the arc continues from the last point with a line to its
  // start; only an empty path gets a MoveTo.
  if (m_points.empty())
    MoveTo(points[0]);
  else
    LineTo(points[0]);
  // Point 0 has been reached already, and the rest are taken in threes: 7 points give curves at i
  // = 1 and i = 4.
  for (size_t i = 1; i + 2 < points.size(); i += 3)
    CurveTo(points[i], points[i + 1], points[i + 2]);
}

void TkpPathData::AddEllipse(const TkpRect &r) {
  // The distance of a control point from its curve end, as a fraction of the radius, that makes a
  // cubic follow a quarter circle. A 100 x 50 rectangle gives kx = 27.6 and ky = 13.8.
  constexpr float kappa = 0.5522847498f;
  const float cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
  const float kx = (r.Right - r.Left) / 2 * kappa, ky = (r.Bottom - r.Top) / 2 * kappa;
  MoveTo({r.Left, cy});
  CurveTo({r.Left, cy - ky}, {cx - kx, r.Top}, {cx, r.Top});
  CurveTo({cx + kx, r.Top}, {r.Right, cy - ky}, {r.Right, cy});
  CurveTo({r.Right, cy + ky}, {cx + kx, r.Bottom}, {cx, r.Bottom});
  CurveTo({cx - kx, r.Bottom}, {r.Left, cy + ky}, {r.Left, cy});
}

void TkpPathData::AddRectangle(const TkpRect &r, float x_radius, float y_radius, TkpCorners corners,
                               TkpCornerType corner_type) {
  const float width = r.Right - r.Left, height = r.Bottom - r.Top;
  // Each radius is limited to half its side, so that neighbouring corners meet at most: a width of
  // 10 turns an x_radius of 8 into 5. The axes are limited separately.
  if (width < 2 * x_radius)
    x_radius = width / 2;
  if (height < 2 * y_radius)
    y_radius = height / 2;
  // From A (on the side before corner K) to B (on the side after it); I lies inside.
  auto corner = [&](TkpCorner which, const TkpPoint &a, const TkpPoint &k, const TkpPoint &b) {
    // The point opposite K. With A = (0,4), K = (0,0) and B = (4,0) it is (4,4); the default
    // corner then has its controls at (0,2) and (2,0), the inner round one at (2,4) and (4,2).
    const TkpPoint inner = {a.X + b.X - k.X, a.Y + b.Y - k.Y};
    // An unselected corner still has to end at B, where the next side begins.
    if ((corners & CornerBit(which)) == 0) {
      LineTo(k);
      LineTo(b);
      return;
    }
    switch (corner_type) {
    case plCornerBevel:
      LineTo(b);
      break;
    case plCornerInnerRound:
      CurveTo(Mid(a, inner), Mid(b, inner), b);
      break;
    case plCornerInnerLine:
      LineTo(Mid(a, inner));
      LineTo(Mid(b, inner));
      LineTo(b);
      break;
    default:
      CurveTo(Mid(a, k), Mid(b, k), b);
      break;
    }
  };
  const float l = r.Left, t = r.Top, rt = r.Right, b = r.Bottom;
  MoveTo({l, t + y_radius});
  corner(plCornerTopLeft, {l, t + y_radius}, {l, t}, {l + x_radius, t});
  LineTo({rt - x_radius, t});
  corner(plCornerTopRight, {rt - x_radius, t}, {rt, t}, {rt, t + y_radius});
  LineTo({rt, b - y_radius});
  corner(plCornerBottomRight, {rt, b - y_radius}, {rt, b}, {rt - x_radius, b});
  LineTo({l + x_radius, b});
  corner(plCornerBottomLeft, {l + x_radius, b}, {l, b}, {l, b - y_radius});
  ClosePath();
}

// The endpoint-to-centre conversion of elliptical arcs in SVG path data.
void TkpPathData::AddEllipticArc(const TkpPoint &radii, float rotation, bool large_arc, bool sweep,
                                 const TkpPoint &end) {
  const TkpPoint from = LastPoint();
  if (from == end)
    return;
  double rx = std::fabs(radii.X), ry = std::fabs(radii.Y);
  if (rx == 0 || ry == 0) {
    LineTo(end); // a flat ellipse is a straight line
    return;
  }
  const double phi = rotation * kPi / 180, cos_phi = std::cos(phi), sin_phi = std::sin(phi);
  const double hx = (from.X - end.X) / 2.0, hy = (from.Y - end.Y) / 2.0;
  const double x1 = cos_phi * hx + sin_phi * hy, y1 = -sin_phi * hx + cos_phi * hy;
  // Above 1 the ellipse is too small to reach both ends, and both radii grow by the root. For a
  // chord of 10 with radii of 3, lambda is 25/9 and the radii become 5, which puts the centre on
  // the middle of the chord.
  const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
  if (lambda > 1) {
    rx *= std::sqrt(lambda);
    ry *= std::sqrt(lambda);
  }
  const double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
  const double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
  // Rounding can leave num slightly below 0 after the radii have grown; the root is then taken as
  // 0.
  double coef = num > 0 && den > 0 ? std::sqrt(num / den) : 0;
  // Two ellipses pass through both ends; the sign selects the centre that suits the two flags.
  if (large_arc == sweep)
    coef = -coef;
  const double cx1 = coef * rx * y1 / ry, cy1 = coef * -ry * x1 / rx;
  const double cx = cos_phi * cx1 - sin_phi * cy1 + (from.X + end.X) / 2.0;
  const double cy = sin_phi * cx1 + cos_phi * cy1 + (from.Y + end.Y) / 2.0;
  const double u1 = (x1 - cx1) / rx, u2 = (y1 - cy1) / ry;
  const double w1 = (-x1 - cx1) / rx, w2 = (-y1 - cy1) / ry;
  const double lu = std::hypot(u1, u2), lw = std::hypot(w1, w2);
  if (!(lu > 0) || !(lw > 0))
    return;
  double theta = std::acos(std::clamp(u1 / lu, -1.0, 1.0));
  if (u2 < 0)
    theta = -theta;
  double delta = std::acos(std::clamp((u1 * w1 + u2 * w2) / (lu * lw), -1.0, 1.0));
  if (u1 * w2 - u2 * w1 < 0)
    delta = -delta;
  // acos gives the shorter way round, so a full turn is added or taken when its direction
  // disagrees with the sweep flag: -90 degrees with sweep set becomes 270.
  if (!sweep && delta > 0)
    delta -= kTurn;
  else if (sweep && delta < 0)
    delta += kTurn;
  const TkpPoint radius = {static_cast<float>(rx), static_cast<float>(ry)};
  // ArcCurvePoints knows no rotation, so the arc is built around the origin and place turns and
  // moves it. Point 0 is skipped as the current point.
  const std::vector<TkpPoint> points = ArcCurvePoints({0, 0}, radius, theta, delta);
  auto place = [&](const TkpPoint &p) {
    return TkpPoint{static_cast<float>(p.X * cos_phi - p.Y * sin_phi + cx),
                    static_cast<float>(p.X * sin_phi + p.Y * cos_phi + cy)};
  };
  for (size_t i = 1; i + 2 < points.size(); i += 3)
    CurveTo(place(points[i]), place(points[i + 1]), place(points[i + 2]));
}
