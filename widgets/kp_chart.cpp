/*
 * Keeps a fixed-length run of percentages and paints its newest part as a filled area with a line
 * or curve along its edge. A write to Percent shifts the history by one place and requests a
 * repaint; nothing is precomputed. PaintControl asks ShownCount how many values fit, maps them to
 * points once, and builds both the line and the closed area from those points. It also leaves the
 * scale it used in m_max_value, which MaxValue then reports.
 */
#include "widgets/kp_chart.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_path_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Counts steps between values, not values: 4000 steps join all 4001 of them.
constexpr int kMostSteps = TkeChart::kHistorySize - 1;
// Floor of the automatic scale; it keeps the divisor above zero when the values shown are all 0.
constexpr float kLeastScale = 10;

} // namespace

// The handle at p2 runs parallel to the line joining the midpoints of the two segments. For p1 (0,
// 0), p2 (10, 10), p3 (20, 0) the midpoints are (5, 5) and (15, 5), q is (10, 5) and the result is
// (5, 10), a level tangent at the peak.
TkpPoint ChartControlPoint(const TkpPoint &p0, const TkpPoint &p1, const TkpPoint &p2,
                           const TkpPoint &p3) {
  (void)p0; // the segment's first control point mirrors the previous segment's second
  const TkpPoint m1{(p1.X + p2.X) / 2, (p1.Y + p2.Y) / 2};
  const TkpPoint m2{(p2.X + p3.X) / 2, (p2.Y + p3.Y) / 2};
  const float d1 = std::hypot(p2.X - p1.X, p2.Y - p1.Y);
  const float d2 = std::hypot(p3.X - p2.X, p3.Y - p2.Y);
  if (!(d1 + d2 > 0))
    return p2;
  // The share follows the segment lengths, so a short segment gets a short handle; with p1 equal
  // to p2, k is 0 and the result is p2.
  const float k = d1 / (d1 + d2);
  const TkpPoint q{m1.X + (m2.X - m1.X) * k, m1.Y + (m2.Y - m1.Y) * k};
  return {p2.X + (m1.X - q.X), p2.Y + (m1.Y - q.Y)};
}

TkeChart::TkeChart(TComponent *owner) : TkeShape(owner) {
  SetWidth(64);
  SetHeight(30);
}

TkeChart::~TkeChart() = default;

void TkeChart::SetPercent(float value) {
  if (value > 100)
    value = 100;
  else if (!(value >= 0))
    value = 0; // NaN too
  // The ranges overlap by all but one value, which memmove allows and memcpy does not.
  std::memmove(m_history.data(), m_history.data() + 1, (kHistorySize - 1) * sizeof(float));
  m_history[kHistorySize - 1] = value;
  UpdateEffects();
  Repaint();
}

// ShownCount divides by this, so it must stay at least 1.
void TkeChart::SetSpaceWidth(int32_t value) { StoreReshape(m_space_width, std::max(1, value)); }

// Gives 0 or at least 2, so a paint that goes on has n >= 1. Width 64 with SpaceWidth 10 rounds
// 6.4 to 6 steps and shows 7 values.
int TkeChart::ShownCount() const {
  const float steps = std::round(Width() / static_cast<float>(m_space_width));
  if (!(steps > 0))
    return 0;
  // The cap is applied while still a float, so a huge width cannot overflow the conversion to int.
  return static_cast<int>(std::min<float>(steps, kMostSteps)) + 1;
}

void TkeChart::PaintControl() {
  TkeShape::PaintControl();
  TkpCanvas *canvas = Canvas();
  const int count = ShownCount();
  if (!canvas || count == 0)
    return;
  const int n = count - 1;
  // v[0] is the oldest value shown and v[n] the newest: with n = 64 they are history entries 3936
  // and 4000.
  const float *v = m_history.data() + (kHistorySize - 1 - n);
  m_max_value = 100;
  if (m_auto_scale)
    m_max_value = std::max(kLeastScale, *std::max_element(v, v + n + 1));

  const float w = Width(), h = Height();
  const float pen = static_cast<float>(Pen()->Size());
  const float step = static_cast<float>(m_space_width);
  TkpPolygon line(static_cast<size_t>(n) + 1);
  for (int i = 0; i <= n; ++i) {
    // The end points lie a pen width outside the chart, so the outline's vertical sides fall
    // beyond its edges.
    const float x = i == 0 ? -pen : i == n ? w + pen : std::min(static_cast<float>(i) * step, w);
    // At height 30 and scale 100, a value of 25 gives y 22.5 for direction 0 and 7.5 otherwise.
    const float y = m_direction == 0 ? std::min(h - v[i] / m_max_value * h, h)
                                     : std::max(v[i] / m_max_value * h, 0.0f);
    line[static_cast<size_t>(i)] = {x, y};
  }
  const float base = m_direction == 0 ? h + pen : -pen;
  // Three more points close the area, so its last index is n + 3.
  TkpPolygon area(line);
  area.push_back({line[static_cast<size_t>(n)].X, base});
  area.push_back({line[0].X, base});
  area.push_back(line[0]);

  canvas->Fill()->Assign(Fill());
  canvas->Stroke()->Assign(Pen());
  canvas->SetStrokeThickness(pen);
  canvas->SetStrokeCap(Pen()->Cap());
  canvas->SetStrokeJoin(Pen()->Join());
  canvas->SetStrokeDash(Pen()->Dash());
  const float opacity = GetAbsoluteOpacity();
  TkpRect clip;
  GetPaintRect(clip);
  const uint32_t state = canvas->SaveCanvas();
  Guarded(
      [&] {
        canvas->IntersectClipWithCorners(clip, Corner()->xRadius(), Corner()->yRadius(),
                                         Corner()->Corners(), Corner()->CornerType());
        if (!m_curve) {
          canvas->FillPolygon(area, opacity);
          canvas->DrawPolygon(line, opacity);
          return;
        }
        TLocal<TkpPathData> path;
        path.MoveTo(area[0]);
        for (int i = 1; i <= n - 1; ++i) {
          const auto at = [&](int k) { return area[static_cast<size_t>(k)]; };
          path.SmoothCurveTo(ChartControlPoint(at(i - 1), at(i), at(i + 1), at(i + 2)), at(i + 1));
        }
        // With n = 1 the curve loop adds nothing and this draws the one segment; then come the two
        // base corners and the start.
        for (int i = n; i <= n + 3; ++i)
          path.LineTo(area[static_cast<size_t>(i)]);
        path.ClosePath();
        const TkpRect bounds = path.GetBounds();
        canvas->FillPath(&path, bounds, opacity);
        canvas->DrawPath(&path, bounds, opacity);
      },
      this);
  // Outside the guard, so the clip is undone even when drawing fails.
  canvas->RestoreCanvas(state);
}

TAMSEL_PUBLISH(TkeChart, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Pen", &Self::Pen, &Self::SetPen);
  // Not stored: reading it back would go through SetPercent and append a value.
  b.Float("Percent", &Self::Percent, &Self::SetPercent).Stored(false);
  b.Integer("Direction", &Self::Direction, &Self::SetDirection).Default(0);
  b.Integer("SpaceWidth", &Self::SpaceWidth, &Self::SetSpaceWidth).Default(1);
  b.Bool("AutoScale", &Self::AutoScale, &Self::SetAutoScale).Default(false);
  b.Float("MaxValue", &Self::MaxValue, &Self::SetMaxValue).Default(10.0f);
  b.Bool("Curve", &Self::Curve, &Self::SetCurve).Default(false);
}
