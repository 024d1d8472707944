/*
 * Measures and draws the text with the canvas's font, which is shared, so both AdjustSize and
 * Paint load the own font first. A changed text or font marks the effects, resizes the object
 * under AutoSize and repaints. Resizing ends by asking the parent to lay out its children, which
 * can lead back here through Realign; the m_adjusting flag and the parent's own busy flag keep
 * that from running on.
 */
#include "vector/core/kp_text.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_geometry.h"

TkpText::TkpText(TComponent *owner) : TkpShape(owner), m_font(MakeOwned<TkpFont>()) {
  m_font->OnChange = TNotifyEvent::Bind<&TkpText::FontNotify>(this);
  Fill()->SetSolidColor(0xFF000000u);
  Fill()->SetDefaultColor(0xFF000000u);
  Stroke()->SetStyle(plBrushNone);
  Stroke()->SetDefaultStyle(plBrushNone);
}

TkpText::~TkpText() = default;

void TkpText::SetText(const WideString &value) {
  if (!StoreChanged(m_text, value))
    return;
  UpdateEffects();
  if (m_auto_size)
    AdjustSize();
  Repaint();
}

void TkpText::SetFont(const TkpFont *value) {
  if (!value)
    return;
  m_font->Assign(value); // its notification does the rest
  if (m_auto_size)
    AdjustSize();
}

void TkpText::FontChanged() {
  UpdateEffects();
  if (m_auto_size)
    AdjustSize();
  Repaint();
}

void TkpText::Realign() {
  TkpShape::Realign();
  // A layout that changed the width may need a new height for wrapped text. The parent's
  // PlaceChild reads the size after this call, so it sees the adjusted one.
  if (m_auto_size)
    AdjustSize();
}

Variant TkpText::GetData() const { return Variant(m_text); }

void TkpText::SetData(const Variant &value) { SetText(value.ToWideString()); }

void TkpText::AdjustSize() {
  // A call arriving while the flag is set skips the measuring but still reaches the parent's
  // Realign below, which returns at once if its layout is running.
  if (!m_adjusting) {
    m_adjusting = true;
    TkpCanvas *canvas = Canvas();
    if (m_auto_size && canvas && !m_text.empty()) {
      canvas->Font()->Assign(m_font.get());
      // Near alignment on both axes measures from the origin, so r.Right and r.Bottom serve as the
      // text's width and height.
      TkpRect r = m_word_wrap ? TkpRect{0, 0, Width(), 1000} : TkpRect{0, 0, 1000, 1000};
      const TkpRect box = r;
      canvas->CalcTextRect(r, box, m_text, m_word_wrap, plTextAlignNear, plTextAlignNear);
      // Half the font size is added as slack: size 16 makes the object 8 wider than the text.
      if (!m_word_wrap)
        SetWidth(r.Right + m_font->Size() / 2);
      if (m_vert_text_align != plTextAlignCenter)
        SetHeight(r.Bottom);
    }
  }
  m_adjusting = false;
  if (m_auto_size && Canvas() && !m_text.empty())
    if (TkpVisualObject *parent = VisualParent())
      parent->Realign();
}

void TkpText::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  canvas->Font()->Assign(m_font.get());
  const float opacity = GetAbsoluteOpacity();
  const TkpRect local = GetLocalRect();
  if (!m_stretch) {
    canvas->FillText(local, local, m_text, m_word_wrap, opacity, m_horz_text_align,
                     m_vert_text_align);
    return;
  }
  TkpRect r{0, 0, 1000, 1000};
  const TkpRect box = r;
  canvas->CalcTextRect(r, box, m_text, false, m_horz_text_align, m_vert_text_align);
  // Moved to the origin, so that the scale below works from the object's corner. A text of 50 x 20
  // in a 100 x 60 object gets the factors 2 and 3; an empty one skips the division.
  r = {0, 0, r.Right - r.Left, r.Bottom - r.Top};
  TkpMatrix m;
  if (!plIsRectEmpty(r)) {
    m.m11 = (local.Right - local.Left) / (r.Right - r.Left);
    m.m22 = (local.Bottom - local.Top) / (r.Bottom - r.Top);
  }
  canvas->MultyMatrix(m);
  // Widened only after the factors are fixed, so the extra room doesn't change the scale. Size 12
  // adds 4 on each side, in unscaled units.
  plInflateRect(r, m_font->Size() / 3, m_font->Size() / 3);
  canvas->FillText(r, r, m_text, false, opacity, m_horz_text_align, m_vert_text_align);
}

TAMSEL_PUBLISH(TkpText, b) {
  // The defaults in this list match the members' initial values in the header and must change with
  // them.
  b.Bool("AutoSize", &Self::AutoSize, &Self::SetAutoSize).Default(false);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Object("Font", &Self::Font, &Self::SetFont);
  b.Enum("HorzTextAlign", &Self::HorzTextAlign, &Self::SetHorzTextAlign).Default(plTextAlignCenter);
  b.Enum("VertTextAlign", &Self::VertTextAlign, &Self::SetVertTextAlign).Default(plTextAlignCenter);
  b.WideText("Text", &Self::Text, &Self::SetText);
  b.Bool("Stretch", &Self::Stretch, &Self::SetStretch).Default(false);
  b.Bool("WordWrap", &Self::WordWrap, &Self::SetWordWrap).Default(true);
}
