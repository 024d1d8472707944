// Bounds and flattening of TkpPathData.

#include "vector/graphics/kp_path_data.h"

#include "rtl/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

// A bound on the samples of one curve, so that hostile coordinates cannot ask for billions.
constexpr int64_t kMaxCurveSamples = 65536;

// The samples of a curve whose first control point is P1 and whose end is P3.
int64_t CurveSampleCount(const TkpPoint &p1, const TkpPoint &p3, float step) {
  const double distance = std::hypot(double(p1.X) - p3.X, double(p1.Y) - p3.Y);
  return std::clamp<int64_t>(Round(distance / step), 2, kMaxCurveSamples);
}

// The points a flattened copy of the records holds, so that it is allocated once.
size_t FlattenedCount(std::span<const TkpPathPoint> records, float step) {
  size_t count = 0;
  ForEachPathSegment(records, [&](TkpPathPointKind kind, const TkpPathPoint *r) {
    count += kind == plPathPointCurveTo
                 ? static_cast<size_t>(CurveSampleCount(r[0].Point, r[2].Point, step))
                 : 2; // a close may add a figure break too
  });
  return count;
}

} // namespace

TkpRect TkpPathData::GetBounds() const {
  if (m_points.empty())
    return {};
  TkpRect r = {65535, 65535, -65535, -65535};
  for (const TkpPathPoint &p : m_points) {
    if (p.Kind == plPathPointClose)
      continue;
    r.Left = std::min(r.Left, p.Point.X);
    r.Top = std::min(r.Top, p.Point.Y);
    r.Right = std::max(r.Right, p.Point.X);
    r.Bottom = std::max(r.Bottom, p.Point.Y);
  }
  if (r.Right - r.Left == 0)
    r.Right = r.Left + 0.001f;
  if (r.Bottom - r.Top == 0)
    r.Bottom = r.Top + 0.001f;
  return r;
}

// The distance wanted between samples: Flatness percent of the smaller side, at least 0.05.
float TkpPathData::SampleStep(float flatness) const {
  const TkpRect b = GetBounds();
  const float f = flatness * std::min(b.Right - b.Left, b.Bottom - b.Top) / 100;
  return f >= 0.05f ? f : 0.05f;
}

// Samples of the cubic from P0 over the controls P1, P2 to P3 at t = 0, 1/(n-1), ..., 1; n
// follows the distance from P1 to P3. Each t is computed, not summed, so that the last sample
// is the end point itself.
void TkpPathData::AppendCurveSamples(const TkpPoint &p0, const TkpPoint &p1, const TkpPoint &p2,
                                     const TkpPoint &p3, float step,
                                     std::vector<TkpPoint> &out) const {
  const int64_t n = CurveSampleCount(p1, p3, step);
  const double cx = 3.0 * (p1.X - p0.X), cy = 3.0 * (p1.Y - p0.Y);
  const double bx = 3.0 * (p2.X - p1.X) - cx, by = 3.0 * (p2.Y - p1.Y) - cy;
  const double ax = p3.X - p0.X - cx - bx, ay = p3.Y - p0.Y - cy - by;
  for (int64_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / static_cast<double>(n - 1), t2 = t * t, t3 = t2 * t;
    out.push_back({static_cast<float>(ax * t3 + bx * t2 + cx * t + p0.X),
                   static_cast<float>(ay * t3 + by * t2 + cy * t + p0.Y)});
  }
}

void TkpPathData::Flatten(float flatness) {
  if (m_points.empty())
    return;
  const float step = SampleStep(flatness);
  const std::vector<TkpPathPoint> records = std::move(m_points);
  m_points.clear();
  m_points.reserve(FlattenedCount(records, step));
  std::vector<TkpPoint> samples;
  ForEachPathSegment(records, [&](TkpPathPointKind kind, const TkpPathPoint *r) {
    switch (kind) {
    case plPathPointMoveTo:
      MoveTo(r[0].Point);
      break;
    case plPathPointLineTo:
      LineTo(r[0].Point);
      break;
    case plPathPointCurveTo:
      samples.clear();
      AppendCurveSamples(LastPoint(), r[0].Point, r[1].Point, r[2].Point, step, samples);
      for (const TkpPoint &p : samples)
        LineTo(p);
      break;
    default:
      ClosePath();
      break;
    }
  });
  Changed();
}

TkpPolygon TkpPathData::MakePolygon(float flatness, TkpPoint &size) const {
  TkpPolygon polygon;
  if (m_points.empty()) {
    size = {};
    return polygon;
  }
  const TkpRect bounds = GetBounds();
  size = {std::fabs(bounds.Right - bounds.Left), std::fabs(bounds.Bottom - bounds.Top)};
  const float step = SampleStep(flatness);
  polygon.reserve(FlattenedCount(m_points, step));
  TkpPoint start, current;
  ForEachPathSegment(m_points, [&](TkpPathPointKind kind, const TkpPathPoint *r) {
    switch (kind) {
    case plPathPointMoveTo:
      start = r[0].Point;
      polygon.push_back(start);
      break;
    case plPathPointLineTo:
      polygon.push_back(r[0].Point);
      break;
    case plPathPointCurveTo:
      AppendCurveSamples(current, r[0].Point, r[1].Point, r[2].Point, step, polygon);
      current = r[2].Point;
      return;
    default:
      polygon.push_back(start);
      polygon.push_back({kpPolygonBreak, kpPolygonBreak});
      break;
    }
    current = r[0].Point;
  });
  return polygon;
}
