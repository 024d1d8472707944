#pragma once
// Progress and busy indicators. The progress bar sizes the indicator part of its style to the
// share of its value between Min and Max; the busy indicator paints a ring of spokes or dots
// itself, with a highlight running round while it is enabled, driven by the angle of a clock
// child that an endless animation turns.

#include "vector/core/kp_control.h"

TAMSEL_ENUM(TkpAniIndicatorStyle, plAniIndicatorLine, plAniIndicatorCircle);

class TkpFloatAnimation;

class TkpProgressBar : public TkpControl {
  TAMSEL_CLASS(TkpProgressBar, TkpControl)
public:
  explicit TkpProgressBar(TComponent *owner);

  float Value() const { return m_value; }
  void SetValue(float value) { StoreRealign(m_value, value); }
  // Read at the next layout.
  float Min() const { return m_min; }
  void SetMin(float value) { m_min = value; }
  float Max() const { return m_max; }
  void SetMax(float value) { m_max = value; }
  TkpOrientation Orientation() const { return m_orientation; }
  void SetOrientation(TkpOrientation value) { StoreRealign(m_orientation, value); }

  Variant GetData() const override;
  // A number sets Value; anything else sets it to Min.
  void SetData(const Variant &value) override;
  void ApplyStyle() override;
  // The track of the other direction hidden and the indicator sized, then the children laid out.
  void Realign() override;

private:
  // The value's share of Min..Max, kept in 0..1 (a value outside the range or not a number
  // would push the indicator out of its track).
  float Fraction() const;
  void SizeIndicator();

  float m_value = 0, m_min = 0, m_max = 100;
  TkpOrientation m_orientation = plHorizontal;
  bool m_realigning = false;
};

// The grid's progress cell.
class TkpProgressCell : public TkpProgressBar {
  TAMSEL_CLASS(TkpProgressCell, TkpProgressBar)
public:
  using TkpProgressBar::TkpProgressBar;
};

class TkpAniIndicator : public TkpControl {
  TAMSEL_CLASS(TkpAniIndicator, TkpControl)
public:
  explicit TkpAniIndicator(TComponent *owner);

  // The indicator's own switch for the running highlight; the object's Enabled is untouched.
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value);
  TkpAniIndicatorStyle Style() const { return m_style; }
  void SetStyle(TkpAniIndicatorStyle value) { StoreRepaint(m_style, value); }
  // The clock child: stays visible (the clock only runs animations of shown objects) and draws
  // nothing.
  TkpVisualObject *Rotor() const { return m_rotor.Get(); }
  // 0 (dark) .. 1 for spoke or dot Index of Count at the clock's current angle.
  float Highlight(int index) const;

  void Paint() override;

private:
  TWeakRef<TkpVisualObject> m_rotor;
  TWeakRef<TkpFloatAnimation> m_animation;
  TkpAniIndicatorStyle m_style = plAniIndicatorLine;
  bool m_enabled = false;
};
