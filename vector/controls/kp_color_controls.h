#pragma once
// Colour controls. Track bars whose style part "background" shows a generated picture (hue
// spectrum, alpha ramp over a checkerboard, black-to-white ramp); a swatch (TkpColorBox); a
// saturation/lightness square for one hue (TkpColorQuad); a vertical hue strip
// (TkpColorPicker); a gradient-stop editor (TkpGradientEdit); a panel combining square, hue
// strip, alpha bar and a linked swatch (TkpColorPanel); and a combo box opening that panel in a
// popup, showing the colour as "#AARRGGBB" (TkpComboColorBox).
//
// Hue, saturation, lightness and alpha are reals kept within 0..1 (NaN gives 0); colours are
// straight ARGB. Links to other controls (ColorBox, ColorQuad, ColorPicker) are weak: a freed
// control is never reached. Paint and picture filling never throw out of the control.

#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_text_box.h"
#include "vector/controls/kp_track.h"

#include <string>

class TkpBitmap;
class TkpColorPanel;
class TkpGradient;
class TkpShape;

// A track bar whose style part "background" (a shape) is filled with a picture of its own size,
// made by FillBitmap and kept until that size changes.
class TkpBitmapTrackBar : public TkpTrackBar {
  TAMSEL_CLASS(TkpBitmapTrackBar, TkpTrackBar)
public:
  explicit TkpBitmapTrackBar(TComponent *owner);
  ~TkpBitmapTrackBar() override;

  void Realign() override;
  void ApplyStyle() override;
  void FreeStyle() override;
  // The picture shown, null before the style is applied.
  TkpBitmap *Picture() const { return m_picture.get(); }

protected:
  // Fills a picture of the background part's size; nothing here.
  virtual void FillBitmap(TkpBitmap &) {}
  // Along the bar: X over the width for a horizontal bar, Y over the height for a vertical one.
  float Along(const TkpBitmap &picture, int x, int y) const;

private:
  void UpdateBitmap();
  TWeakRef<TkpShape> m_background;
  TOwned<TkpBitmap> m_picture;
};

class TkpHueTrackBar : public TkpBitmapTrackBar {
  TAMSEL_CLASS(TkpHueTrackBar, TkpBitmapTrackBar)
public:
  explicit TkpHueTrackBar(TComponent *owner);

protected:
  void FillBitmap(TkpBitmap &picture) override;
};

// The alpha ramp runs from left to right whatever the orientation.
class TkpAlphaTrackBar : public TkpBitmapTrackBar {
  TAMSEL_CLASS(TkpAlphaTrackBar, TkpBitmapTrackBar)
public:
  explicit TkpAlphaTrackBar(TComponent *owner);

protected:
  void FillBitmap(TkpBitmap &picture) override;
};

class TkpBWTrackBar : public TkpBitmapTrackBar {
  TAMSEL_CLASS(TkpBWTrackBar, TkpBitmapTrackBar)
public:
  explicit TkpBWTrackBar(TComponent *owner);

protected:
  void FillBitmap(TkpBitmap &picture) override;
};

class TkpHudHueTrackBar : public TkpHueTrackBar {
  TAMSEL_CLASS(TkpHudHueTrackBar, TkpHueTrackBar)
public:
  explicit TkpHudHueTrackBar(TComponent *owner);
};

class TkpHudAlphaTrackBar : public TkpAlphaTrackBar {
  TAMSEL_CLASS(TkpHudAlphaTrackBar, TkpAlphaTrackBar)
public:
  explicit TkpHudAlphaTrackBar(TComponent *owner);
};

// Shows the black-to-white ramp of TkpBWTrackBar over its range 0..1.
class TkpHudBWTrackBar : public TkpBWTrackBar {
  TAMSEL_CLASS(TkpHudBWTrackBar, TkpBWTrackBar)
public:
  explicit TkpHudBWTrackBar(TComponent *owner);
};

// The pixels of the generated pictures, for the controls and for anyone drawing the same.
void FillHuePicture(TkpBitmap &picture, bool vertical, float saturation);
// Row Y of a picture Width wide: plHSLtoRGB(Hue, x / Width, 1 - Y / Height) for every x.
void FillSatLumPicture(TkpBitmap &picture, float hue);
// Cells of Cell pixels: Odd where (x div Cell) + (y div Cell) is odd, Even elsewhere.
void FillCheckerboard(TkpBitmap &picture, int cell, TkpColor odd, TkpColor even);

// A swatch: Color over a white and light-grey checkerboard of 5-pixel cells.
class TkpColorBox : public TkpControl {
  TAMSEL_CLASS(TkpColorBox, TkpControl)
public:
  explicit TkpColorBox(TComponent *owner);
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { StoreRepaint(m_color, value); }
  void Paint() override;

private:
  TkpColor m_color = 0;
};

// Draws the checkerboard of light-grey Cell-pixel cells over white inside Rect only, cells
// counted from Origin; nothing for a rectangle without area.
void PaintCheckerboard(TkpCanvas &canvas, const TkpRect &rect, const TkpPoint &origin, float cell,
                       float opacity);

// The saturation/lightness square of one hue: x is Sat, y is 1 - Lum.
class TkpColorQuad : public TkpControl {
  TAMSEL_CLASS(TkpColorQuad, TkpControl)
public:
  explicit TkpColorQuad(TComponent *owner);
  ~TkpColorQuad() override;

  float Hue() const { return m_hue; }
  void SetHue(float value);
  float Sat() const { return m_sat; }
  void SetSat(float value);
  float Lum() const { return m_lum; }
  void SetLum(float value);
  float Alpha() const { return m_alpha; }
  void SetAlpha(float value);
  TkpColorBox *ColorBox() const { return m_color_box.Get(); }
  void SetColorBox(TkpColorBox *value);
  // plHSLtoRGB(Hue, Sat, Lum) with alpha round(Alpha x 255).
  TkpColor QuadColor() const;

  TkpRect GetAbsoluteRect() override;
  bool PointInObject(float x, float y) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

  TNotifyEvent OnChange;

private:
  // Stores a changed value clamped into 0..1; false when it was the same.
  bool StoreUnit(float &field, float value);
  void Changed(bool repaint);
  void PickAt(float x, float y);

  float m_hue = 0, m_sat = 0, m_lum = 0, m_alpha = 1;
  TWeakRef<TkpColorBox> m_color_box;
  TOwned<TkpBitmap> m_picture;
  bool m_picking = false;
};

// The vertical hue strip; its Color is the hue at full saturation.
class TkpColorPicker : public TkpControl {
  TAMSEL_CLASS(TkpColorPicker, TkpControl)
public:
  explicit TkpColorPicker(TComponent *owner);
  ~TkpColorPicker() override;

  float Hue() const { return m_hue; }
  void SetHue(float value);
  TkpColorQuad *ColorQuad() const { return m_color_quad.Get(); }
  void SetColorQuad(TkpColorQuad *value) { m_color_quad = TWeakRef<TkpColorQuad>(value); }
  // plHSLtoRGB(Hue, 1, 0.5), opaque.
  TkpColor Color() const;
  // Splits the colour: Hue here; a linked quad gets Alpha, Hue, Sat and Lum in that order.
  void SetColor(TkpColor value);

  TkpRect GetAbsoluteRect() override;
  bool PointInObject(float x, float y) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

private:
  void PickAt(float y);
  float m_hue = 0;
  TWeakRef<TkpColorQuad> m_color_quad;
  TOwned<TkpBitmap> m_picture;
  bool m_picking = false;
};

// Edits a gradient's stops: the bar shows the gradient over a checkerboard, the markers below
// it are the points. A press on the bar adds a point, a marker is dragged along, and released
// far enough below the editor it is deleted (never the last one).
class TkpGradientEdit : public TkpControl {
  TAMSEL_CLASS(TkpGradientEdit, TkpControl)
public:
  explicit TkpGradientEdit(TComponent *owner);
  ~TkpGradientEdit() override;

  TkpGradient *Gradient() const { return m_gradient.get(); }
  // Copies the given gradient.
  void SetGradient(const TkpGradient *value);
  // The selected point's index; an index that names no point means none is selected.
  int CurrentPoint() const { return m_current_point; }
  void SetCurrentPoint(int value);
  TkpColorPicker *ColorPicker() const { return m_color_picker.Get(); }
  void SetColorPicker(TkpColorPicker *value);
  // Gives a linked picker the current point's colour.
  void UpdateGradient();
  // The marker box of point Index; empty for an index that names no point.
  TkpRect GetPointRect(int index) const;
  bool PointHidden() const { return m_hide_point; }

  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void MouseMove(TShiftState shift, float x, float y, float dx, float dy) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y) override;
  void Paint() override;

  TNotifyEvent OnChange;
  TNotifyEvent OnSelectPoint;

private:
  bool HasPoint(int index) const;
  void DoChanged(TObject *);
  // X on the bar as an offset in 0..1.
  float OffsetAt(float x) const;

  TOwned<TkpGradient> m_gradient;
  TOwned<TkpBitmap> m_picture;
  TWeakRef<TkpColorPicker> m_color_picker;
  int m_current_point = 0;
  bool m_dragging = false;
  bool m_hide_point = false;
};

// Square, hue strip and alpha bar made by the panel; Color is their colour as "#AARRGGBB".
class TkpColorPanel : public TkpControl {
  TAMSEL_CLASS(TkpColorPanel, TkpControl)
public:
  explicit TkpColorPanel(TComponent *owner);
  void Loaded() override;

  std::string Color() const;
  // Read through plStrToColor (an unreadable text is 0, transparent black).
  void SetColor(const std::string &value);
  TkpColorBox *ColorBox() const { return m_color_box.Get(); }
  void SetColorBox(TkpColorBox *value);
  bool UseAlpha() const { return m_use_alpha; }
  void SetUseAlpha(bool value);

  TkpColorQuad *ColorQuad() const { return m_quad.Get(); }
  TkpHueTrackBar *HueTrack() const { return m_hue_track.Get(); }
  TkpAlphaTrackBar *AlphaTrack() const { return m_alpha_track.Get(); }
  // The parts are made by the panel, never written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  TNotifyEvent OnChange;

private:
  void QuadChange(TObject *);
  void HueChange(TObject *);
  void AlphaChange(TObject *);

  TWeakRef<TkpColorQuad> m_quad;
  TWeakRef<TkpHueTrackBar> m_hue_track;
  TWeakRef<TkpAlphaTrackBar> m_alpha_track;
  TWeakRef<TkpColorBox> m_color_box;
  bool m_use_alpha = true;
};

// Shows its colour in its style's "content" part and drops a colour panel, a swatch and a text
// box down in a popup.
class TkpComboColorBox : public TkpControl {
  TAMSEL_CLASS(TkpComboColorBox, TkpControl)
public:
  explicit TkpComboColorBox(TComponent *owner);

  std::string Color() const;
  void SetColor(const std::string &value);
  bool UseAlpha() const;
  void SetUseAlpha(bool value);
  TkpPopup *Popup() const { return m_popup.Get(); }
  TkpColorPanel *ColorPanel() const { return m_panel.Get(); }
  TkpTextBox *ColorText() const { return m_text_box.Get(); }

  // Opens the popup below the box, or closes an open one.
  void DropDown();
  Variant GetData() const override;
  // An event becomes OnChange, a text the colour, a number the colour it is.
  void SetData(const Variant &value) override;
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y) override;
  void ApplyStyle() override;
  // The popup is made by the box, never written.
  void GetChildren(const TGetChildProc &proc, TComponent *root) override;

  TNotifyEvent OnChange;

protected:
  virtual void DoColorChange(TObject *sender);
  virtual void DoTextChange(TObject *sender);

private:
  void PaintSwatch(TObject *sender, TkpCanvas *canvas, const TkpRect &rect);
  TWeakRef<TkpPopup> m_popup;
  TWeakRef<TkpColorPanel> m_panel;
  TWeakRef<TkpTextBox> m_text_box;
};

class TkpHudComboColorBox : public TkpComboColorBox {
  TAMSEL_CLASS(TkpHudComboColorBox, TkpComboColorBox)
public:
  explicit TkpHudComboColorBox(TComponent *owner);
};
