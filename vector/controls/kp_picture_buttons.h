#pragma once
// Buttons with a picture or a vector path beside the caption. The picture part (the style's
// "image", or the "pathowner" around the "path") is docked by the layout, sized along the docked
// side and spaced from the caption on the side facing it; the caption part "text" is padded. A
// button without a picture gives the whole face to its caption. The tool kinds put the picture
// on top and take no focus.

#include "rtl/enum_info.h"
#include "vector/controls/kp_buttons.h"
#include "vector/graphics/kp_pen.h"

class TkpBitmap;
class TkpBrush;
class TkpPathData;

TAMSEL_ENUM(TkpButtonLayout, plGlyphLeft, plGlyphRight, plGlyphTop, plGlyphBottom, plGlyphCenter);

class TkpBitmapButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpBitmapButton, TkpCustomButton)
public:
  explicit TkpBitmapButton(TComponent *owner);
  ~TkpBitmapButton() override;

  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  // Copies the picture (null leaves it as it is).
  void SetBitmap(const TkpBitmap *value);
  TkpButtonLayout BitmapLayout() const { return m_layout; }
  void SetBitmapLayout(TkpButtonLayout value) { StoreReapply(m_layout, value, true); }
  float BitmapSpacing() const { return m_spacing; }
  void SetBitmapSpacing(float value) { StoreReapply(m_spacing, value, false); }
  float BitmapSize() const { return m_size; }
  void SetBitmapSize(float value) { StoreReapply(m_size, value, false); }
  float BitmapPadding() const { return m_padding; }
  void SetBitmapPadding(float value) { StoreReapply(m_padding, value, false); }

  void ApplyStyle() override;
  // The action's caption, state and handler, as every control takes them; then, while the
  // button has no picture, the action's ImageIndex picture from its list's TkpImageList, with
  // BitmapSize the list's width.
  void ActionChange(TObject *sender, bool check_defaults) override;

private:
  // The picture into the part "image", docked; false when there is no picture to make room for.
  bool PlaceImage();
  void BitmapNotify(TObject *) { PlaceImage(); }
  // Stores a changed value and lays the parts out again (not while loading unless Always).
  template <class T> void StoreReapply(T &field, T value, bool always) {
    if (StoreChanged(field, value) && (always || !HasState(csLoading)) && StyleObject())
      ApplyStyle();
  }

  TOwned<TkpBitmap> m_bitmap;
  TkpButtonLayout m_layout = plGlyphLeft;
  float m_spacing = 0, m_size = 32, m_padding = 2;
};

class TkpToolButton : public TkpBitmapButton {
  TAMSEL_CLASS(TkpToolButton, TkpBitmapButton)
public:
  explicit TkpToolButton(TComponent *owner);
};

class TkpPathButton : public TkpCustomButton {
  TAMSEL_CLASS(TkpPathButton, TkpCustomButton)
public:
  explicit TkpPathButton(TComponent *owner);
  ~TkpPathButton() override;

  TkpPathData *Path() const { return m_path.get(); }
  // Each copies what it is given (null leaves it as it is).
  void SetPath(const TkpPathData *value);
  TkpBrush *PathFill() const { return m_fill.get(); }
  void SetPathFill(const TkpBrush *value);
  TkpBrush *PathStroke() const { return m_stroke.get(); }
  void SetPathStroke(const TkpBrush *value);
  TkpButtonLayout PathLayout() const { return m_layout; }
  void SetPathLayout(TkpButtonLayout value) { StoreReapply(m_layout, value, true); }
  float PathSpacing() const { return m_spacing; }
  void SetPathSpacing(float value) { StoreReapply(m_spacing, value, false); }
  float PathSize() const { return m_size; }
  void SetPathSize(float value) { StoreReapply(m_size, value, false); }
  float PathPadding() const { return m_padding; }
  void SetPathPadding(float value) { StoreReapply(m_padding, value, false); }
  float PathStrokeThickness() const { return m_stroke_thickness; }
  void SetPathStrokeThickness(float value) { StoreReapply(m_stroke_thickness, value, false); }
  TkpStrokeCap PathStrokeCap() const { return m_stroke_cap; }
  void SetPathStrokeCap(TkpStrokeCap value) { StoreReapply(m_stroke_cap, value, false); }
  TkpStrokeDash PathStrokeDash() const { return m_stroke_dash; }
  void SetPathStrokeDash(TkpStrokeDash value) { StoreReapply(m_stroke_dash, value, false); }
  TkpStrokeJoin PathStrokeJoin() const { return m_stroke_join; }
  void SetPathStrokeJoin(TkpStrokeJoin value) { StoreReapply(m_stroke_join, value, false); }

  void ApplyStyle() override;

private:
  void PartNotify(TObject *);
  template <class T> void StoreReapply(T &field, T value, bool always) {
    if (StoreChanged(field, value) && (always || !HasState(csLoading)) && StyleObject())
      ApplyStyle();
  }

  TOwned<TkpPathData> m_path;
  TOwned<TkpBrush> m_fill, m_stroke;
  TkpButtonLayout m_layout = plGlyphLeft;
  float m_spacing = 0, m_size = 32, m_padding = 2, m_stroke_thickness = 1;
  TkpStrokeCap m_stroke_cap = plCapFlat;
  TkpStrokeDash m_stroke_dash = plDashSolid;
  TkpStrokeJoin m_stroke_join = plJoinMiter;
};

class TkpToolPathButton : public TkpPathButton {
  TAMSEL_CLASS(TkpToolPathButton, TkpPathButton)
public:
  explicit TkpToolPathButton(TComponent *owner);
};
