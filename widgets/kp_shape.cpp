/*
 * Owns a fill brush and a pen and turns a change in either into a repaint and an effects update.
 * Each object's OnChange goes through its own virtual, FillChanged or PenChanged, so a derived
 * shape can react to one alone; by default both end in ShapeChanged.
 */
#include "widgets/kp_shape.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"

TkeShape::TkeShape(TComponent *owner)
    : TkpControlAdv(owner), m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFFE0E0E0u)),
      m_pen(MakeOwned<TkpPen>(plBrushSolid, 0xFF000000u)) {
  m_fill->OnChange = TNotifyEvent::Bind<&TkeShape::FillNotify>(this);
  m_pen->OnChange = TNotifyEvent::Bind<&TkeShape::PenNotify>(this);
}

TkeShape::~TkeShape() = default; // the pen goes first: it was made last

void TkeShape::SetFill(const TkpBrush *value) { m_fill->Assign(value); }
void TkeShape::SetPen(const TkpPen *value) { m_pen->Assign(value); }

void TkeShape::FillChanged() { ShapeChanged(); }
void TkeShape::PenChanged() { ShapeChanged(); }

void TkeShape::ShapeChanged() {
  // An open update holds back only the repaint; the effects are refreshed at once.
  if (UpdateCount() == 0)
    Repaint();
  UpdateEffects();
}

void TkeShape::AfterPaint() {
  TkpControlAdv::AfterPaint();
  if (TkpCanvas *canvas = Canvas()) {
    canvas->SetStrokeDash(plDashSolid);
    canvas->SetStrokeThickness(1);
  }
}

TAMSEL_PUBLISH(TkeShape, b) {}
