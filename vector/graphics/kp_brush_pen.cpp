/*
 * Adds line attributes to a brush; each setter calls Changed only when m_line reports a real
 * change, so repeating a value stays silent.
 */
#include "vector/graphics/kp_brush_pen.h"

#include "rtl/class_builder.h"

TkpPen::TkpPen(TkpBrushStyle default_style, TkpColor default_color)
    : TkpBrush(default_style, default_color) {}

void TkpPen::SetSize(int32_t value) {
  if (m_line.SetSize(value))
    Changed();
}

void TkpPen::SetCap(TkpStrokeCap value) {
  if (m_line.SetCap(value))
    Changed();
}

void TkpPen::SetJoin(TkpStrokeJoin value) {
  if (m_line.SetJoin(value))
    Changed();
}

void TkpPen::SetDash(TkpStrokeDash value) {
  if (m_line.SetDash(value))
    Changed();
}

bool TkpPen::Assign(const TPersistent *source) {
  const auto *pen = dynamic_cast<const TkpPen *>(source);
  // The brush's Assign covers self-assignment, plain brushes and foreign sources, none of which
  // alter m_line.
  if (!pen || pen == this)
    return TkpBrush::Assign(source);
  TNotifyOnce once(*this);
  CopyBrush(*pen);
  // Copied while the guard is held, so listeners see brush and line together.
  m_line = pen->m_line;
  return true;
}

TAMSEL_PUBLISH(TkpPen, b) {
  b.Integer("Size", &Self::Size, &Self::SetSize).Default(1);
  b.Enum("Cap", &Self::Cap, &Self::SetCap).Default(plCapFlat);
  b.Enum("Dash", &Self::Dash, &Self::SetDash).Default(plDashSolid);
  b.Enum("Join", &Self::Join, &Self::SetJoin).Default(plJoinMiter);
}
