#pragma once
// The bitmap effects on TkpEffect: drop shadow, blur, outer glow, inner glow, bevel and
// reflection. Each says how much room it needs around its object (GetRect), where in its bitmap
// the object is painted (GetOffset), and turns that painting into the effect (ProcessEffect),
// softening with Blur. Directions are in degrees, 0 pointing right and 90 down.
//
// Streams: several float properties are left out within a small band around their default, as
// the style files expect. Where a property's construction value and the value a stream leaves
// out would differ, the construction value is the stream default, so a fresh effect reads back
// as an identical one.

#include "vector/core/kp_effect.h"

class TkpShadowEffect : public TkpEffect {
  TAMSEL_CLASS(TkpShadowEffect, TkpEffect)
public:
  using TkpEffect::TkpEffect;
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override;
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;

  float Distance() const { return m_distance; }
  void SetDistance(float value) { StoreEffect(m_distance, value); }
  float Direction() const { return m_direction; }
  void SetDirection(float value) { StoreEffect(m_direction, value); }
  // 0 .. 3.
  float Softness() const { return m_softness; }
  void SetSoftness(float value);
  // 0 .. 1.
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { StoreEffect(m_color, value); }
  // Color as "#AARRGGBB"; read through plStrToColor.
  std::string ShadowColor() const;
  void SetShadowColor(const std::string &value);
  bool ExcludeMask() const { return m_exclude_mask; }
  void SetExcludeMask(bool value) { StoreEffect(m_exclude_mask, value); }
  bool HighSpeed() const { return m_high_speed; }
  void SetHighSpeed(bool value) { StoreEffect(m_high_speed, value); }

private:
  void ProcessFast(TkpCanvas *canvas, TkpBitmap &bitmap, float data);
  void ProcessExact(TkpCanvas *canvas, TkpBitmap &bitmap, float data);

  float m_distance = 3;
  float m_softness = 0.3f;
  TkpColor m_color = 0xFF000000u;
  float m_opacity = 0.6f;
  float m_direction = 45;
  bool m_exclude_mask = false;
  bool m_high_speed = false;
};

// Replaces its object by the object blurred.
class TkpBlurEffect : public TkpEffect {
  TAMSEL_CLASS(TkpBlurEffect, TkpEffect)
public:
  explicit TkpBlurEffect(TComponent *owner);
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override;
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;
  // 0 .. 9.
  float Softness() const { return m_softness; }
  void SetSoftness(float value);

private:
  float m_softness = 0.3f;
};

class TkpGlowEffect : public TkpEffect {
  TAMSEL_CLASS(TkpGlowEffect, TkpEffect)
public:
  using TkpEffect::TkpEffect;
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override;
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;

  // 0 .. 9.
  float Softness() const { return m_softness; }
  void SetSoftness(float value);
  // 0 .. 1.
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { StoreEffect(m_color, value); }
  std::string GlowColor() const;
  void SetGlowColor(const std::string &value);
  bool HighSpeed() const { return m_high_speed; }
  void SetHighSpeed(bool value) { StoreEffect(m_high_speed, value); }

protected:
  float m_softness = 0.4f;
  TkpColor m_color = 0xFF3D74B3u;
  float m_opacity = 0.9f;
  bool m_high_speed = false;
};

// The colour that bleeds from outside into the object's area, drawn over the object.
class TkpInnerGlowEffect : public TkpGlowEffect {
  TAMSEL_CLASS(TkpInnerGlowEffect, TkpGlowEffect)
public:
  explicit TkpInnerGlowEffect(TComponent *owner);
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override;
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;
};

// Lights the object from Direction by the slope of its blurred alpha; replaces the object.
class TkpBevelEffect : public TkpEffect {
  TAMSEL_CLASS(TkpBevelEffect, TkpEffect)
public:
  explicit TkpBevelEffect(TComponent *owner);
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override { return {5, 5}; }
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;

  float Direction() const { return m_direction; }
  void SetDirection(float value) { StoreEffect(m_direction, value); }
  // The blur radius and the strength of the lighting; 0 shows the object unchanged.
  int32_t Size() const { return m_size; }
  void SetSize(int32_t value) { StoreEffect(m_size, value); }

private:
  float m_direction = 45;
  int32_t m_size = 10;
};

// The object mirrored below itself, fading out over Length of its height.
class TkpReflectionEffect : public TkpEffect {
  TAMSEL_CLASS(TkpReflectionEffect, TkpEffect)
public:
  using TkpEffect::TkpEffect;
  TkpRect GetRect(const TkpRect &rect) override;
  TkpPoint GetOffset() override { return {2, 2}; }
  void ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) override;

  // Stored as given; the alpha it yields is kept within 0 .. 255.
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { StoreEffect(m_opacity, value); }
  int32_t Offset() const { return m_offset; }
  void SetOffset(int32_t value) { StoreEffect(m_offset, value); }
  // 0.1 .. 1.
  float Length() const { return m_length; }
  void SetLength(float value);
  // 0 .. 9.
  float Softness() const { return m_softness; }
  void SetSoftness(float value);

private:
  int32_t m_offset = 0;
  float m_opacity = 0.5f;
  float m_length = 0.5f;
  float m_softness = 0;
};
