/*
 * Shows a percentage in three ways: as a stroked ring, as a filled pie and as the turn of an
 * image. Ring and pie take the value from a common animated base and paint a back part over the
 * full range, then a fore part whose end angle is scaled by the percent. Their pens and brushes
 * belong to the control and report edits to a handler that repaints. The rotator converts its
 * percent to a rotation angle instead, and can let a child animation glide there by writing
 * PercentNoAni frame by frame. Angle setters ignore values that are not finite or not new.
 */
#include "widgets/kp_gauges.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_canvas.h"

#include <cmath>

namespace {

// AnimateTo raises a shorter or NaN duration to this.
constexpr float kShortestChange = 0.1f;

float ClampPercent(float value) {
  if (value > 100)
    return 100;
  return value >= 0 ? value : 0; // NaN fails the comparison too
}

// A finite angle that differs from Field is stored; true when it was.
bool StoreAngle(float &field, float value) {
  // NaN has to be turned away explicitly: it compares unequal even to itself, so it would count as
  // a new value on each call.
  if (!std::isfinite(value) || value == field)
    return false;
  field = value;
  return true;
}

// The canvas's stroke takes the pen: brush, thickness, cap, join and dash.
void StrokeWith(TkpCanvas &canvas, const TkpPen &pen) {
  // The brush goes to the stroke, while thickness, cap, join and dash are settings of the canvas
  // itself. All are set on each call, so nothing is left over from the pen used before.
  canvas.Stroke()->Assign(&pen);
  canvas.SetStrokeThickness(static_cast<float>(pen.Size()));
  canvas.SetStrokeCap(pen.Cap());
  canvas.SetStrokeJoin(pen.Join());
  canvas.SetStrokeDash(pen.Dash());
}

} // namespace

// --- TkeRoundLine ------------------------------------------------------------------------------

TkpRingPen::TkpRingPen(TkpColor color) : TkpPen(plBrushSolid, color) { SetSize(10); }

// The default repeats the size given in the constructor; the two have to be changed together.
TAMSEL_PUBLISH(TkpRingPen, b) { b.Integer("Size", &Self::Size, &Self::SetSize).Default(10); }

TkeRoundLine::TkeRoundLine(TComponent *owner)
    : TkeAniPercentBase(owner), m_fore(MakeOwned<TkpRingPen>(0xB4FFFFFFu)),
      m_back(MakeOwned<TkpRingPen>(0xFF646464u)) {
  // Both pens share one handler. The fore colour has alpha 0xB4, 180 of 255, so the back ring
  // shows through it.
  m_fore->OnChange = TNotifyEvent::Bind<&TkeRoundLine::PenChanged>(this);
  m_back->OnChange = TNotifyEvent::Bind<&TkeRoundLine::PenChanged>(this);
  SetWidth(64);
  SetHeight(64);
}

TkeRoundLine::~TkeRoundLine() = default;

// Within an update block the repaint is held back, but the effects are refreshed either way.
void TkeRoundLine::PenChanged(TObject *) {
  if (UpdateCount() == 0)
    Repaint();
  UpdateEffects();
}

void TkeRoundLine::SetStartAngle(float value) {
  if (StoreAngle(m_start_angle, value))
    Repaint();
}

void TkeRoundLine::SetEndAngle(float value) {
  if (StoreAngle(m_end_angle, value))
    Repaint();
}

// The value is assigned into the pen the control owns, so the pen object and its OnChange binding
// stay the same.
void TkeRoundLine::SetFore(const TkpPen *value) { m_fore->Assign(value); }
void TkeRoundLine::SetBack(const TkpPen *value) { m_back->Assign(value); }

int32_t TkeRoundLine::LineSize() const { return m_back->Size(); }

// One width for both rings: the back pen's size stands for the pair when read, and both pens are
// set when written. Zero and negative values become 1.
void TkeRoundLine::SetLineSize(int32_t value) {
  if (value <= 0)
    value = 1;
  if (value == m_back->Size())
    return;
  m_fore->SetSize(value);
  m_back->SetSize(value);
  Repaint();
}

// The fore ring is drawn over the back one from the same start angle. Percent scales the end angle
// alone: 25 with the default 360 gives the fore ring 90. Setting a brush style to none drops that
// ring.
void TkeRoundLine::PaintControl() {
  TkeAniPercentBase::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const float opacity = GetAbsoluteOpacity();
  const float w = Width(), h = Height();
  if (m_back->Style() != plBrushNone) {
    StrokeWith(*canvas, *m_back);
    canvas->DrawRoundLine(0, 0, w, h, static_cast<float>(m_back->Size()), m_start_angle,
                          m_end_angle, opacity);
  }
  if (Percent() > 0 && m_fore->Style() != plBrushNone) {
    StrokeWith(*canvas, *m_fore);
    canvas->DrawRoundLine(0, 0, w, h, static_cast<float>(m_fore->Size()), m_start_angle,
                          Percent() / 100 * m_end_angle, opacity);
  }
}

TAMSEL_PUBLISH(TkeRoundLine, b) {
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(-90.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(360.0f);
  b.Object("Fore", &Self::Fore, &Self::SetFore);
  b.Object("Back", &Self::Back, &Self::SetBack);
  // Not stored, because the value is derived from the size of the back pen, which is published
  // through Back.
  b.Integer("LineSize", &Self::LineSize, &Self::SetLineSize).Stored(false);
}

// --- TkePie ------------------------------------------------------------------------------------

TkePie::TkePie(TComponent *owner)
    : TkeAniPercentBase(owner), m_fore(MakeOwned<TkpBrush>(plBrushSolid, 0xB4FFFFFFu)),
      m_back(MakeOwned<TkpBrush>(plBrushSolid, 0xFF646464u)),
      m_frame(MakeOwned<TkpPen>(plBrushSolid, 0xFFFFFFFFu)) {
  m_frame->SetSize(1);
  m_fore->OnChange = TNotifyEvent::Bind<&TkePie::PartChanged>(this);
  m_back->OnChange = TNotifyEvent::Bind<&TkePie::PartChanged>(this);
  m_frame->OnChange = TNotifyEvent::Bind<&TkePie::PartChanged>(this);
  SetWidth(64);
  SetHeight(64);
}

TkePie::~TkePie() = default;

// Fore, back and frame all report here. Repaints wait while an update block is open.
void TkePie::PartChanged(TObject *) {
  if (UpdateCount() == 0)
    Repaint();
  UpdateEffects();
}

void TkePie::SetStartAngle(float value) {
  if (StoreAngle(m_start_angle, value)) {
    UpdateEffects();
    Repaint();
  }
}

void TkePie::SetEndAngle(float value) {
  if (StoreAngle(m_end_angle, value)) {
    UpdateEffects();
    Repaint();
  }
}

void TkePie::SetFore(const TkpBrush *value) { m_fore->Assign(value); }
void TkePie::SetBack(const TkpBrush *value) { m_back->Assign(value); }
void TkePie::SetFrame(const TkpPen *value) { m_frame->Assign(value); }
void TkePie::SetShowFrame(bool value) { StoreReshape(m_show_frame, value); }

// Back, fore and frame are painted in that order, so the outline lies on top. At 50 percent with
// an end angle of 180 the fore slice is given 90.
void TkePie::PaintControl() {
  TkeAniPercentBase::PaintControl();
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const float opacity = GetAbsoluteOpacity();
  const float w = Width(), h = Height();
  const bool back = m_back->Style() != plBrushNone;
  if (back) {
    canvas->Fill()->Assign(m_back.get());
    canvas->FillPie(0, 0, w, h, m_start_angle, m_end_angle, opacity);
  }
  if (Percent() > 0 && m_fore->Style() != plBrushNone) {
    canvas->Fill()->Assign(m_fore.get());
    canvas->FillPie(0, 0, w, h, m_start_angle, Percent() / 100 * m_end_angle, opacity);
  }
  // The frame outlines the back part and goes away with it when the back brush has no style.
  if (m_show_frame && back) {
    StrokeWith(*canvas, *m_frame);
    // From 360 on the outline is a plain ellipse, without the radius lines of a pie. A smaller or
    // negative end angle takes the pie outline.
    if (m_end_angle >= 360)
      canvas->DrawEllipse({0, 0, w, h}, opacity);
    else
      canvas->DrawPie(0, 0, w, h, m_start_angle, m_end_angle, opacity);
  }
}

TAMSEL_PUBLISH(TkePie, b) {
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(-90.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(360.0f);
  b.Object("Fore", &Self::Fore, &Self::SetFore);
  b.Object("Back", &Self::Back, &Self::SetBack);
  b.Object("Frame", &Self::Frame, &Self::SetFrame);
  b.Bool("ShowFrame", &Self::ShowFrame, &Self::SetShowFrame).Default(true);
}

// --- TkeRotator --------------------------------------------------------------------------------

TkeRotator::TkeRotator(TComponent *owner) : TkeImage(owner) {
  SetEnabledAnimateChange(true);
  SetShowCenterPoint(true);
  SetWidth(20);
  SetHeight(60);
  // The control is the owner of the animation and keeps only a weak reference, so other methods
  // have to check that it still exists. It is not stored because each constructor call makes its
  // own.
  auto *animation = new TkpFloatAnimation(this);
  animation->SetStored(false);
  animation->SetDuration(m_animate_duration);
  animation->SetAnimationType(m_animation_occasion);
  animation->SetInterpolation(m_ani_dynamic_effect);
  // The glide always starts from the value given to it: with AlwaysForward that lies below
  // the stored Percent, which the property would report.
  animation->SetStartFromCurrent(false);
  // The name has to match the property published below. Percent would be wrong here: its setter
  // starts a glide, so each frame would set off another one.
  animation->SetPropertyName("PercentNoAni");
  AddObject(animation);
  m_animation = TWeakRef<TkpFloatAnimation>(animation);
}

TkeRotator::~TkeRotator() = default;

TkpFloatAnimation *TkeRotator::PercentAnimation() const { return m_animation.Get(); }

// From here on, values below 0 are clamped again instead of being moved up by 100.
void TkeRotator::DoAniFinished(TObject *) { m_forward_glide = false; }

// The end angle is a range added to the start angle: 25 percent with a start of 30 and an end of
// 180 gives 0.25 * 180 + 30 = 75.
void TkeRotator::UpdateRotation() { SetRotateAngle(m_percent / 100 * m_end_angle + m_start_angle); }

void TkeRotator::RotationChanged() {
  UpdateRotation();
  UpdateEffects();
  Repaint();
}

void TkeRotator::SetStartAngle(float value) {
  if (StoreAngle(m_start_angle, value))
    RotationChanged();
}

void TkeRotator::SetEndAngle(float value) {
  if (StoreAngle(m_end_angle, value))
    RotationChanged();
}

// The value is kept in the control as well, so the property can still be read if the animation is
// gone.
void TkeRotator::SetAnimationOccasion(TkpAnimationType value) {
  m_animation_occasion = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetAnimationType(value);
}

void TkeRotator::SetAniDynamicEffect(TkpInterpolationType value) {
  m_ani_dynamic_effect = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetInterpolation(value);
}

// The animation writes here on each frame, without OnChange being fired. In a forward glide from
// 90 to 10 the frames run from -10 to 10: -10 is shown as 90 and -5 as 95, then 0 to 10 follow as
// they are. Outside such a glide a negative value becomes 0.
void TkeRotator::SetPercentNoAni(float value) {
  // A forward glide below 0 shows the same point of the turn one full range on.
  if (m_forward_glide && value < 0 && value >= -100)
    value += 100;
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  m_percent = value;
  UpdateRotation();
}

// With a glide, m_percent is not set here but follows frame by frame, so OnChange tells of the
// request and not of the arrival. While loading, at design time or with animation turned off, the
// value applies at once.
void TkeRotator::SetPercent(float value) {
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  IplScene *scene = Scene();
  // Starting the animation can run handlers that destroy this control; the weak reference is
  // checked before OnChange is touched.
  const TWeakRef<TkeRotator> self(this);
  if (EnabledAnimateChange() && !Loading() && !(scene && scene->GetDesignTime())) {
    AnimateTo(value);
  } else {
    m_forward_glide = false;
    m_percent = value;
    UpdateRotation();
  }
  if (self.Get() && OnChange)
    FireHandler(OnChange, [] { return true; });
}

void TkeRotator::AnimateTo(float value) {
  // The raised duration is written back to the field, so the property reports it afterwards.
  if (!(m_animate_duration >= kShortestChange))
    m_animate_duration = kShortestChange;
  float from = m_percent;
  if (from == value)
    return;
  // Going from 80 to 20 starts at -20 and moves 40 points forward instead of 60 back. From 100 the
  // start becomes 0, which needs no shifting of frames.
  if (m_always_forward && from > value)
    from -= 100;
  Guarded(
      [&] {
        TkpFloatAnimation *animation = m_animation.Get();
        if (!animation)
          return;
        // A glide still running is paused before its values are replaced. The new one starts from
        // m_percent, the position reached so far, so the picture does not jump.
        if (animation->Running())
          animation->PauseAni();
        animation->SetStartValue(from);
        animation->SetStopValue(value);
        animation->SetDuration(m_animate_duration);
        animation->OnFinish = TNotifyEvent::Bind<&TkeRotator::DoAniFinished>(this);
        // Set before Start, so that even a first frame written during that call is shifted into
        // range.
        m_forward_glide = from < 0;
        animation->Start();
      },
      this);
}

TAMSEL_PUBLISH(TkeRotator, b) {
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(0.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(360.0f);
  b.Float("Percent", &Self::Percent, &Self::SetPercent).Default(0.0f);
  // Has to stay published under this name, since the animation reaches the setter through it.
  b.Float("PercentNoAni", &Self::PercentNoAni, &Self::SetPercentNoAni).Default(0.0f);
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(true);
  b.Float("AnimateDuration", &Self::AnimateDuration, &Self::SetAnimateDuration).Default(0.2f);
  b.Enum("AnimationOccasion", &Self::AnimationOccasion, &Self::SetAnimationOccasion)
      .Default(plAnimationOut);
  b.Enum("AniDynamicEffect", &Self::AniDynamicEffect, &Self::SetAniDynamicEffect)
      .Default(plInterpolationQuadratic);
  b.Bool("ShowCenterPoint", &Self::ShowCenterPoint, &Self::SetShowCenterPoint).Default(true);
  b.Bool("AlwaysForward", &Self::AlwaysForward, &Self::SetAlwaysForward).Default(true);
  b.Event("OnChange", &Self::OnChange);
}
