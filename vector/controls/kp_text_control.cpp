/*
 * Gives captioned controls, panels and bars their behaviour by keeping each setting in the control
 * and copying it into parts found by name in the current style. Setters store first and then touch
 * the part if there is one, so a value set before a style exists waits for ApplyStyle. ApplyStyle
 * runs the base step first, since that makes the parts available, and then hands over the stored
 * values. Overrides hold a weak reference to themselves across the base call and stop if the
 * control is gone afterwards.
 */
#include "vector/controls/kp_text_control.h"

#include "platform/locale.h"
#include "rtl/class_builder.h"
#include "vector/core/kp_resource_objects.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_translation.h"

// --- text control --------------------------------------------------------------------------------

TkpTextControl::TkpTextControl(TComponent *owner)
    : TkpControl(owner), m_font(MakeOwned<TkpFont>()), m_font_fill(MakeOwned<TkpBrush>()) {
  // The colours are set before OnChange is bound, so these two calls do not reach FontFillChanged
  // during construction.
  m_font_fill->SetSolidColor(0xFF000000u);
  m_font_fill->SetDefaultColor(0xFF000000u);
  m_font->OnChange = TNotifyEvent::Bind<&TkpTextControl::FontNotify>(this);
  m_font_fill->OnChange = TNotifyEvent::Bind<&TkpTextControl::FontFillNotify>(this);
}

TkpTextControl::~TkpTextControl() = default;

// Looked up anew on each call rather than kept, so a replaced style leaves no stale pointer here.
// The result is null both when the part is missing and when it is of another type, and callers
// have to test it.
TkpText *TkpTextControl::TextPart() { return dynamic_cast<TkpText *>(FindResource("text")); }

void TkpTextControl::SetText(const WideString &value) {
  if (!StoreChanged(m_text, value))
    return;
  if (TkpText *part = TextPart()) {
    part->SetText(m_text);
    // The part's own effects are rebuilt here, and those of the control after the branches.
    part->UpdateEffects();
  } else if (auto *style_text = dynamic_cast<TkpText *>(StyleObject())) {
    style_text->SetText(m_text);
  } else {
    Repaint();
  }
  UpdateEffects();
}

// Copies into the font the control owns, so the pointer returned by Font() stays the same. Null is
// ignored and does not reset the font.
void TkpTextControl::SetFont(const TkpFont *value) {
  if (value)
    m_font->Assign(value);
}

void TkpTextControl::SetFontFill(const TkpBrush *value) {
  if (value)
    m_font_fill->Assign(value);
}

void TkpTextControl::SetTextAlign(TkpTextAlign value) {
  m_text_align = value;
  if (TkpText *part = TextPart())
    part->SetHorzTextAlign(value);
  else
    Repaint();
}

void TkpTextControl::SetVertTextAlign(TkpTextAlign value) {
  m_vert_text_align = value;
  if (TkpText *part = TextPart())
    part->SetVertTextAlign(value);
  else
    Repaint();
}

void TkpTextControl::SetWordWrap(bool value) {
  // Without a part the flag is just stored; ApplyStyle passes it on later.
  m_word_wrap = value;
  if (TkpText *part = TextPart())
    part->SetWordWrap(value);
}

void TkpTextControl::FontChanged() {
  if (TkpText *part = TextPart())
    part->SetFont(m_font.get());
}

// ApplyStyle hands over the font itself but not the fill, which goes to the part from here.
void TkpTextControl::FontFillChanged() {
  if (TkpText *part = TextPart())
    part->SetFill(m_font_fill.get());
}

Variant TkpTextControl::GetData() const { return Variant(m_text); }

void TkpTextControl::SetData(const Variant &value) {
  if (value.IsNull() || value.IsEmpty()) {
    SetText(WideString());
  } else if (value.IsDate()) {
    SetText(Utf8ToWide(plat::CurrentLocale().date_time_text(value.ToDouble())));
  } else if (VarIsEvent(value)) {
    // An event replaces the click handler and leaves the caption as it was.
    OnClick = TNotifyEvent::FromMethod(VariantToEvent(value));
  } else {
    SetText(value.ToWideString());
  }
}

// The order matters: the foreground brush comes first, then the stored settings, and the
// translation last, because SetText needs the part in place to show its result.
void TkpTextControl::ApplyStyle() {
  const TWeakRef<TkpTextControl> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *foreground = dynamic_cast<TkpBrushObject *>(FindResource("foreground")))
    SetFontFill(foreground->Brush());
  if (TkpText *part = TextPart()) {
    // Set on the part directly, because SetText would return early on an unchanged caption and
    // leave a fresh part without it.
    part->SetText(m_text);
    part->SetHorzTextAlign(m_text_align);
    part->SetVertTextAlign(m_vert_text_align);
    part->SetWordWrap(m_word_wrap);
    part->SetFont(m_font.get());
  }
  // The translation replaces m_text, so Text() returns the translated wording afterwards. SetText
  // is virtual: in an auto-sized label a changed caption applies the style again from here, and
  // that ends once Translate returns the text it was given.
  if (AutoTranslate())
    SetText(Translate(m_text));
}

TAMSEL_PUBLISH(TkpTextControl, b) {}

// --- label ---------------------------------------------------------------------------------------

TkpLabel::TkpLabel(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetSizeWithoutChange(120, 15);
  SetHitTest(false);
}

void TkpLabel::SetWordWrap(bool value) {
  if (!StoreChanged(m_label_word_wrap, value))
    return;
  if (TkpText *part = TextPart())
    part->SetWordWrap(value);
}

// Turning AutoSize off keeps the current bounds. Turning it on without a style just stores the
// flag, and the measuring happens when a style is applied.
void TkpLabel::SetAutoSize(bool value) {
  if (StoreChanged(m_auto_size, value) && value && StyleObject())
    ApplyStyle();
}

void TkpLabel::SetText(const WideString &value) {
  // The base setter does not report whether it stored anything, so the caption is compared before
  // and after. Only a real change is worth measuring again.
  const WideString before = Text();
  TkpTextControl::SetText(value);
  if (m_auto_size && Text() != before && StyleObject())
    ApplyStyle();
}

void TkpLabel::ApplyStyle() {
  const TWeakRef<TkpLabel> self(this);
  TkpTextControl::ApplyStyle();
  if (!self.Get())
    return;
  TkpText *part = TextPart();
  if (!part)
    return;
  // The base step has just passed its own wrap flag, which this class does not use, so the label's
  // flag must follow it.
  part->SetWordWrap(m_label_word_wrap);
  if (!m_auto_size)
    return;
  m_label_word_wrap = false;
  part->SetWordWrap(false);
  part->SetHorzTextAlign(plTextAlignNear);
  part->SetVertTextAlign(plTextAlignNear);
  const TkpAlign align = part->Align();
  // Alignment is lifted while the part measures itself, so that its size comes from the text and
  // not from the layout. The label then takes that size at its present position: a part measured
  // as 64 by 13 makes the label 64 by 13. AutoSize goes off before the old alignment returns, so
  // the part follows the label again.
  part->SetAlign(vaNone);
  part->SetAutoSize(true);
  SetBounds(Position()->X(), Position()->Y(), part->Width(), part->Height());
  part->SetAutoSize(false);
  part->SetAlign(align);
}

// The defaults repeat what the constructor and the field initialisers set; change both together.
TAMSEL_PUBLISH(TkpLabel, b) {
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("BindingSource", &Self::BindingSource, &Self::SetBindingSource);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.Enum("VertTextAlign", &Self::VertTextAlign, &Self::SetVertTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true);
}

TkpValueLabel::TkpValueLabel(TComponent *owner) : TkpLabel(owner) {
  SetAutoTranslate(false);
  SetWordWrap(false);
}

// Published again because the constructor turns both flags off, while the parent's defaults are
// true.
TAMSEL_PUBLISH(TkpValueLabel, b) {
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(false);
}

TAMSEL_PUBLISH(TkpHudLabel, b) {}

// --- plain controls ------------------------------------------------------------------------------

TkpGroupBox::TkpGroupBox(TComponent *owner) : TkpTextControl(owner) {
  SetAutoTranslate(true);
  SetCanFocused(false);
  SetSizeWithoutChange(120, 100);
}

TAMSEL_PUBLISH(TkpGroupBox, b) {
  b.Bool("AutoTranslate", &Self::AutoTranslate, &Self::SetAutoTranslate).Default(true);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("TextAlign", &Self::TextAlign, &Self::SetTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
}

TAMSEL_PUBLISH(TkpHudGroupBox, b) {}

TkpPanel::TkpPanel(TComponent *owner) : TkpControl(owner) { SetSizeWithoutChange(120, 100); }

TAMSEL_PUBLISH(TkpPanel, b) {}
TAMSEL_PUBLISH(TkpHudPanel, b) {}

TkpToolBar::TkpToolBar(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(Width(), 40);
  SetAlign(vaTop);
}

TAMSEL_PUBLISH(TkpToolBar, b) { b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaTop); }

TkpStatusBar::TkpStatusBar(TComponent *owner) : TkpControl(owner) {
  SetSizeWithoutChange(Width(), 22);
  SetAlign(vaBottom);
}

void TkpStatusBar::ApplyStyle() {
  const TWeakRef<TkpStatusBar> self(this);
  TkpControl::ApplyStyle();
  if (!self.Get())
    return;
  if (auto *grip = dynamic_cast<TkpVisualObject *>(FindResource("sizegrip"))) {
    grip->SetVisible(m_show_size_grip);
    grip->SetLocked(false);
    grip->SetHitTest(true);
  }
}

void TkpStatusBar::SetShowSizeGrip(bool value) {
  // The grip gets its visibility in ApplyStyle, so a change with a style present applies it again.
  if (StoreChanged(m_show_size_grip, value) && StyleObject())
    ApplyStyle();
}

TAMSEL_PUBLISH(TkpStatusBar, b) {
  b.Enum("Align", &Self::Align, &Self::SetAlign).Default(vaBottom);
  b.Bool("ShowSizeGrip", &Self::ShowSizeGrip, &Self::SetShowSizeGrip).Default(true);
}

TAMSEL_PUBLISH(TkpHudStatusBar, b) {}

TkpSelectionItem::TkpSelectionItem(TComponent *owner) : TkpControl(owner) { SetHitTest(false); }

TAMSEL_PUBLISH(TkpSelectionItem, b) {
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}

// --- callout panel -------------------------------------------------------------------------------

void TkpCalloutPanel::ApplyStyle() {
  const TWeakRef<TkpCalloutPanel> self(this);
  TkpPanel::ApplyStyle();
  if (!self.Get())
    return;
  // The string is a lookup key and must match the part's name in the style letter for letter. When
  // nothing is found the style's root is tried, and a target that is no callout rectangle is left
  // alone.
  TkpObject *target = FindResource("Backgound");
  if (!target)
    target = StyleObject();
  if (auto *callout = dynamic_cast<TkpCalloutRectangle *>(target)) {
    callout->SetCalloutWidth(m_callout_width);
    callout->SetCalloutLength(m_callout_length);
    callout->SetCalloutPosition(m_callout_position);
    callout->SetCalloutOffset(m_callout_offset);
  }
}

TAMSEL_PUBLISH(TkpCalloutPanel, b) {
  b.Float("CalloutWidth", &Self::CalloutWidth, &Self::SetCalloutWidth).Default(23.0f);
  b.Float("CalloutLength", &Self::CalloutLength, &Self::SetCalloutLength).Default(11.0f);
  b.Enum("CalloutPosition", &Self::CalloutPosition, &Self::SetCalloutPosition)
      .Default(plCalloutTop);
  b.Float("CalloutOffset", &Self::CalloutOffset, &Self::SetCalloutOffset).Default(0.0f);
}
