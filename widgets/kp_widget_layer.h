#pragma once
// TkeLayer: a plain widget container that clips its children and carries a text Value. A new
// Value announces itself through OnChange, or, only while OnChange is unassigned, through the
// "OnChange_" script routine; with EnabledAnimateChange whatever the handlers changed in the
// layer's children is shown as a transition of the whole content.

#include "rtl/event.h"
#include "rtl/wide_string.h"
#include "widgets/kp_control_base.h"

class TkeLayer : public TkpControlAdv {
  TAMSEL_CLASS(TkeLayer, TkpControlAdv)
public:
  explicit TkeLayer(TComponent *owner);

  const WideString &Value() const { return m_value; }
  // Compared case-sensitively; the same text does nothing.
  void SetValue(const WideString &value);
  bool EnabledAnimateChange() const { return m_enabled_animate_change; }
  void SetEnabledAnimateChange(bool value) { m_enabled_animate_change = value; }
  TNotifyEvent OnChange;

private:
  WideString m_value;
  bool m_enabled_animate_change = false;
};
