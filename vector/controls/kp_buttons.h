#pragma once
// Push buttons. TkpCustomButton shows a press through the trigger "IsPressed", latches
// (StaysPressed), repeats while held (RepeatClick: first after 500 ms, then every 100 ms),
// closes the first form above its scene with ModalResult, and clicks on Enter and Space.
// TkpButton adds the dialog's Default and Cancel keys; the speed button repeats; the HUD
// variants differ only by the style they look up.

#include "forms/forms_types.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_path_data.h"

#include <string>
#include <string_view>

class TkpTimer;
class TPopupMenu;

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

// A button that pops up its menu under its bottom-left corner after the click.
class TkpPopupButton : public TkpButton {
  TAMSEL_CLASS(TkpPopupButton, TkpButton)
public:
  using TkpButton::TkpButton;
  // Held weakly: null once the menu is freed. Its own, not the context menu of a right click.
  TPopupMenu *PopupMenu() const;
  void SetPopupMenu(TPopupMenu *value);
  void Click() override;

private:
  TWeakRef<TPopupMenu> m_popup_menu;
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

class TkpBitmap;

// A button whose colour swatch (the part "fill") shows Color; a click asks the colour dialog
// and takes a confirmed colour, opaque.
class TkpColorButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpColorButton, TkpCustomButton)
public:
  explicit TkpColorButton(TComponent *owner);
  const std::string &Color() const { return m_color; }
  // Stored, shown, and OnChange fired unless loading.
  void SetColor(const std::string &value);
  bool UseStandardDialog() const { return m_use_standard_dialog; }
  void SetUseStandardDialog(bool value) { m_use_standard_dialog = value; }
  void ApplyStyle() override;
  // After the click: the colour dialog on Color; a cancel changes nothing and fires nothing.
  void Click() override;

  TNotifyEvent OnChange;

private:
  void ShowColor();
  std::string m_color = "#FF000000";
  bool m_use_standard_dialog = true;
};

// A button whose style's "background" rectangle takes its corners, radii and sides.
class TkpCornerButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpCornerButton, TkpCustomButton)
public:
  using TkpCustomButton::TkpCustomButton;
  float xRadius() const { return m_x_radius; }
  void SetxRadius(float value) { StoreReapply(m_x_radius, value); }
  float yRadius() const { return m_y_radius; }
  void SetyRadius(float value) { StoreReapply(m_y_radius, value); }
  TkpCorners Corners() const { return m_corners; }
  void SetCorners(TkpCorners value) { StoreReapply(m_corners, value & AllCorners); }
  TkpCornerType CornerType() const { return m_corner_type; }
  void SetCornerType(TkpCornerType value) { StoreReapply(m_corner_type, value); }
  TkpSides Sides() const { return m_sides; }
  void SetSides(TkpSides value) { StoreReapply(m_sides, value & AllSides); }
  void ApplyStyle() override;

private:
  template <class T, class V> void StoreReapply(T &field, V value) {
    if (StoreChanged(field, value) && StyleObject())
      ApplyStyle();
  }
  float m_x_radius = 3, m_y_radius = 3;
  TkpCorners m_corners = AllCorners;
  TkpCornerType m_corner_type = plCornerRound;
  TkpSides m_sides = AllSides;
};

class TkpHudCornerButton : public TkpCornerButton {
  TAMSEL_CLASS(TkpHudCornerButton, TkpCornerButton)
public:
  using TkpCornerButton::TkpCornerButton;
};

// Three pictures by state: BitmapDown while pressed, else BitmapHot under the mouse, else Bitmap;
// shrunk into the button keeping its aspect when larger, else centred at its own size.
class TkpBitmapStateButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpBitmapStateButton, TkpCustomButton)
public:
  explicit TkpBitmapStateButton(TComponent *owner);
  ~TkpBitmapStateButton() override;
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  TkpBitmap *BitmapHot() const { return m_bitmap_hot.get(); }
  TkpBitmap *BitmapDown() const { return m_bitmap_down.get(); }
  // Each copies the picture it is given (null leaves it as it is).
  void SetBitmap(const TkpBitmap *value);
  void SetBitmapHot(const TkpBitmap *value);
  void SetBitmapDown(const TkpBitmap *value);
  // The picture the button shows now.
  TkpBitmap *CurrentBitmap() const;
  // Where that picture goes in the local rectangle.
  TkpRect PictureRect() const;

  void Paint() override;
  void MouseEnter() override;
  void MouseLeave() override;
  void StartTriggerAnimation(TkpObject *instance, std::string_view trigger) override;

private:
  void PictureNotify(TObject *) { Repaint(); }
  TOwned<TkpBitmap> m_bitmap, m_bitmap_hot, m_bitmap_down;
};
