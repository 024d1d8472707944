#pragma once
// The 3D property animations: each writes, on every step, a value for the eased progress into a
// published property of its parent, or of an object reached from it by a dotted path such as
// "Position.Z" or "RotateAngle.z" (resolved once, ignoring case, to a weak target:
// TkpPropertyTarget, vector/core/kp_property_path.h). A path that names nothing, or a property of
// another kind, leaves everything alone; the timing and OnFinish go on.
//
//   TdvFloatAnimation     a float property
//   TdvColorAnimation     a colour: a colour text ("#AARRGGBB") or an integer property
//   TdvPositionAnimation  a TdvPosition property, through Assign

#include "scene3d/dv_animation.h"
#include "scene3d/dv_types.h"
#include "vector/core/kp_property_path.h"

#include <string>

class TdvPosition;

// What the three share: the path and its target.
class TdvPropertyAnimation : public TdvAnimation {
  TAMSEL_CLASS(TdvPropertyAnimation, TdvAnimation)
public:
  using TdvAnimation::TdvAnimation;
  const std::string &PropertyName() const { return m_property_name; }
  // Stored only: the path is resolved at the first start and kept.
  void SetPropertyName(const std::string &value) { m_property_name = value; }
  bool StartFromCurrent() const { return m_start_from_current; }
  void SetStartFromCurrent(bool value) { m_start_from_current = value; }

protected:
  // Resolves the path at the first start with a parent and a name.
  void ResolveTarget();
  // The live target, null when none was found or it is gone.
  TObject *TargetObject() {
    m_target.ParentChanged(Parent()); // the parent, when it is the target, needs no look-up
    return m_target.Object(Parent());
  }
  const TkpPropertyTarget &Target() const { return m_target; }
  // The persistent object the final property holds (a position), null for anything else.
  TObject *HeldObject() {
    m_target.ParentChanged(Parent());
    return m_target.HeldObject(Parent());
  }

private:
  TkpPropertyTarget m_target;
  bool m_start_from_current = false;
  std::string m_property_name;
};

class TdvFloatAnimation : public TdvPropertyAnimation {
  TAMSEL_CLASS(TdvFloatAnimation, TdvPropertyAnimation)
public:
  using TdvPropertyAnimation::TdvPropertyAnimation;
  void Start() override;
  void ProcessAnimation() override;
  float StartValue() const { return m_start; }
  void SetStartValue(float value) { m_start = value; }
  float StopValue() const { return m_stop; }
  void SetStopValue(float value) { m_stop = value; }

private:
  float m_start = 0, m_stop = 0;
};

class TdvColorAnimation : public TdvPropertyAnimation {
  TAMSEL_CLASS(TdvColorAnimation, TdvPropertyAnimation)
public:
  using TdvPropertyAnimation::TdvPropertyAnimation;
  void Start() override;
  void ProcessAnimation() override;
  // Colour texts; one that does not read gives 0.
  std::string StartValue() const;
  void SetStartValue(const std::string &value);
  std::string StopValue() const;
  void SetStopValue(const std::string &value);
  TdvColor StartColor() const { return m_start; }
  TdvColor StopColor() const { return m_stop; }

private:
  TdvColor m_start = 0xFFFFFFFF, m_stop = 0xFFFFFFFF;
};

class TdvPositionAnimation : public TdvPropertyAnimation {
  TAMSEL_CLASS(TdvPositionAnimation, TdvPropertyAnimation)
public:
  explicit TdvPositionAnimation(TComponent *owner);
  ~TdvPositionAnimation() override;
  void Start() override;
  void ProcessAnimation() override;
  TdvPosition *StartValue() const { return m_start.get(); }
  void SetStartValue(const TdvPosition *value);
  TdvPosition *StopValue() const { return m_stop.get(); }
  void SetStopValue(const TdvPosition *value);

private:
  TOwned<TdvPosition> m_start, m_stop, m_current;
};
