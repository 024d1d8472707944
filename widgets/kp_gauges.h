#pragma once
// The arc gauges. TkeRoundLine strokes a ring track and over it an arc for Percent; TkePie fills
// a sector as background, a sector for Percent over it and an outline; TkeRotator turns its
// picture by Percent between StartAngle and StartAngle + EndAngle.
//
// Angles are degrees, 0 at three o'clock, clockwise on screen (-90 is twelve o'clock). EndAngle
// is a sweep, not an end. Angles that are not finite are refused (the old value stays).
//
// The rotator's AlwaysForward turns a decrease forward through a full turn: its glide runs from
// the old value less 100 up to the target, and while that value is below 0 the picture shows
// it plus 100. Percent itself never leaves 0 .. 100.

#include "rtl/event.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_easing.h"
#include "widgets/kp_image.h"
#include "widgets/kp_percent_base.h"

class TkpBrush;
class TkpCanvas;
class TkpFloatAnimation;

// The round line's pens: 10 pixels wide unless streamed otherwise.
class TkpRingPen : public TkpPen {
  TAMSEL_CLASS(TkpRingPen, TkpPen)
public:
  explicit TkpRingPen(TkpColor color = 0xFF000000u);
};

class TkeRoundLine : public TkeAniPercentBase {
  TAMSEL_CLASS(TkeRoundLine, TkeAniPercentBase)
public:
  explicit TkeRoundLine(TComponent *owner);
  ~TkeRoundLine() override;

  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value);
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value);
  // The value arc's pen (solid, 10, #B4FFFFFF) and the track's (solid, 10, #FF646464); the
  // setters copy.
  TkpPen *Fore() const { return m_fore.get(); }
  void SetFore(const TkpPen *value);
  TkpPen *Back() const { return m_back.get(); }
  void SetBack(const TkpPen *value);
  // The track's pen size; writing sets both pens, 0 or less as 1.
  int32_t LineSize() const;
  void SetLineSize(int32_t value);

protected:
  void PaintControl() override;

private:
  void PenChanged(TObject *);

  float m_start_angle = -90;
  float m_end_angle = 360;
  TOwned<TkpRingPen> m_fore;
  TOwned<TkpRingPen> m_back;
};

class TkePie : public TkeAniPercentBase {
  TAMSEL_CLASS(TkePie, TkeAniPercentBase)
public:
  explicit TkePie(TComponent *owner);
  ~TkePie() override;

  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value);
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value);
  TkpBrush *Fore() const { return m_fore.get(); }
  void SetFore(const TkpBrush *value);
  TkpBrush *Back() const { return m_back.get(); }
  void SetBack(const TkpBrush *value);
  TkpPen *Frame() const { return m_frame.get(); }
  void SetFrame(const TkpPen *value);
  // The outline, drawn only while the background brush draws; a full ellipse from 360 on.
  bool ShowFrame() const { return m_show_frame; }
  void SetShowFrame(bool value);

protected:
  void PaintControl() override;

private:
  void PartChanged(TObject *);

  float m_start_angle = -90;
  float m_end_angle = 360;
  TOwned<TkpBrush> m_fore;
  TOwned<TkpBrush> m_back;
  TOwned<TkpPen> m_frame;
  bool m_show_frame = true;
};

class TkeRotator : public TkeImage {
  TAMSEL_CLASS(TkeRotator, TkeImage)
public:
  explicit TkeRotator(TComponent *owner);
  ~TkeRotator() override;

  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value);
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value);
  float Percent() const { return m_percent; }
  // Clamped to 0 .. 100 (NaN is 0); animated unless EnabledAnimateChange is off, the widget is
  // loading or its scene is in design time. OnChange follows at once.
  void SetPercent(float value);
  float PercentNoAni() const { return m_percent; }
  void SetPercentNoAni(float value);
  float AnimateDuration() const { return m_animate_duration; }
  void SetAnimateDuration(float value) { m_animate_duration = value; }
  TkpAnimationType AnimationOccasion() const { return m_animation_occasion; }
  void SetAnimationOccasion(TkpAnimationType value);
  TkpInterpolationType AniDynamicEffect() const { return m_ani_dynamic_effect; }
  void SetAniDynamicEffect(TkpInterpolationType value);
  bool AlwaysForward() const { return m_always_forward; }
  void SetAlwaysForward(bool value) { m_always_forward = value; }
  TkpFloatAnimation *PercentAnimation() const;
  TNotifyEvent OnChange;

  // RotateAngle from Percent.
  void UpdateRotation();
  void DoAniFinished(TObject *sender) override;

private:
  void AnimateTo(float value);
  void RotationChanged();

  float m_start_angle = 0;
  float m_end_angle = 360;
  float m_percent = 0;
  float m_animate_duration = 0.2f;
  TkpAnimationType m_animation_occasion = plAnimationOut;
  TkpInterpolationType m_ani_dynamic_effect = plInterpolationQuadratic;
  bool m_always_forward = true;
  bool m_forward_glide = false; // the running glide started below 0
  TWeakRef<TkpFloatAnimation> m_animation;
};
