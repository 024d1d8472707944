/*
 * Keeps a shape's two brushes in step with the object that draws with them. An edit to either
 * brush comes back through its OnChange into FillChanged or StrokeChanged, so the brush setters
 * copy the value and leave repainting and effects to that notification. The canvas is shared
 * state: the brushes and line attributes have to be loaded into it before a shape's Paint runs.
 */
#include "vector/core/kp_shape.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

TkpShape::TkpShape(TComponent *owner)
    : TkpVisualObject(owner), m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFFE0E0E0u)),
      m_stroke(MakeOwned<TkpBrush>(plBrushSolid, 0xFF000000u)) {
  m_fill->OnChange = TNotifyEvent::Bind<&TkpShape::FillNotify>(this);
  m_stroke->OnChange = TNotifyEvent::Bind<&TkpShape::StrokeNotify>(this);
}

TkpShape::~TkpShape() = default;

// A null value is ignored, so the shape keeps its own brush and the handler bound to it.
void TkpShape::SetFill(const TkpBrush *value) {
  if (value)
    m_fill->Assign(value);
}

void TkpShape::SetStroke(const TkpBrush *value) {
  if (value)
    m_stroke->Assign(value);
}

void TkpShape::FillChanged() {
  if (UpdateCount() == 0)
    Repaint();
  UpdateEffects();
}

void TkpShape::StrokeChanged() {
  if (UpdateCount() == 0)
    Repaint();
  UpdateEffects();
}

TkpRect TkpShape::ShapeRect() const {
  const TkpRect r{0, 0, Width(), Height()};
  if (m_stroke->Style() == plBrushNone)
    return r;
  // A thickness of 4 on a 100 x 50 object gives 2, 2, 98, 48. A stroke thicker than the object
  // turns the rectangle inside out, as nothing is clamped here.
  const float inset = m_stroke_thickness / 2;
  return {r.Left + inset, r.Top + inset, r.Right - inset, r.Bottom - inset};
}

void TkpShape::BeforePaint() {
  TkpVisualObject::BeforePaint();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  canvas->Fill()->Assign(m_fill.get());
  canvas->Stroke()->Assign(m_stroke.get());
  canvas->SetStrokeThickness(m_stroke_thickness);
  canvas->SetStrokeCap(m_stroke_cap);
  canvas->SetStrokeJoin(m_stroke_join);
  canvas->SetStrokeDash(m_stroke_dash);
}

void TkpShape::AfterPaint() {
  TkpVisualObject::AfterPaint();
  if (TkpCanvas *canvas = Canvas()) {
    canvas->SetStrokeDash(plDashSolid);
    canvas->SetStrokeThickness(1);
  }
}

// Each concrete shape publishes the part it uses.
TAMSEL_PUBLISH(TkpShape, b) {}
