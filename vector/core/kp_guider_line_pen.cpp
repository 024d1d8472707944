/*
 * Starts the pen as opaque red dashes; the published defaults repeat the constructor's values and
 * must change with them.
 */
#include "vector/core/kp_guider_line_pen.h"

#include "rtl/class_builder.h"

TkpGuiderLinePen::TkpGuiderLinePen() {
  SetColor(0xFFFF0000u);
  SetStyle(plDashDash);
}

TAMSEL_PUBLISH(TkpGuiderLinePen, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFFFF0000u);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plDashDash);
}
