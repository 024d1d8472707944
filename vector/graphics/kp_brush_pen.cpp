#include "vector/graphics/kp_brush_pen.h"

TkpPen::TkpPen(TkpBrushStyle default_style, TkpColor default_color)
    : TkpBrush(default_style, default_color) {}

void TkpPen::SetSize(int32_t value) { Notify(m_line.SetSize(value)); }
void TkpPen::SetCap(TkpStrokeCap value) { Notify(m_line.SetCap(value)); }
void TkpPen::SetJoin(TkpStrokeJoin value) { Notify(m_line.SetJoin(value)); }
void TkpPen::SetDash(TkpStrokeDash value) { Notify(m_line.SetDash(value)); }

bool TkpPen::Assign(const TPersistent *source) {
  const auto *pen = dynamic_cast<const TkpPen *>(source);
  if (!pen || pen == this)
    return TkpBrush::Assign(source);
  Quietly([&] {
    CopyBrush(*pen);
    m_line = pen->m_line;
  });
  return true;
}

const TClassInfo &TkpPen::StaticClassInfo() {
  static const TClassInfo info = [] {
    ClassInfoBuilder<TkpPen> b("TkpPen");
    b.Integer("Size", &Self::Size, &Self::SetSize).Default(1);
    b.Enum("Cap", &Self::Cap, &Self::SetCap, StrokeCapInfo()).Default(plCapFlat);
    b.Enum("Dash", &Self::Dash, &Self::SetDash, StrokeDashInfo()).Default(plDashSolid);
    b.Enum("Join", &Self::Join, &Self::SetJoin, StrokeJoinInfo()).Default(plJoinMiter);
    return b.Build();
  }();
  return info;
}
