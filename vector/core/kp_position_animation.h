#pragma once
// TkpPositionAnimation: moves a point-valued property (a TkpPosition such as "Position", or
// "Parent.Position" along a dotted path) from StartValue to StopValue. With StartFromCurrent
// each start begins at the property's point.

#include "vector/core/kp_animations.h"

class TkpPosition;

class TkpPositionAnimation : public TkpPropertyAnimation {
  TAMSEL_CLASS(TkpPositionAnimation, TkpPropertyAnimation)
public:
  explicit TkpPositionAnimation(TComponent *owner);
  ~TkpPositionAnimation() override;
  void Start() override;
  void ProcessAnimation() override;

  // Owned points; the setters copy into them.
  TkpPosition *StartValue() const { return m_start.get(); }
  void SetStartValue(const TkpPosition *value);
  TkpPosition *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TkpPosition *value);
  // The point of the last step.
  TkpPosition *Current() const { return m_current.get(); }

private:
  TOwned<TkpPosition> m_start, m_stop, m_current;
};
