#include "vector/graphics/kp_font.h"

#include "rtl/class_builder.h"

#include "platform/gfx/font.h"

#include <cmath>

// --- private font
// ----------------------------------------------------------------------------------

void TkpPrivateFont::SetEnabled(bool value) {
  if (value == m_enabled)
    return;
  m_enabled = value;
  OnChange(this);
}

void TkpPrivateFont::SetSrc(const WideString &value) {
  if (value == m_src)
    return;
  m_src = value;
  OnChange(this);
}

TAMSEL_PUBLISH(TkpPrivateFont, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.String("Family", &Self::Family, &Self::SetFamily);
}

// --- font ----------------------------------------------------------------------------------------

TkpFont::TkpFont() : m_private_font(new TkpPrivateFont), m_fill(new TkpFontBrush) {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TkpFont::PartChanged>(this);
  m_private_font->OnChange = changed;
  m_fill->OnChange = changed;
}

TkpFont::~TkpFont() {
  m_private_font->Free();
  m_fill->Free();
}

void TkpFont::Changed() { OnChange(this); }

void TkpFont::PartChanged(TObject *) { Changed(); }

void TkpFont::SetStyle(TkpFontStyle value) {
  if (value == m_style)
    return;
  m_style = value;
  Changed();
}

void TkpFont::SetClearType(bool value) {
  if (value == m_clear_type)
    return;
  m_clear_type = value;
  Changed();
}

void TkpFont::SetFontStyle(TFontStyles value) {
  if (value == m_font_style)
    return;
  m_font_style = value;
  Changed();
}

void TkpFont::SetSize(float value) {
  if (value == m_size || !std::isfinite(value))
    return;
  m_size = value;
  Changed();
}

void TkpFont::SetFamily(const std::string &value) {
  if (value == m_family)
    return;
  m_family = value;
  Changed();
}

TkpColor TkpFont::Color() const { return m_fill->Color(); }

void TkpFont::SetColor(TkpColor value) { m_fill->SetColor(value); }

void TkpFont::SetFill(const TkpFontBrush *value) {
  if (value)
    m_fill->Assign(value);
}

bool TkpFont::Assign(const TPersistent *source) {
  const auto *font = dynamic_cast<const TkpFont *>(source);
  if (!font)
    return TPersistent::Assign(source);
  if (font != this) {
    const TNotifyEvent saved = OnChange;
    OnChange = nullptr;
    m_family = font->m_family;
    m_size = font->m_size;
    m_style = font->m_style;
    m_clear_type = font->m_clear_type;
    m_private_font->m_src = font->m_private_font->m_src;
    m_private_font->m_family = font->m_private_font->m_family;
    m_private_font->m_enabled = font->m_private_font->m_enabled;
    m_fill->Assign(font->m_fill);
    m_font_style = font->m_font_style;
    OnChange = saved;
  }
  Changed();
  return true;
}

std::string TkpFont::GetPrivateFontFamily(WideStringView file_name) {
  if (file_name.empty())
    return {};
  const std::vector<std::string> families = plat::gfx::font_file_families(WideToUtf8(file_name));
  return families.empty() ? std::string() : families.front();
}

// AntiAlias and Color are for scripts and property paths only; the fill carries the colour.
TAMSEL_PUBLISH(TkpFont, b) {
  b.Bool("ClearType", &Self::ClearType, &Self::SetClearType).Default(true);
  b.String("Family", &Self::Family, &Self::SetFamily).Default(kDefaultFontFamily);
  b.Float("Size", &Self::Size, &Self::SetSize).Default(11.0f);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plFontRegular);
  b.Set<TFontStyle>("FontStyle", &Self::FontStyle, &Self::SetFontStyle).Default(0);
  b.Object("PrivateFont", &Self::PrivateFont);
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  b.Bool("AntiAlias", &Self::AntiAlias, &Self::SetAntiAlias).Stored(false);
  b.Integer("Color", &Self::Color, &Self::SetColor).Stored(false);
}

Variant CorrectBool(const Variant &value) {
  if (value.Kind() == TVarKind::Boolean && value.ToBool())
    return Variant(int32_t{1});
  return value;
}
