#pragma once
// Window frames drawn inside a scene, and the controls that act on the form hosting the scene:
// the close button (closes the first form above the scene) and the size grip (answers the
// scene's size-grip seam, so a press on it resizes the form through the scene host). The window
// shows or hides its style's "close" and "sizegrip" parts and hands them its settings; the HUD
// window also fills its "back", "stroke", "caption" and "text" parts.

#include "rtl/failure.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_scene_seams.h"

TAMSEL_ENUM(TkpCloseAlign, plButtonAlignLeft, plButtonAlignRight);

class TkpBrush;

class TkpCloseButton : public TkpControl {
  TAMSEL_CLASS(TkpCloseButton, TkpControl)
public:
  explicit TkpCloseButton(TComponent *owner);

  bool CloseForm() const { return m_close_form; }
  void SetCloseForm(bool value) { m_close_form = value; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  // A release after a press closes the host form (with CloseForm), wherever the pointer is,
  // then fires OnClick.
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;

  // Fired on every release after a press, in place of the object's click.
  TNotifyEvent OnClick;

private:
  bool m_close_form = true;
  bool m_closing_press = false;
};

class TkpHudCloseButton : public TkpCloseButton {
  TAMSEL_CLASS(TkpHudCloseButton, TkpCloseButton)
public:
  using TkpCloseButton::TkpCloseButton;
};

class TkpSizeGrip : public TkpControl, public IplSizeGrip {
  TAMSEL_CLASS(TkpSizeGrip, TkpControl)
public:
  explicit TkpSizeGrip(TComponent *owner);

  TkpResizeStyle ResizeStyle() const { return m_resize_style; }
  void SetResizeStyle(TkpResizeStyle value) { m_resize_style = value; }
  TkpResizeStyle GetResizeStyle() override { return m_resize_style; }

private:
  TkpResizeStyle m_resize_style = xrsBoth;
};

class TkpHudSizeGrip : public TkpSizeGrip {
  TAMSEL_CLASS(TkpHudSizeGrip, TkpSizeGrip)
public:
  using TkpSizeGrip::TkpSizeGrip;
};

class TkpWindow : public TkpTextControl {
  TAMSEL_CLASS(TkpWindow, TkpTextControl)
public:
  explicit TkpWindow(TComponent *owner);

  bool ShowCloseButton() const { return m_show_close_button; }
  void SetShowCloseButton(bool value) { Reapply(m_show_close_button, value); }
  bool ShowSizeGrip() const { return m_show_size_grip; }
  void SetShowSizeGrip(bool value) { Reapply(m_show_size_grip, value); }
  TkpResizeStyle ResizeStyle() const { return m_resize_style; }
  void SetResizeStyle(TkpResizeStyle value) { Reapply(m_resize_style, value); }

  void ApplyStyle() override;

  // When assigned, the close part runs it instead of closing the form.
  TNotifyEvent OnCloseClick;

protected:
  // Stores a changed value and shows it in the style copy (when there is one yet); a failure
  // while doing so is reported and the value kept.
  template <class T, class V> void Reapply(T &field, V value) {
    if (StoreChanged(field, value) && StyleObject() && !HasState(csLoading))
      Guarded([&] { ApplyStyle(); }, this);
  }

private:
  bool m_show_close_button = true;
  bool m_show_size_grip = true;
  TkpResizeStyle m_resize_style = xrsBoth;
};

class TkpHudWindow : public TkpWindow {
  TAMSEL_CLASS(TkpHudWindow, TkpWindow)
public:
  explicit TkpHudWindow(TComponent *owner);
  ~TkpHudWindow() override;

  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  TkpBrush *Stroke() const { return m_stroke.get(); }
  void SetStroke(const TkpBrush *value);
  float StrokeThickness() const { return m_stroke_thickness; }
  void SetStrokeThickness(float value) { Reapply(m_stroke_thickness, value); }
  TkpStrokeCap StrokeCap() const { return m_stroke_cap; }
  void SetStrokeCap(TkpStrokeCap value) { Reapply(m_stroke_cap, value); }
  TkpStrokeDash StrokeDash() const { return m_stroke_dash; }
  void SetStrokeDash(TkpStrokeDash value) { Reapply(m_stroke_dash, value); }
  TkpStrokeJoin StrokeJoin() const { return m_stroke_join; }
  void SetStrokeJoin(TkpStrokeJoin value) { Reapply(m_stroke_join, value); }
  TkpCloseAlign ButtonAlign() const { return m_button_align; }
  void SetButtonAlign(TkpCloseAlign value) { Reapply(m_button_align, value); }
  bool ShowCaption() const { return m_show_caption; }
  void SetShowCaption(bool value) { Reapply(m_show_caption, value); }
  // Kept for streams; it changes nothing here.
  bool DisableShadowOnOSX() const { return m_disable_shadow_on_osx; }
  void SetDisableShadowOnOSX(bool value) { Reapply(m_disable_shadow_on_osx, value); }

  void ApplyStyle() override;

private:
  void BrushNotify(TObject *);

  TOwned<TkpBrush> m_fill;
  TOwned<TkpBrush> m_stroke;
  float m_stroke_thickness = 1;
  TkpStrokeCap m_stroke_cap = plCapFlat;
  TkpStrokeDash m_stroke_dash = plDashSolid;
  TkpStrokeJoin m_stroke_join = plJoinMiter;
  TkpCloseAlign m_button_align = plButtonAlignLeft;
  bool m_show_caption = true;
  bool m_disable_shadow_on_osx = true;
};
