#pragma once
// Two-state captioned controls. IsChecked drives the style through the trigger "IsChecked" and
// a press shows through "IsPressed"; a release inside or Enter or Space toggles. Radio buttons
// are exclusive by GroupName among every control under their scene's first root, and the last
// checked button of a group cannot be unchecked.

#include "vector/controls/kp_text_control.h"

#include <string>

class TkpPathData;

// The press and toggle handling both kinds share.
class TkpCustomCheck : public TkpTextControl {
  TAMSEL_CLASS(TkpCustomCheck, TkpTextControl)
public:
  explicit TkpCustomCheck(TComponent *owner);

  bool IsChecked() const { return m_is_checked; }
  // A check box's: on change, stored with its triggers run and OnChange fired.
  virtual void SetIsChecked(bool value);
  // Read-only for streams: the state follows the mouse.
  bool IsPressed() const { return m_is_pressed; }

  // The state as a Boolean.
  Variant GetData() const override;
  // An event becomes OnChange, a Boolean sets IsChecked, anything else unchecks.
  void SetData(const Variant &value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ApplyStyle() override;

  TNotifyEvent OnChange;

protected:
  // The new state stored, its triggers run and OnChange fired.
  void ChangeChecked(bool value);
  bool m_is_checked = false;

private:
  bool m_is_pressed = false;
  bool m_pressing = false;
};

class TkpCheckBox : public TkpCustomCheck {
  TAMSEL_CLASS(TkpCheckBox, TkpCustomCheck)
public:
  using TkpCustomCheck::TkpCustomCheck;
};

class TkpHudCheckBox : public TkpCheckBox {
  TAMSEL_CLASS(TkpHudCheckBox, TkpCheckBox)
public:
  using TkpCheckBox::TkpCheckBox;
};

// A check box whose style's "checkmark" path draws Path, a check mark unless set otherwise.
class TkpPathCheckBox : public TkpCheckBox {
  TAMSEL_CLASS(TkpPathCheckBox, TkpCheckBox)
public:
  explicit TkpPathCheckBox(TComponent *owner);
  ~TkpPathCheckBox() override;
  TkpPathData *Path() const { return m_path.get(); }
  // Copies the path (null leaves it as it is).
  void SetPath(const TkpPathData *value);
  void ApplyStyle() override;

private:
  void PathNotify(TObject *);
  TOwned<TkpPathData> m_path;
};

// The grid's check cell.
class TkpCheckCell : public TkpCheckBox {
  TAMSEL_CLASS(TkpCheckCell, TkpCheckBox)
public:
  using TkpCheckBox::TkpCheckBox;
};

class TkpRadioButton : public TkpCustomCheck {
  TAMSEL_CLASS(TkpRadioButton, TkpCustomCheck)
public:
  using TkpCustomCheck::TkpCustomCheck;
  // Checking unchecks the other members of the group first; unchecking is refused while no
  // other member is checked (and outside a scene).
  void SetIsChecked(bool value) override;
  const std::string &GroupName() const { return m_group_name; }
  void SetGroupName(const std::string &value) { m_group_name = value; }

private:
  std::string m_group_name;
};

class TkpHudRadioButton : public TkpRadioButton {
  TAMSEL_CLASS(TkpHudRadioButton, TkpRadioButton)
public:
  using TkpRadioButton::TkpRadioButton;
};
