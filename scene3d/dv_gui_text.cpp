/*
 * Shows one 2D text object inside a screen-pixel layer. The constructor creates the text and hands
 * it to the layer; the text, font and fill accessors then forward to it through a weak reference,
 * so each checks that the object still exists. The published properties use the same accessors,
 * which is how the content gets streamed although the text object itself is not stored.
 */
#include "scene3d/dv_gui_text.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"

TdvGUIText::TdvGUIText(TComponent *owner) : TdvCustomObjectLayer(owner) {
  SetScreenPixel(true);
  // Depth() hands the current thickness back, so only the width and height change. The published
  // defaults below repeat 256, so change both places together.
  SetSizeNoChange(256, 256, Depth());
  SetZWrite(false);
  SetHitTest(false);
  auto *text = new TkpText(this);
  text->SetLocked(true);
  text->SetStored(false);
  AddObject(text);
  m_text = text;
}

TkpText *TdvGUIText::TextObject() const { return m_text.Get(); }

WideString TdvGUIText::Text() const {
  const TkpText *text = m_text.Get();
  return text ? text->Text() : WideString();
}

void TdvGUIText::SetText(const WideString &value) {
  if (TkpText *text = m_text.Get())
    text->SetText(value);
}

TkpFont *TdvGUIText::Font() const {
  const TkpText *text = m_text.Get();
  return text ? text->Font() : nullptr;
}

void TdvGUIText::SetFont(const TkpFont *value) {
  if (TkpText *text = m_text.Get())
    text->SetFont(value);
}

TkpBrush *TdvGUIText::Fill() const {
  const TkpText *text = m_text.Get();
  return text ? text->Fill() : nullptr;
}

void TdvGUIText::SetFill(const TkpBrush *value) {
  if (TkpText *text = m_text.Get())
    text->SetFill(value);
}

TAMSEL_PUBLISH(TdvGUIText, b) {
  b.Float("Width", &Self::Width, &Self::SetWidth).Default(256.0f);
  b.Float("Height", &Self::Height, &Self::SetHeight).Default(256.0f);
  b.Enum("LayerAlign", &Self::LayerAlign, &Self::SetLayerAlign).Default(dvLayerNone);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("ZWrite", &Self::ZWrite, &Self::SetZWrite).Default(false);
}
