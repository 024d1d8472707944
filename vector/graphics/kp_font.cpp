/*
 * Holds the settings a text is drawn with and copies, streams and combines them. A font owns a
 * fill and, once asked for, a private font; both report changes to PartChanged, which passes them
 * on through the font's own OnChange. Setters and Assign write into these parts and do not replace
 * them, so the bindings last as long as the font. The publish tables decide what a stream carries,
 * measuring size and styles against defaults kept in each font.
 */
#include "vector/graphics/kp_font.h"

#include "rtl/class_builder.h"

#include "platform/gfx/font.h"

#include <cmath>
#include <iterator>

// --- private font -------------------------------------------------------------------------------

bool TkpPrivateFont::Assign(const TPersistent *source) {
  // Gives null for a null source as well as for another type, so both cases go to the inherited
  // Assign.
  const auto *other = dynamic_cast<const TkpPrivateFont *>(source);
  if (!other)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  m_src = other->m_src;
  m_family = other->m_family;
  m_enabled = other->m_enabled;
  return true;
}

TAMSEL_PUBLISH(TkpPrivateFont, b) {
  b.Bool("Enabled", &Self::Enabled, &Self::SetEnabled).Default(false);
  b.WideText("Src", &Self::Src, &Self::SetSrc);
  b.String("Family", &Self::Family, &Self::SetFamily);
}

// --- font ----------------------------------------------------------------------------------------

TkpFont::TkpFont() : m_fill(MakeOwned<TkpFontBrush>()) {
  m_fill->OnChange = TNotifyEvent::Bind<&TkpFont::PartChanged>(this);
}

// The font keeps ownership of what it returns, and later calls give the same object. The cast is
// needed because a const getter binds a handler that changes the font.
TkpPrivateFont *TkpFont::PrivateFont() const {
  if (!m_private_font) {
    m_private_font = MakeOwned<TkpPrivateFont>();
    m_private_font->OnChange =
        TNotifyEvent::Bind<&TkpFont::PartChanged>(const_cast<TkpFont *>(this));
  }
  return m_private_font.get();
}

void TkpFont::SetSize(float value) {
  // A NaN differs from every number, itself included, so once stored it would never match the
  // default size in the publish table.
  if (std::isfinite(value))
    Store(m_size, value);
}

TkpColor TkpFont::Color() const { return m_fill->Color(); }

void TkpFont::SetColor(TkpColor value) { m_fill->SetColor(value); }

void TkpFont::SetFill(const TkpFontBrush *value) {
  if (value)
    m_fill->Assign(value);
}

TFontStyles TkpFont::DrawnStyles() const {
  // Indexed by TkpFontStyle, so the entries must follow the order of that enum. plFontBoldItalic
  // is 3 and picks fsBold | fsItalic; with fsUnderline in FontStyle, all three bits are drawn. A
  // value past the end adds nothing.
  static constexpr TFontStyles kOfStyle[] = {0,           fsBold,     fsItalic, fsBold | fsItalic,
                                             fsUnderline, fsStrikeout};
  const auto style = static_cast<size_t>(m_style);
  return m_font_style | (style < std::size(kOfStyle) ? kOfStyle[style] : 0);
}

void TkpFont::SetDefaultStyles(TkpFontStyle style, TFontStyles font_style) {
  m_default_style = style;
  m_default_font_style = font_style;
  // Joins the notifications of the two setters below into one.
  TNotifyOnce once(*this);
  SetStyle(style);
  SetFontStyle(font_style);
}

void TkpFont::SetDefaultSize(float size) {
  m_default_size = size;
  SetSize(size);
}

bool TkpFont::Assign(const TPersistent *source) {
  const auto *font = dynamic_cast<const TkpFont *>(source);
  if (!font)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  if (font != this) {
    m_family = font->m_family;
    m_size = font->m_size;
    m_style = font->m_style;
    m_clear_type = font->m_clear_type;
    // The getter makes the part on whichever side lacks it, the source included. Assigning a fresh
    // one resets a private font that only this font had.
    if (m_private_font || font->m_private_font) // else both hold the defaults
      PrivateFont()->Assign(font->PrivateFont());
    m_fill->Assign(font->Fill());
    m_font_style = font->m_font_style;
  }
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
  // The comparison is with this font's own default: after SetDefaultSize(24), a size of 24 is left
  // out and 11 is written. A reader must therefore set the same default before loading.
  b.Float("Size", &Self::Size, &Self::SetSize).Stored([](const Self &o) {
    return o.m_size != o.m_default_size;
  });
  b.Enum("Style", &Self::Style, &Self::SetStyle).Stored([](const Self &o) {
    return o.m_style != o.m_default_style;
  });
  b.Set<TFontStyle>("FontStyle", &Self::FontStyle, &Self::SetFontStyle).Stored([](const Self &o) {
    return o.m_font_style != o.m_default_font_style;
  });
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
