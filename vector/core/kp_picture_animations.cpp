// Animations of pictures: a fade from one bitmap to another, and the frames of a strip.

#include "vector/core/kp_animations.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"

// --- fade ----------------------------------------------------------------------------------------

TkpBitmapAnimation::TkpBitmapAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_start(MakeOwned<TkpBitmap>(1, 1)),
      m_stop(MakeOwned<TkpBitmap>(1, 1)), m_current(MakeOwned<TkpBitmap>(1, 1)) {}

TkpBitmapAnimation::~TkpBitmapAnimation() = default;

void TkpBitmapAnimation::SetStartValue(const TkpBitmap *value) { m_start->Assign(value); }
void TkpBitmapAnimation::SetStopValue(const TkpBitmap *value) { m_stop->Assign(value); }

// Blends the two pictures into m_current and assigns the result to the object the property holds,
// so StartValue and StopValue stay as they were. If the property holds no TPersistent, the step
// does nothing more.
void TkpBitmapAnimation::ProcessAnimation() {
  ResolveTarget();
  auto *target = dynamic_cast<TPersistent *>(HeldObject());
  if (!target)
    return;
  // The picture coming in lies over the one going out (backwards the roles swap), so the
  // result is a cross-fade sized like the picture going out.
  const float t = GetNormalizedTime();
  TkpBitmap *under = Inverse() ? m_stop.get() : m_start.get();
  TkpBitmap *over = Inverse() ? m_start.get() : m_stop.get();
  // Weight of the incoming picture. At t = 0.25 forwards the stop picture is laid at 0.25 over the
  // start; backwards the start picture is laid at 0.75 over the stop, so opaque pictures of equal
  // size mix the same way at the same t.
  const float in = Inverse() ? 1 - t : t;
  const TkpRect whole_under{0, 0, static_cast<float>(under->Width()),
                            static_cast<float>(under->Height())};
  // Without the fade-out the outgoing picture stays at full strength beneath. With it, that
  // picture thins as the other grows: halfway both are drawn at 0.5, so opaque pictures cover only
  // 0.5 + 0.5 * 0.5 = 0.75 and what lies behind shows through.
  if (!m_start_fade_out) {
    m_current->AssignNoChange(under);
  } else {
    m_current->SetSize(under->Width(), under->Height());
    m_current->Clear(0);
  }
  TkpCanvas *canvas = m_current->Canvas();
  if (canvas && canvas->BeginScene()) {
    if (m_start_fade_out)
      canvas->DrawBitmap(under, whole_under, whole_under, 1 - in);
    canvas->DrawBitmap(
        over, {0, 0, static_cast<float>(over->Width()), static_cast<float>(over->Height())},
        whole_under, in);
    canvas->EndScene();
  }
  target->Assign(m_current.get());
}

TAMSEL_PUBLISH(TkpBitmapAnimation, b) {
  b.Object("StartValue", &Self::StartValue, &Self::SetStartValue);
  b.Object("StopValue", &Self::StopValue, &Self::SetStopValue);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Bool("EnabledStartFadeOut", &Self::EnabledStartFadeOut, &Self::SetEnabledStartFadeOut)
      .Default(false);
}

// --- strip ---------------------------------------------------------------------------------------

TkpBitmapListAnimation::TkpBitmapListAnimation(TComponent *owner)
    : TkpPropertyAnimation(owner), m_strip(MakeOwned<TkpBitmap>()),
      m_current(MakeOwned<TkpBitmap>()) {}

TkpBitmapListAnimation::~TkpBitmapListAnimation() = default;

void TkpBitmapListAnimation::SetAnimationBitmap(const TkpBitmap *value) { m_strip->Assign(value); }

void TkpBitmapListAnimation::ProcessAnimation() {
  ResolveTarget();
  // A bitmap is required here, not just a TPersistent, because its size sets the size of
  // m_current.
  auto *target = dynamic_cast<TkpBitmap *>(HeldObject());
  if (!target || m_count < 1 || m_strip->IsEmpty())
    return; // no frames to show
  // The cast drops the fraction, so the last of several frames appears only at t = 1: with 5
  // frames, t = 0.5 gives frame 2 and t = 0.99 gives 3.96, so frame 3.
  const int frame = static_cast<int>(
      plInterpolateSingle(0, static_cast<float>(m_count - 1), GetNormalizedTime()));
  const int frame_width = m_strip->Width() / m_count;
  // Frames sit one pixel apart. A strip 104 wide with 5 frames has 104 / 5 = 20 pixels a frame,
  // the division absorbing the 4 gaps, and frame 4 starts at 4 * 21 = 84.
  const float x0 = static_cast<float>(frame) * static_cast<float>(frame_width + 1);
  m_current->SetSize(target->Width(), target->Height());
  TkpCanvas *canvas = m_current->Canvas();
  if (canvas && canvas->BeginScene()) {
    canvas->Clear(0);
    canvas->DrawBitmap(
        m_strip.get(),
        {x0, 0, x0 + static_cast<float>(m_current->Width()),
         static_cast<float>(m_current->Height())},
        {0, 0, static_cast<float>(frame_width), static_cast<float>(m_strip->Height())}, 1, false);
    canvas->EndScene();
  }
  target->Assign(m_current.get());
}

TAMSEL_PUBLISH(TkpBitmapListAnimation, b) {
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
  b.Object("AnimationBitmap", &Self::AnimationBitmap, &Self::SetAnimationBitmap);
  b.Integer("AnimationCount", &Self::AnimationCount, &Self::SetAnimationCount).AlwaysStored();
}
