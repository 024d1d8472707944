/*
 * Records figures as two parallel lists: a verb list, and a point list from which a move or line
 * takes one entry, a cubic three and a close none. All shape builders go through move_to, line_to,
 * cubic_to and close, so these four alone append to the lists and keep the current point, the
 * figure's start and the open flag in step with them. Ellipses and arcs are stored as cubic
 * approximations, at most a quarter turn each.
 */
#include "platform/gfx/painter_path.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace plat::gfx {
namespace {

constexpr double kKappa = 0.5522847498; // control distance of a quarter circle of radius 1

// The ellipse parameter of the point seen at Degrees from the centre.
double parameter_of(double degrees, double rx, double ry) {
  // On an ellipse the parameter differs from the visible angle: with rx 2 and ry 1, the point seen
  // at 45 degrees has parameter atan2(2, 1), about 63.4 degrees. The result lies within plus or
  // minus pi, so callers must allow for wrap-around.
  const double a = degrees * std::numbers::pi / 180;
  return std::atan2(rx * std::sin(a), ry * std::cos(a));
}

} // namespace

void Path::move_to(double x, double y) {
  m_verbs.push_back(Verb::Move);
  m_points.push_back({x, y});
  m_current = m_start = {x, y};
  m_has_current = true;
  m_open = true;
}

void Path::line_to(double x, double y) {
  if (!m_has_current) {
    move_to(x, y);
    return;
  }
  // After close the current point is the old figure's start; an explicit move is recorded there so
  // that every figure in the lists begins with a Move.
  if (!m_open)
    move_to(m_current.x, m_current.y);
  m_verbs.push_back(Verb::Line);
  m_points.push_back({x, y});
  m_current = {x, y};
}

void Path::cubic_to(double x1, double y1, double x2, double y2, double x3, double y3) {
  // With no current point at all, the curve starts at its own first control point.
  if (!m_has_current || !m_open)
    move_to(m_has_current ? m_current.x : x1, m_has_current ? m_current.y : y1);
  m_verbs.push_back(Verb::Cubic);
  m_points.insert(m_points.end(), {{x1, y1}, {x2, y2}, {x3, y3}});
  m_current = {x3, y3};
}

void Path::close() {
  // A second close in a row, or one on an empty path, records nothing.
  if (!m_open)
    return;
  m_verbs.push_back(Verb::Close);
  m_current = m_start;
  m_open = false;
}

void Path::add_rect(const RectF &r) {
  move_to(r.left, r.top);
  line_to(r.right, r.top);
  line_to(r.right, r.bottom);
  line_to(r.left, r.bottom);
  close();
}

void Path::add_ellipse(const RectF &box) {
  const double cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  const double kx = (box.right - box.left) / 2 * kKappa, ky = (box.bottom - box.top) / 2 * kKappa;
  move_to(box.right, cy);
  cubic_to(box.right, cy + ky, cx + kx, box.bottom, cx, box.bottom);
  cubic_to(cx - kx, box.bottom, box.left, cy + ky, box.left, cy);
  cubic_to(box.left, cy - ky, cx - kx, box.top, cx, box.top);
  cubic_to(cx + kx, box.top, box.right, cy - ky, box.right, cy);
  close();
}

void Path::arc_to(const RectF &box, double start_degrees, double sweep_degrees) {
  if (!std::isfinite(start_degrees) || !std::isfinite(sweep_degrees) || !std::isfinite(box.left) ||
      !std::isfinite(box.top) || !std::isfinite(box.right) || !std::isfinite(box.bottom))
    return;
  const double rx = (box.right - box.left) / 2, ry = (box.bottom - box.top) / 2;
  const double cx = box.left + rx, cy = box.top + ry;
  sweep_degrees = std::clamp(sweep_degrees, -360.0, 360.0);
  // Magnitudes are used here while the signed radii place the points below, so a box with swapped
  // edges gives a mirrored arc.
  const double t0 = parameter_of(start_degrees, std::abs(rx), std::abs(ry));
  double sweep;
  if (std::abs(sweep_degrees) >= 360) {
    sweep = std::copysign(2 * std::numbers::pi, sweep_degrees);
  } else {
    // The parameter follows the angle within each quarter, so the end parameter is the one
    // nearest to the start plus the swept angle.
    const double nominal = sweep_degrees * std::numbers::pi / 180;
    const double t1 = parameter_of(start_degrees + sweep_degrees, std::abs(rx), std::abs(ry));
    // Removes the jump of atan2: on a circle, start 170 and sweep 20 give t1 = -170 degrees, 360
    // short of the expected 190; the remainder is 0 and the sweep stays 20.
    double diff = std::remainder(t1 - (t0 + nominal), 2 * std::numbers::pi);
    sweep = nominal + diff;
  }
  if (!std::isfinite(t0) || !std::isfinite(sweep))
    return; // a box too large to measure on

  auto at = [&](double t) { return PointF{cx + rx * std::cos(t), cy + ry * std::sin(t)}; };
  const PointF first = at(t0);
  if (m_has_current && m_open)
    line_to(first.x, first.y);
  else
    move_to(first.x, first.y);
  // The small tolerance keeps rounding from splitting an exact quarter turn in two; a zero sweep
  // still yields one curve.
  const int segments =
      std::max(1, static_cast<int>(std::ceil(std::abs(sweep) / (std::numbers::pi / 2) - 1e-9)));
  const double step = sweep / segments;
  // Control distance for one piece: about 0.5523 for a quarter, matching kKappa, and negative for
  // a backward sweep, which turns the handles round.
  const double h = 4.0 / 3.0 * std::tan(step / 4);
  double t = t0;
  for (int i = 0; i < segments; ++i) {
    const double t1 = t + step;
    const double c0 = std::cos(t), s0 = std::sin(t), c1 = std::cos(t1), s1 = std::sin(t1);
    cubic_to(cx + rx * (c0 - h * s0), cy + ry * (s0 + h * c0), cx + rx * (c1 + h * s1),
             cy + ry * (s1 - h * c1), cx + rx * c1, cy + ry * s1);
    t = t1;
  }
}

void Path::add_pie(const RectF &box, double start_degrees, double sweep_degrees) {
  // The open figure at the centre makes arc_to draw the first radius as a line; close adds the
  // second.
  move_to((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  arc_to(box, start_degrees, sweep_degrees);
  close();
}

bool Path::is_finite() const {
  return std::all_of(m_points.begin(), m_points.end(),
                     [](const PointF &p) { return std::isfinite(p.x) && std::isfinite(p.y); });
}

RectF Path::bounds() const {
  if (m_points.empty())
    return {};
  RectF r{m_points[0].x, m_points[0].y, m_points[0].x, m_points[0].y};
  for (const PointF &p : m_points) {
    r.left = std::min(r.left, p.x), r.right = std::max(r.right, p.x);
    r.top = std::min(r.top, p.y), r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

void Path::transform(const Affine &m) {
  for (PointF &p : m_points)
    m.map(p.x, p.y);
  // The pen position and figure start must move too, or drawing continued after the transform
  // would join at the old place.
  m.map(m_current.x, m_current.y);
  m.map(m_start.x, m_start.y);
}

void Path::clear() {
  m_verbs.clear();
  m_points.clear();
  m_current = m_start = {};
  m_has_current = m_open = false;
}

} // namespace plat::gfx
