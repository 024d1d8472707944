#pragma once
// TkeChart: a scrolling history of percentages. Every write to Percent appends one value (0 ..
// 100; NaN and values below 0 as 0, above 100 as 100) to a fixed history of 4001; the chart
// draws the newest round(Width / SpaceWidth) + 1 of them, the newest at the right edge, as an
// area filled with Fill under a line or smooth curve drawn with Pen. Direction 0 grows up from
// the bottom edge, any other value hangs down from the top edge.
//
// The smooth curve passes through the points with control points that keep each segment's
// tangent along its neighbours; points that coincide take the segment's end as control point.

#include "widgets/kp_shape.h"

#include <array>
#include <cstdint>

class TkpPathData;

class TkeChart : public TkeShape {
  TAMSEL_CLASS(TkeChart, TkeShape)
public:
  static constexpr int kHistorySize = 4001;

  explicit TkeChart(TComponent *owner);
  ~TkeChart() override;

  // Reads the newest value; every write appends, an unchanged value too.
  float Percent() const { return m_history[kHistorySize - 1]; }
  void SetPercent(float value);
  int32_t Direction() const { return m_direction; }
  void SetDirection(int32_t value) { StoreReshape(m_direction, value); }
  // Pixels between two values; 0 or less becomes 1.
  int32_t SpaceWidth() const { return m_space_width; }
  void SetSpaceWidth(int32_t value);
  // Scale to the largest value shown (at least 10) instead of 100.
  bool AutoScale() const { return m_auto_scale; }
  void SetAutoScale(bool value) { StoreReshape(m_auto_scale, value); }
  // The scale divisor of the last paint.
  float MaxValue() const { return m_max_value; }
  void SetMaxValue(float value) { m_max_value = value; }
  bool Curve() const { return m_curve; }
  void SetCurve(bool value) { StoreReshape(m_curve, value); }
  // History index 0 is the oldest value, kHistorySize - 1 the newest.
  float History(int index) const { return m_history[static_cast<size_t>(index)]; }
  // How many values a paint shows at the current width: 0 when the chart is narrower than half
  // a step.
  int ShownCount() const;

protected:
  void PaintControl() override;

private:
  std::array<float, kHistorySize> m_history{};
  int32_t m_direction = 0;
  int32_t m_space_width = 1;
  bool m_auto_scale = false;
  float m_max_value = 10;
  bool m_curve = false;
};

// The second control point of the curve segment P1 -> P2 through P0 .. P3; P2 itself when the
// points coincide.
TkpPoint ChartControlPoint(const TkpPoint &p0, const TkpPoint &p1, const TkpPoint &p2,
                           const TkpPoint &p3);
