/*
 * Holds a percentage from 0 to 100 and lets it glide to a new value through a child animation.
 * SetPercent either takes the value at once or calls AnimateTo, which runs the animation from the
 * current value to the target. The animation writes the published PercentNoAni property, so each
 * step comes back through SetPercentNoAni, which stores, repaints and notifies without starting
 * another run.
 */
#include "widgets/kp_percent_base.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "rtl/failure.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_object_refs.h"

namespace {

constexpr float kShortestChange = 0.1f;

// Gives a real number from 0 to 100 for any input: 130 becomes 100, and -5 and NaN become 0. A NaN
// let through would never equal m_percent, so the setters would see a change each time.
float ClampPercent(float value) {
  if (value > 100)
    return 100;
  return value >= 0 ? value : 0; // NaN fails the comparison too
}

} // namespace

TkeAniPercentBase::TkeAniPercentBase(TComponent *owner) : TkpControlAdv(owner) {
  auto *animation = new TkpFloatAnimation(this);
  animation->SetStored(false);
  animation->SetDuration(m_animate_duration);
  animation->SetAnimationType(m_animation_occasion);
  animation->SetInterpolation(m_ani_dynamic_effect);
  animation->SetStartFromCurrent(true);
  // Must stay the published name of the direct setter. With "Percent" here, a step would enter
  // SetPercent and could start the animation anew.
  animation->SetPropertyName("PercentNoAni");
  AddObject(animation);
  m_animation = TWeakRef<TkpFloatAnimation>(animation);
}

TkeAniPercentBase::~TkeAniPercentBase() = default;

TkpFloatAnimation *TkeAniPercentBase::PercentAnimation() const { return m_animation.Get(); }

void TkeAniPercentBase::DoAniFinished(TObject *) {}

void TkeAniPercentBase::SetAniDynamicEffect(TkpInterpolationType value) {
  m_ani_dynamic_effect = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetInterpolation(value);
}

void TkeAniPercentBase::SetAnimationOccasion(TkpAnimationType value) {
  m_animation_occasion = value;
  if (TkpFloatAnimation *animation = m_animation.Get())
    animation->SetAnimationType(value);
}

void TkeAniPercentBase::SetPercent(float value) {
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  IplScene *scene = Scene();
  // A missing scene counts as not design time, so the change is animated then too.
  if (m_enabled_animate_change && !HasState(csLoading) && !(scene && scene->GetDesignTime())) {
    const TWeakRef<TkeAniPercentBase> self(this);
    AnimateTo(value);
    if (self.Get())
      NotifyChange();
    return;
  }
  m_percent = value;
  PercentChanged();
  NotifyChange();
}

void TkeAniPercentBase::SetPercentNoAni(float value) {
  value = ClampPercent(value);
  if (value == m_percent)
    return;
  m_percent = value;
  PercentChanged();
  NotifyChange();
}

void TkeAniPercentBase::AnimateTo(float value) {
  // NaN counts as too short as well: a pass without a real length would never end.
  if (!(m_animate_duration >= kShortestChange))
    m_animate_duration = kShortestChange;
  if (value == m_percent)
    return;
  Guarded(
      [&] {
        TkpFloatAnimation *animation = m_animation.Get();
        if (!animation)
          return;
        // A new target in mid-run stops the old run and goes on from the value reached: heading
        // for 80 and now at 30, a call with 50 runs from 30 to 50.
        if (animation->Running())
          animation->PauseAni();
        animation->SetStartValue(m_percent);
        animation->SetStopValue(value);
        animation->SetDuration(m_animate_duration);
        animation->OnFinish = TNotifyEvent::Bind<&TkeAniPercentBase::DoAniFinished>(this);
        animation->Start();
      },
      this);
}

void TkeAniPercentBase::PercentChanged() {
  UpdateEffects();
  Repaint();
}

// Both the delegate and the named script routine hear of a change, each when set.
void TkeAniPercentBase::NotifyChange() {
  if (OnChange && !FireHandler(OnChange, [] { return true; }))
    return; // the handler freed the widget
  // Reached also when no delegate is set; the script routine gets the widget itself as its
  // argument.
  if (!HandlerName(TkpHandler::OnChange_).empty())
    RunHandler(TkpHandler::OnChange_, {ObjectToVariant(this)}, true);
}

TAMSEL_PUBLISH(TkeAniPercentBase, b) {
  b.Bool("EnabledAnimateChange", &Self::EnabledAnimateChange, &Self::SetEnabledAnimateChange)
      .Default(true);
  b.Float("AnimateDuration", &Self::AnimateDuration, &Self::SetAnimateDuration);
  b.Event("OnChange", &Self::OnChange);
  b.Float("Percent", &Self::Percent, &Self::SetPercent);
  b.Float("PercentNoAni", &Self::PercentNoAni, &Self::SetPercentNoAni);
  b.Enum("AniDynamicEffect", &Self::AniDynamicEffect, &Self::SetAniDynamicEffect)
      .Default(plInterpolationQuadratic);
  b.Enum("AnimationOccasion", &Self::AnimationOccasion, &Self::SetAnimationOccasion)
      .Default(plAnimationOut);
}
