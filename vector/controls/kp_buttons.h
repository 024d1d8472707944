#pragma once
// Push buttons. TkpCustomButton shows a press through the trigger "IsPressed", latches
// (StaysPressed), repeats while held (RepeatClick: first after 500 ms, then every 100 ms),
// closes the first form above its scene with ModalResult, and clicks on Enter and Space.
// TkpButton adds the dialog's Default and Cancel keys; the speed button repeats; the HUD
// variants differ only by the style they look up.

#include "forms/forms_types.h"
#include "vector/controls/kp_text_control.h"

class TkpTimer;

class TkpCustomButton : public TkpTextControl {
  TAMSEL_CLASS(TkpCustomButton, TkpTextControl)
public:
  explicit TkpCustomButton(TComponent *owner);
  ~TkpCustomButton() override;

  // The button's own pressed state (the base object's press tracking is a different thing).
  bool IsPressed() const { return m_is_pressed; }
  // Only a latching button takes it; the state of the others follows the mouse alone.
  void SetIsPressed(bool value);
  bool StaysPressed() const { return m_stays_pressed; }
  void SetStaysPressed(bool value) { m_stays_pressed = value; }
  bool RepeatClick() const { return m_repeat_click; }
  void SetRepeatClick(bool value) { m_repeat_click = value; }
  TModalResult ModalResult() const { return m_modal_result; }
  void SetModalResult(TModalResult value) { m_modal_result = value; }

  // An event becomes the click handler; anything else is ignored (GetData stays the caption).
  void SetData(const Variant &value) override;
  void Click() override;
  void DblClick() override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void KeyDown(uint16_t &key, char16_t &key_char, TShiftState shift) override;
  void ApplyStyle() override;

private:
  void PressTriggers() { StateTriggers("IsPressed"); }
  void FirstRepeat(TObject *);
  void RepeatTick(TObject *);

  TOwned<TkpTimer> m_repeat_timer; // made on the first repeating press
  TModalResult m_modal_result = 0;
  bool m_is_pressed = false;
  bool m_stays_pressed = false;
  bool m_repeat_click = false;
  bool m_pressing = false;
};

class TkpButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpButton, TkpCustomButton)
public:
  using TkpCustomButton::TkpCustomButton;
  bool Default() const { return m_default; }
  void SetDefault(bool value) { m_default = value; }
  bool Cancel() const { return m_cancel; }
  void SetCancel(bool value) { m_cancel = value; }
  // Enter clicks a default button and Escape a cancel button; the key is then used up.
  void DialogKey(uint16_t &key, TShiftState shift) override;

private:
  bool m_default = false;
  bool m_cancel = false;
};

class TkpRoundButton : public TkpButton {
  TAMSEL_CLASS(TkpRoundButton, TkpButton)
public:
  using TkpButton::TkpButton;
};

class TkpCircleButton : public TkpButton {
  TAMSEL_CLASS(TkpCircleButton, TkpButton)
public:
  explicit TkpCircleButton(TComponent *owner);
};

// A small repeating button without focus or caption: the scroll bar's arrows.
class TkpSpeedButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpSpeedButton, TkpCustomButton)
public:
  explicit TkpSpeedButton(TComponent *owner);
};

class TkpHudButton : public TkpButton {
  TAMSEL_CLASS(TkpHudButton, TkpButton)
public:
  using TkpButton::TkpButton;
};

class TkpHudRoundButton : public TkpButton {
  TAMSEL_CLASS(TkpHudRoundButton, TkpButton)
public:
  using TkpButton::TkpButton;
};

class TkpHudCircleButton : public TkpCircleButton {
  TAMSEL_CLASS(TkpHudCircleButton, TkpCircleButton)
public:
  using TkpCircleButton::TkpCircleButton;
};

// The built-in style has no "hudspeedbuttonstyle": this one finds "speedbuttonstyle".
class TkpHudSpeedButton : public TkpSpeedButton {
  TAMSEL_CLASS(TkpHudSpeedButton, TkpSpeedButton)
public:
  using TkpSpeedButton::TkpSpeedButton;
};
