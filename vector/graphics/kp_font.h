#pragma once
// TkpFont: the type face of every text the toolkit draws: family, size in pixels, face style,
// anti-aliasing, an optional private font file, and the fill of the glyphs. Every change inside a
// font reaches its owner through the font's one OnChange.

#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "rtl/variant.h"
#include "rtl/wide_string.h"
#include "util/font_styles.h"
#include "vector/graphics/kp_font_brush.h"

#include <cstdint>
#include <string>

TAMSEL_ENUM(TkpFontStyle, plFontRegular, plFontBold, plFontItalic, plFontBoldItalic,
            plFontUnderline, plFontStrikeout);
// The face-style set (fsBold, fsItalic, fsUnderline, fsStrikeout bits, as util/font_styles.h
// numbers them); streams write it by the element names, e.g. [fsBold].
using TFontStyles = uint32_t;
TAMSEL_SCOPED_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut);

// A font file the canvas loads for this font; its family name is the one inside the file.
class TkpPrivateFont : public TValueObject {
  TAMSEL_CLASS(TkpPrivateFont, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value) { Store(m_src, value); }
  // Stored without notification.
  const std::string &Family() const { return m_family; }
  void SetFamily(const std::string &value) { m_family = value; }
  // From another private font: its file, family and switch, notified once.
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  WideString m_src;
  std::string m_family;
};

constexpr const char *kDefaultFontFamily = "Microsoft YaHei";

class TkpFont : public TValueObject {
  TAMSEL_CLASS(TkpFont, TValueObject)
public:
  TkpFont();

  TkpFontStyle Style() const { return m_style; }
  void SetStyle(TkpFontStyle value) { Store(m_style, value); }
  bool ClearType() const { return m_clear_type; }
  void SetClearType(bool value) { Store(m_clear_type, value); }
  // The opposite of ClearType.
  bool AntiAlias() const { return !m_clear_type; }
  void SetAntiAlias(bool value) { SetClearType(!value); }
  TFontStyles FontStyle() const { return m_font_style; }
  void SetFontStyle(TFontStyles value) { Store(m_font_style, value); }
  // What the canvas draws with: FontStyle together with the face Style names, so a font set up
  // through either (a caption's plFontBold, a 3D font's style) is drawn in its face.
  TFontStyles DrawnStyles() const;
  // In pixels; values that are not finite are ignored.
  float Size() const { return m_size; }
  void SetSize(float value);
  const std::string &Family() const { return m_family; }
  void SetFamily(const std::string &value) { Store(m_family, value); }
  // The fill's colour.
  TkpColor Color() const;
  void SetColor(TkpColor value);

  // Made when first asked for: few fonts name a font file.
  TkpPrivateFont *PrivateFont() const;
  // Whether Enabled is set, without making the private font.
  bool PrivateFontEnabled() const { return m_private_font && m_private_font->Enabled(); }
  TkpFontBrush *Fill() const { return m_fill.get(); }
  // Copies into the own fill.
  void SetFill(const TkpFontBrush *value);

  // The styles a fresh font of its owner has (a bold caption's, say); streams write a style only
  // when it differs from these. Sets the styles too. Assign keeps them.
  void SetDefaultStyles(TkpFontStyle style, TFontStyles font_style);
  // The same for the size: streams write a size only when it differs from this one.
  void SetDefaultSize(float size);

  // From another font, notified once: family, size, style, ClearType, the private font, the
  // fill and the face styles.
  bool Assign(const TPersistent *source) override;

  // The first family name inside a font file; empty when it is no font.
  static std::string GetPrivateFontFamily(WideStringView file_name);

private:
  void PartChanged(TObject *) { Changed(); }

  TkpFontStyle m_style = plFontRegular;
  bool m_clear_type = true;
  mutable TOwned<TkpPrivateFont> m_private_font;
  TFontStyles m_font_style = 0;
  TkpFontStyle m_default_style = plFontRegular;
  TFontStyles m_default_font_style = 0;
  TOwned<TkpFontBrush> m_fill;
  float m_size = 11;
  float m_default_size = 11;
  std::string m_family = kDefaultFontFamily;
};

// A copy of Value in which a Boolean True becomes the Integer 1 (False stays a Boolean).
Variant CorrectBool(const Variant &value);
