#pragma once
// TkpText: a wide text drawn with a font inside the object's rectangle, aligned on both axes,
// wrapped at the object's width or not, stretched to fill the object, or sizing the object to
// itself (AutoSize). Nothing is cached: every paint lays the text out afresh.

#include "rtl/wide_string.h"
#include "vector/core/kp_shape.h"

class TkpFont;

class TkpText : public TkpShape {
  TAMSEL_CLASS(TkpText, TkpShape)
public:
  explicit TkpText(TComponent *owner);
  ~TkpText() override;

  void Paint() override;
  // The inherited layout, then AdjustSize when AutoSize.
  void Realign() override;
  // Text as a Variant; SetData takes any Variant as text.
  Variant GetData() const override;
  void SetData(const Variant &value) override;
  // Fits the width (without WordWrap) and the height (unless centred vertically) to the text.
  // Nothing without AutoSize, a canvas or a text.
  void AdjustSize();

  const WideString &Text() const { return m_text; }
  void SetText(const WideString &value);
  TkpFont *Font() const { return m_font.get(); }
  void SetFont(const TkpFont *value);
  TkpTextAlign VertTextAlign() const { return m_vert_text_align; }
  void SetVertTextAlign(TkpTextAlign value) { StoreReshape(m_vert_text_align, value); }
  TkpTextAlign HorzTextAlign() const { return m_horz_text_align; }
  void SetHorzTextAlign(TkpTextAlign value) { StoreReshape(m_horz_text_align, value); }
  bool WordWrap() const { return m_word_wrap; }
  void SetWordWrap(bool value) { StoreRepaint(m_word_wrap, value); }
  bool AutoSize() const { return m_auto_size; }
  void SetAutoSize(bool value) {
    if (StoreChanged(m_auto_size, value))
      AdjustSize();
  }
  // Scales the text to fill the object, each axis on its own; switching it on ends AutoSize.
  bool Stretch() const { return m_stretch; }
  void SetStretch(bool value) {
    if (StoreReshape(m_stretch, value) && value)
      SetAutoSize(false);
  }

protected:
  virtual void FontChanged();

private:
  void FontNotify(TObject *) { FontChanged(); }

  WideString m_text;
  TOwned<TkpFont> m_font;
  TkpTextAlign m_vert_text_align = plTextAlignCenter;
  TkpTextAlign m_horz_text_align = plTextAlignCenter;
  bool m_word_wrap = true;
  bool m_auto_size = false;
  bool m_stretch = false;
  bool m_adjusting = false;
};
