#pragma once
// TdvGUIText: a text in window pixels, drawn by one 2D TkpText that fills the layer. The text
// belongs to the layer (locked, never streamed); the layer's Text, Font and Fill are the text's.

#include "rtl/wide_string.h"
#include "scene3d/dv_object_layer.h"

class TkpBrush;
class TkpFont;
class TkpText;

class TdvGUIText : public TdvCustomObjectLayer {
  TAMSEL_CLASS(TdvGUIText, TdvCustomObjectLayer)
public:
  // 256 x 256, HitTest off.
  explicit TdvGUIText(TComponent *owner);

  // The text object itself; null once it is gone.
  TkpText *TextObject() const;
  // Empty without the text object; the setters do nothing then.
  WideString Text() const;
  void SetText(const WideString &value);
  // The text's own font and fill; the setters copy.
  TkpFont *Font() const;
  void SetFont(const TkpFont *value);
  TkpBrush *Fill() const;
  void SetFill(const TkpBrush *value);

private:
  TWeakRef<TkpText> m_text;
};
