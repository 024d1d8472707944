/*
 * Applies changes to line attributes and limits the sizes. The line part only reports a change to
 * its caller, while the pen object notifies by itself through Changed.
 */
#include "vector/graphics/kp_pen.h"

#include "rtl/class_builder.h"

bool TkpPenLine::SetCap(TkpStrokeCap value) { return StoreChanged(Cap, value); }
bool TkpPenLine::SetJoin(TkpStrokeJoin value) { return StoreChanged(Join, value); }
bool TkpPenLine::SetDash(TkpStrokeDash value) { return StoreChanged(Dash, value); }
bool TkpPenLine::SetSize(int32_t value) { return StoreChanged(Size, value < 0 ? 0 : value); }

void XPen::SetSize(int32_t value) {
  if (value == m_size)
    return;
  m_size = value <= 0 ? 1 : value;
  Changed();
}

TAMSEL_PUBLISH(XPen, b) {
  // The defaults repeat the member initialisers in the class; change both together, so that a new
  // pen holds its published defaults.
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
  b.Integer("Size", &Self::Size, &Self::SetSize).Default(1);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plDashSolid);
  b.Enum("Cap", &Self::Cap, &Self::SetCap).Default(plCapFlat);
  b.Enum("Join", &Self::Join, &Self::SetJoin).Default(plJoinMiter);
}
