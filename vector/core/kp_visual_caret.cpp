// TkpVisualObject: the text caret, the opacity fade and the tooltip panel's fades; TkpCaret.

#include "vector/core/kp_caret.h"

#include "rtl/class_builder.h"

#include "rtl/numbers.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_scene.h"
#include "vector/core/kp_visual_object_internal.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_position.h"

using namespace kp_visual_detail;

// --- TkpCaret ------------------------------------------------------------------------------------

TkpCaret::TkpCaret(TComponent *owner)
    : TkpVisualObject(owner), m_fill(MakeOwned<TkpBrush>(plBrushSolid, 0xFF0000FFu)) {
  // Bound once the brush exists, so each change it reports reaches FillChanged and repaints the
  // caret.
  m_fill->OnChange = TNotifyEvent::Bind<&TkpCaret::FillChanged>(this);
}

TkpCaret::~TkpCaret() = default;

void TkpCaret::SetFill(const TkpBrush *value) {
  // Only the contents are taken over, so m_fill stays the same object; null is ignored.
  if (value)
    m_fill->Assign(value);
}

void TkpCaret::FillChanged(TObject *) { Repaint(); }

void TkpCaret::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  canvas->Fill()->Assign(m_fill.get());
  // The blink animates Opacity, and it reaches the screen through this absolute opacity, which
  // also carries the ancestors' opacity.
  canvas->FillRect(GetLocalRect(), 0, 0, AllCorners, GetAbsoluteOpacity());
}

TAMSEL_PUBLISH(TkpCaret, b) { b.Object("Fill", &Self::Fill, &Self::SetFill); }

// --- the caret of an object ----------------------------------------------------------------------

TkpCaret *TkpVisualObject::Caret() const { return m_more ? m_more->caret.Get() : nullptr; }

// Builds the caret on first use and returns the same one afterwards. It starts hidden, so setting
// its position, size or colour early does not show it; ShowCaretProc does.
TkpCaret *TkpVisualObject::CreateCaret() {
  if (TkpCaret *caret = Caret())
    return caret;
  auto *caret = new TkpCaret(this);
  caret->SetStored(false);
  caret->SetSizeWithoutChange(3, 20);
  caret->SetHitTest(false);
  caret->SetLocked(true);
  caret->SetVisible(false);
  AddObject(caret);
  // Held weakly: once the caret is freed, Caret() gives null and the next call builds a new one.
  MutableMore().caret = TWeakRef<TkpCaret>(caret);
  // Decided only when the caret is built; without a scene at that moment it gets no blink.
  if (IplScene *scene = Scene(); scene && scene->GetAnimatedCaret()) {
    auto *blink = new TkpFloatAnimation(this);
    blink->SetStored(false);
    blink->SetBindingName("caret"); // the clock steps it on every third tick
    blink->SetPropertyName("Opacity");
    blink->SetStartValue(1);
    blink->SetStopValue(0);
    blink->SetDuration(0.1f);
    blink->SetAutoReverse(true);
    blink->SetLoop(true);
    caret->AddObject(blink);
  }
  return caret;
}

void TkpVisualObject::ShowCaretProc() {
  TkpCaret *caret = CreateCaret();
  caret->SetVisible(true);
  // A steady caret has no such binding and is just shown; a running blink is left alone, so
  // repeated calls do not restart it.
  if (auto *blink = dynamic_cast<TkpAnimation *>(caret->FindBinding("caret"));
      blink && !blink->Running())
    blink->Start();
}

void TkpVisualObject::HideCaret() {
  // No caret is created just to be hidden, and the blink is not stopped here.
  if (TkpCaret *caret = Caret())
    caret->SetVisible(false);
}

void TkpVisualObject::SetCaretPos(const TkpPoint &point) {
  if (!std::isfinite(point.X) || !std::isfinite(point.Y))
    return;
  CreateCaret()->Position()->SetPoint(
      {static_cast<float>(Round(point.X)), static_cast<float>(Round(point.Y))});
}

void TkpVisualObject::SetCaretSize(const TkpPoint &size) {
  TkpCaret *caret = CreateCaret();
  caret->SetWidth(size.X);
  caret->SetHeight(size.Y);
}

void TkpVisualObject::SetCaretColor(TkpColor color) {
  TkpBrush *fill = CreateCaret()->Fill();
  fill->SetStyle(plBrushSolid);
  fill->SetSolidColor(color);
}

// --- fades -----------------------------------------------------------------------------------

void TkpVisualObject::AnimateOpacity(float target, float duration, float delay) {
  Guarded([&] {
    // One fade animation is kept per object and reused, so two fades never compete for Opacity.
    auto *fade = m_more ? dynamic_cast<TkpFloatAnimation *>(m_more->fade.Get()) : nullptr;
    if (!fade) {
      fade = new TkpFloatAnimation(this);
      fade->SetStored(false);
      fade->SetPropertyName("Opacity");
      AddObject(fade);
      MutableMore().fade = TWeakRef<TkpAnimation>(fade);
    }
    if (fade->Running())
      fade->PauseAni();
    // A fade to 0 interrupted at 0.4 and sent to 1 goes on from 0.4, without a jump.
    fade->SetStartFromCurrent(true);
    fade->SetStopValue(target);
    fade->SetDuration(duration);
    fade->SetDelay(delay);
    fade->Start();
  });
}

void AnimateOpacity(TkpVisualObject *widget, float target, float duration, float delay) {
  if (widget)
    widget->AnimateOpacity(target, duration, delay);
}

// A duration of exactly 0.1, or one that is not a number, fails the test below and also switches
// at once.
void TkpVisualObject::FadeTooltip(float target, float duration) {
  TkpVisualObject *panel = TooltipPanel();
  if (!panel)
    return;
  // A short fade is no fade: the panel switches at once. Its Visible is never changed.
  if (!(duration > 0.1f))
    panel->SetOpacity(target);
  else
    panel->AnimateOpacity(target, duration, 0);
}
