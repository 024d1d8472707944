/*
 * Keeps the 3D font's values valid and converts them to and from the 2D toolkit's font. The
 * setters ignore a bad value and leave the old one in place.
 */
#include "scene3d/dv_font.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_font.h"

#include <cmath>

void TdvFont::SetSize(float value) {
  // Rejects NaN and infinities; zero and negative sizes pass.
  if (std::isfinite(value))
    Store(m_size, value);
}

void TdvFont::SetStyle(TdvFontStyle value) {
  // Keeps m_style within 0 to 3, which AssignTo relies on when it indexes its table.
  if (value <= dvFontBoldItalic)
    Store(m_style, value);
}

bool TdvFont::Assign(const TPersistent *source) {
  if (const auto *font = dynamic_cast<const TdvFont *>(source)) {
    // The fields are written directly, not through the setters, so the three changes are reported
    // as one.
    TNotifyOnce once(*this);
    m_family = font->m_family;
    m_size = font->m_size;
    m_style = font->m_style;
    return true;
  }
  if (const auto *font = dynamic_cast<const TkpFont *>(source)) {
    TNotifyOnce once(*this);
    m_family = font->Family();
    m_size = font->Size();
    switch (font->Style()) {
    case plFontRegular:
      m_style = dvFontRegular;
      break;
    case plFontBold:
      m_style = dvFontBold;
      break;
    case plFontItalic:
      m_style = dvFontItalic;
      break;
    case plFontBoldItalic:
      m_style = dvFontBoldItalic;
      break;
    default:
      break; // underline and strikeout have no 3D style
    }
    return true;
  }
  return Super::Assign(source);
}

bool TdvFont::AssignTo(TPersistent *dest) const {
  auto *font = dynamic_cast<TkpFont *>(dest);
  if (!font)
    return Super::AssignTo(dest);
  font->SetFamily(m_family);
  font->SetSize(m_size);
  // Indexed by TdvFontStyle, so the entries must follow that enum's order: dvFontItalic is 2 and
  // picks plFontItalic.
  static constexpr TkpFontStyle kStyles[] = {plFontRegular, plFontBold, plFontItalic,
                                             plFontBoldItalic};
  font->SetStyle(kStyles[m_style]);
  return true;
}

TAMSEL_PUBLISH(TdvFont, b) {
  b.String("Family", &Self::Family, &Self::SetFamily).Default("Tahoma");
  b.Float("Size", &Self::Size, &Self::SetSize).Default(12.0f);
  b.Enum("Style", &Self::Style, &Self::SetStyle);
}
