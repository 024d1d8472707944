#pragma once
// TkeAniPercentBase: the base of the gauge widgets. Percent (0 .. 100) glides to a new value
// through the widget's own float animation of PercentNoAni, the immediate way to set it; each
// change, every animation step included, calls PercentChanged and announces itself through
// OnChange and then the "OnChange_" script routine (both when both are set).
//
// Bad values are clamped, never refused: above 100 is 100, anything not >= 0 (NaN too) is 0.
// The change animation is a child of the widget, owned by it and not stored.

#include "rtl/event.h"
#include "vector/graphics/kp_easing.h"
#include "widgets/kp_control_base.h"

class TkpFloatAnimation;

class TkeAniPercentBase : public TkpControlAdv {
  TAMSEL_CLASS(TkeAniPercentBase, TkpControlAdv)
public:
  explicit TkeAniPercentBase(TComponent *owner);
  ~TkeAniPercentBase() override;

  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  // Seconds; raised to 0.1 (and kept so) at the next animated change when shorter.
  float AnimateDuration() const { return m_animate_duration; }
  void SetAnimateDuration(float value) { m_animate_duration = value; }
  float Percent() const { return m_percent; }
  // Animated unless EnabledAnimateChange is off, the widget is being loaded or its scene is in
  // design time; the change is announced at once, and again on every step.
  void SetPercent(float value);
  float PercentNoAni() const { return m_percent; }
  void SetPercentNoAni(float value);
  TkpInterpolationType AniDynamicEffect() const { return m_ani_dynamic_effect; }
  void SetAniDynamicEffect(TkpInterpolationType value);
  TkpAnimationType AnimationOccasion() const { return m_animation_occasion; }
  void SetAnimationOccasion(TkpAnimationType value);
  TkpFloatAnimation *PercentAnimation() const;
  TNotifyEvent OnChange;

  // The change animation's finish: nothing to do (the inherited one would free the animation).
  void DoAniFinished(TObject *sender) override;

protected:
  // After the value changed: the effects are rebuilt and the widget repaints.
  virtual void PercentChanged();

private:
  void AnimateTo(float value);
  void NotifyChange();

  bool m_enabled_animate_change = true;
  float m_animate_duration = 0.2f;
  float m_percent = 0;
  TkpInterpolationType m_ani_dynamic_effect = plInterpolationQuadratic;
  TkpAnimationType m_animation_occasion = plAnimationOut;
  TWeakRef<TkpFloatAnimation> m_animation;
};
