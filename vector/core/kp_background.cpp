/*
 * Paints a control's fill behind its children, hides the style copy when that fill takes its
 * place, and lets a content area carry a layout on to its parent. A change inside the brush
 * arrives through its OnChange and ends in a repaint. Paint and HidesStyle both read the brush's
 * style, so a visible fill and a hidden style copy go together.
 */
#include "vector/core/kp_background.h"

#include "rtl/class_builder.h"

#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_brush.h"

TkpBackground::TkpBackground(TComponent *owner)
    : TkpControl(owner), m_fill(MakeOwned<TkpBrush>(plBrushNone, 0xFFE0E0E0u)) {
  m_fill->OnChange = TNotifyEvent::Bind<&TkpBackground::FillNotify>(this);
}

TkpBackground::~TkpBackground() = default;

void TkpBackground::SetFill(const TkpBrush *value) {
  if (value)
    m_fill->Assign(value);
}

void TkpBackground::FillChanged() { Repaint(); }

void TkpBackground::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || m_fill->Style() == plBrushNone)
    return;
  canvas->Fill()->Assign(m_fill.get());
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
}

bool TkpBackground::HidesStyle() {
  if (m_fill->Style() != plBrushNone)
    return true;
  IplScene *scene = Scene();
  return !Parent() && scene && scene->GetRoot() == this && scene->GetTransparency();
}

void TkpBackground::PaintChildren() {
  TkpVisualObject *style = StyleObject();
  if (!style || !HidesStyle()) {
    Super::PaintChildren();
    return;
  }
  const bool visible = style->Visible();
  // Only the flag changes, and it is put back after the pass, so the style copy is left out of
  // this paint alone.
  style->SetVisibleQuietly(false);
  Super::PaintChildren();
  if (TkpVisualObject *still = StyleObject()) // a child's paint handler may have re-styled
    still->SetVisibleQuietly(visible);
}

void TkpContent::Realign() {
  TkpObject *parent = Parent();
  if (parent && !parent->HasState(csLoading))
    Super::Realign();
  if (m_realigning || HasState(csLoading))
    return;
  // The parent's layout comes back into this method; the inner call places the children again and
  // stops at the flag, which keeps the two from recursing without end.
  m_realigning = true;
  if (TkpVisualObject *visual = VisualParent(); visual && !visual->HasState(csLoading))
    visual->Realign();
  m_realigning = false;
}

TAMSEL_PUBLISH(TkpBackground, b) { b.Object("Fill", &Self::Fill, &Self::SetFill); }
TAMSEL_PUBLISH(TkpContent, b) {}
TkpLayout::TkpLayout(TComponent *owner) : TkpVisualObject(owner) { SetHitTest(false); }

TAMSEL_PUBLISH(TkpLayout, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}
