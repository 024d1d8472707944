#pragma once
// TkpPen: a brush that also carries line attributes (width, cap, join, dash), for the outlines of
// the widgets' shapes, gauges and edit boxes. The widgets copy it into a canvas's stroke.

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_pen.h"

class TkpPen : public TkpBrush {
  TAMSEL_CLASS(TkpPen, TkpBrush)
public:
  explicit TkpPen(TkpBrushStyle default_style = plBrushSolid, TkpColor default_color = 0xFF000000u);

  // Never negative: a negative size becomes 0.
  int32_t Size() const { return m_line.Size; }
  void SetSize(int32_t value);
  TkpStrokeCap Cap() const { return m_line.Cap; }
  void SetCap(TkpStrokeCap value);
  TkpStrokeJoin Join() const { return m_line.Join; }
  void SetJoin(TkpStrokeJoin value);
  TkpStrokeDash Dash() const { return m_line.Dash; }
  void SetDash(TkpStrokeDash value);
  const TkpPenLine &Line() const { return m_line; }

  // From another pen: what a brush copies, then the line attributes, notified once. From a
  // plain brush the line attributes stay.
  bool Assign(const TPersistent *source) override;

private:
  TkpPenLine m_line;
};
