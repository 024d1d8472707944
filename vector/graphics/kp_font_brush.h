#pragma once
// TkpFontBrush: the fill of a font's glyphs: a solid colour, a two-colour gradient, a bitmap
// texture or a hatch pattern. It owns one part of each kind; a change inside a part reaches the
// fill's OnChange (and so the font's).

#include "rtl/class_info.h"
#include "rtl/event.h"
#include "rtl/persistent.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <string>

class TkpBitmap;

TAMSEL_ENUM(TkpFontBrushStyle, plFontSolid, plFontGradient, plFontTexture, plFontPattern);

class TkpFontGradient : public TPersistent {
  TAMSEL_CLASS(TkpFontGradient, TPersistent)
public:
  TkpColor StartColor() const { return m_start_color; }
  void SetStartColor(TkpColor value);
  TkpColor StopColor() const { return m_stop_color; }
  void SetStopColor(TkpColor value);
  TkpGradientDirection Direction() const { return m_direction; }
  void SetDirection(TkpGradientDirection value);
  TkpGradientStyle Style() const { return m_style; }
  void SetStyle(TkpGradientStyle value);

  TNotifyEvent OnChange;

private:
  friend class TkpFontBrush; // copies without notifications
  template <typename T> void Store(T &field, T value);

  TkpColor m_start_color = 0xFF000000u;
  TkpColor m_stop_color = 0xFFFFFFFFu;
  TkpGradientDirection m_direction = gdVertical;
  TkpGradientStyle m_style = plLinearGradient;
};

class TkpFontTexture : public TPersistent {
  TAMSEL_CLASS(TkpFontTexture, TPersistent)
public:
  TkpFontTexture();
  ~TkpFontTexture() override;

  // Whether the picture itself is streamed (else only Src, which loads it again).
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { m_bitmap_stored = value; }
  TkpBitmap *Bitmap() const { return m_bitmap; }
  void SetBitmap(const TkpBitmap *value);
  // Held to 0..1 (NaN counts as 0).
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  TkpWrapMode WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpWrapMode value);
  // A picture file, loaded when it is set; when it cannot be loaded the bitmap becomes 1 x 1,
  // unless BitmapStored keeps the picture that came with the texture.
  const std::string &Src() const { return m_src; }
  void SetSrc(const std::string &value);

  TNotifyEvent OnChange;

private:
  friend class TkpFontBrush;

  bool m_bitmap_stored = false;
  TkpBitmap *m_bitmap;
  float m_opacity = 1;
  TkpWrapMode m_wrap_mode = plWrapTile;
  std::string m_src;
};

class TkpFontPattern : public TPersistent {
  TAMSEL_CLASS(TkpFontPattern, TPersistent)
public:
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value);
  TkpHatchStyle Style() const { return m_style; }
  void SetStyle(TkpHatchStyle value);

  TNotifyEvent OnChange;

private:
  friend class TkpFontBrush;

  TkpColor m_color = 0xFF000000u;
  TkpHatchStyle m_style = xhsCross;
};

class TkpFontBrush : public TPersistent {
  TAMSEL_CLASS(TkpFontBrush, TPersistent)
public:
  TkpFontBrush();
  ~TkpFontBrush() override;

  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value);
  TkpFontBrushStyle Style() const { return m_style; }
  void SetStyle(TkpFontBrushStyle value);
  // The owned parts, never replaced.
  TkpFontTexture *Texture() const { return m_texture; }
  TkpFontPattern *Pattern() const { return m_pattern; }
  TkpFontGradient *Gradient() const { return m_gradient; }

  virtual void Changed();
  // From another fill, notified once: colour, style and every setting of the parts (the
  // texture's picture itself is neither copied nor reloaded).
  bool Assign(const TPersistent *source) override;

  TNotifyEvent OnChange;

private:
  void PartChanged(TObject *sender);

  TkpColor m_color = 0xFF000000u;
  TkpFontBrushStyle m_style = plFontSolid;
  TkpFontTexture *m_texture;
  TkpFontPattern *m_pattern;
  TkpFontGradient *m_gradient;
};
