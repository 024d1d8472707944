#pragma once
// TkpFontBrush: the fill of a font's glyphs: a solid colour, a two-colour gradient, a bitmap
// texture or a hatch pattern. It owns one part of each kind, made on first use; a change inside a
// part reaches the fill's OnChange (and so the font's).

#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <string>

class TkpBitmap;

TAMSEL_ENUM(TkpFontBrushStyle, plFontSolid, plFontGradient, plFontTexture, plFontPattern);

class TkpFontGradient : public TValueObject {
  TAMSEL_CLASS(TkpFontGradient, TValueObject)
public:
  TkpColor StartColor() const { return m_start_color; }
  void SetStartColor(TkpColor value) { Store(m_start_color, value); }
  TkpColor StopColor() const { return m_stop_color; }
  void SetStopColor(TkpColor value) { Store(m_stop_color, value); }
  TkpGradientDirection Direction() const { return m_direction; }
  void SetDirection(TkpGradientDirection value) { Store(m_direction, value); }
  TkpGradientStyle Style() const { return m_style; }
  void SetStyle(TkpGradientStyle value) { Store(m_style, value); }
  // From another font gradient: its four values, notified once.
  bool Assign(const TPersistent *source) override;

private:
  TkpColor m_start_color = 0xFF000000u;
  TkpColor m_stop_color = 0xFFFFFFFFu;
  TkpGradientDirection m_direction = gdVertical;
  TkpGradientStyle m_style = plLinearGradient;
};

class TkpFontTexture : public TValueObject {
  TAMSEL_CLASS(TkpFontTexture, TValueObject)
public:
  TkpFontTexture();
  ~TkpFontTexture() override;

  // Whether the picture itself is streamed (else only Src, which loads it again).
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  // Held to 0..1 (NaN counts as 0).
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  TkpWrapMode WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpWrapMode value) { Store(m_wrap_mode, value); }
  // A picture file, loaded when it is set; when it cannot be loaded the bitmap becomes 1 x 1,
  // unless BitmapStored keeps the picture that came with the texture.
  const std::string &Src() const { return m_src; }
  void SetSrc(const std::string &value);
  // From another texture: opacity, wrap mode, Src and BitmapStored, notified once; the picture
  // itself is neither copied nor loaded again.
  bool Assign(const TPersistent *source) override;

private:
  bool m_bitmap_stored = false;
  TOwned<TkpBitmap> m_bitmap;
  float m_opacity = 1;
  TkpWrapMode m_wrap_mode = plWrapTile;
  std::string m_src;
};

class TkpFontPattern : public TValueObject {
  TAMSEL_CLASS(TkpFontPattern, TValueObject)
public:
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  TkpHatchStyle Style() const { return m_style; }
  void SetStyle(TkpHatchStyle value) { Store(m_style, value); }
  // From another pattern: colour and style, notified once.
  bool Assign(const TPersistent *source) override;

private:
  TkpColor m_color = 0xFF000000u;
  TkpHatchStyle m_style = xhsCross;
};

class TkpFontBrush : public TValueObject {
  TAMSEL_CLASS(TkpFontBrush, TValueObject)
public:
  TkpFontBrush();

  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  TkpFontBrushStyle Style() const { return m_style; }
  void SetStyle(TkpFontBrushStyle value) { Store(m_style, value); }
  // The owned parts, made when first asked for (most fills are solid), never replaced.
  TkpFontTexture *Texture() const { return Part(m_texture); }
  TkpFontPattern *Pattern() const { return Part(m_pattern); }
  TkpFontGradient *Gradient() const { return Part(m_gradient); }

  // From another fill, notified once: colour, style and every setting of the parts (the
  // texture's picture itself is neither copied nor reloaded).
  bool Assign(const TPersistent *source) override;

private:
  void PartChanged(TObject *) { Changed(); }
  template <class T> T *Part(TOwned<T> &part) const {
    if (!part) {
      part = MakeOwned<T>();
      part->OnChange =
          TNotifyEvent::Bind<&TkpFontBrush::PartChanged>(const_cast<TkpFontBrush *>(this));
    }
    return part.get();
  }

  TkpColor m_color = 0xFF000000u;
  TkpFontBrushStyle m_style = plFontSolid;
  mutable TOwned<TkpFontTexture> m_texture;
  mutable TOwned<TkpFontPattern> m_pattern;
  mutable TOwned<TkpFontGradient> m_gradient;
};
