#pragma once
// The widgets' appearance settings: the four-layer background, corner, border, highlight and
// grid lines of every widget; effects and hover animations of the advanced widgets; colour
// adjustment and alpha mask of the image widgets; outline, frame and flat shadow of text.
//
// Each is a value object its owner creates and binds through OnChange. Setters store a changed
// value and notify; out-of-range values are clamped, never refused (also when read from a
// stream, which goes through the setters). Floats marked with a window are left out of streams
// while they lie inside it.

#include "rtl/value_object.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_effects.h"
#include "vector/core/kp_shape.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_types.h"

#include <cstdint>
#include <string>

class TkpBitmap;
class TkpBounds;
class TkpObject;

// --- background layers ------------------------------------------------------------------------

class XSolidColor : public TValueObject {
  TAMSEL_CLASS(XSolidColor, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  // The Enabled an owner constructs it with (off unless set): streams write Enabled only when it
  // differs. Not copied by Assign.
  bool DefaultEnabled() const { return m_default_enabled; }
  void SetDefaultEnabled(bool value) { m_default_enabled = value; }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  bool m_default_enabled = false;
  TkpColor m_color = 0xFFFFFFFFu;
};

// A bitmap layer: tiled, stretched or drawn in nine pieces (WrapMode plWrapTileStretch with
// margins).
class XTexture : public TValueObject {
  TAMSEL_CLASS(XTexture, TValueObject)
public:
  XTexture();
  ~XTexture() override;

  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  // Always present (1 x 1 at first); the setter copies into it.
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  // Whether Bitmap's picture is written to streams.
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { Store(m_bitmap_stored, value); }
  // 0 .. 1; anything that is not a number at least 0 becomes 0.
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value);
  TkpWrapMode WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpWrapMode value) { Store(m_wrap_mode, value); }
  // A picture file: trimmed; a new name empties the bitmap to 1 x 1 and loads the file when it
  // exists. A relative name lies in the program's folder.
  const std::string &Src() const { return m_src; }
  void SetSrc(const std::string &value);
  TkpBounds *StretchMargins() const { return m_stretch_margins.get(); }
  void SetStretchMargins(const TkpBounds *value);
  TkpStretchMarginMode StretchMarginMode() const { return m_stretch_margin_mode; }
  void SetStretchMarginMode(TkpStretchMarginMode value) { Store(m_stretch_margin_mode, value); }
  bool Assign(const TPersistent *source) override;

private:
  void PartChanged(TObject *) { Changed(); }

  bool m_enabled = false;
  TOwned<TkpBitmap> m_bitmap;
  bool m_bitmap_stored = false;
  float m_opacity = 1;
  TkpWrapMode m_wrap_mode = plWrapTile;
  std::string m_src;
  TOwned<TkpBounds> m_stretch_margins;
  TkpStretchMarginMode m_stretch_margin_mode = xsmStretch;
};

class XPattern : public TValueObject {
  TAMSEL_CLASS(XPattern, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  TkpHatchStyle Style() const { return m_style; }
  void SetStyle(TkpHatchStyle value) { Store(m_style, value); }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  TkpColor m_color = 0xFF000000u;
  TkpHatchStyle m_style = xhsCross;
};

class XGradient : public TValueObject {
  TAMSEL_CLASS(XGradient, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor StartColor() const { return m_start_color; }
  void SetStartColor(TkpColor value) { Store(m_start_color, value); }
  TkpColor StopColor() const { return m_stop_color; }
  void SetStopColor(TkpColor value) { Store(m_stop_color, value); }
  TkpGradientDirection Direction() const { return m_direction; }
  void SetDirection(TkpGradientDirection value) { Store(m_direction, value); }
  TkpGradientStyle Style() const { return m_style; }
  void SetStyle(TkpGradientStyle value) { Store(m_style, value); }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  TkpColor m_start_color = 0xFF000000u;
  TkpColor m_stop_color = 0xFFFFFFFFu;
  TkpGradientDirection m_direction = gdVertical;
  TkpGradientStyle m_style = plLinearGradient;
};

// Four layers drawn solid, texture, gradient, pattern (FillBackground); each is written to
// streams only while it is enabled.
class XBackGround : public TValueObject {
  TAMSEL_CLASS(XBackGround, TValueObject)
public:
  XBackGround();
  ~XBackGround() override;
  XSolidColor *SolidColor() const { return m_solid_color.get(); }
  void SetSolidColor(const XSolidColor *value) { m_solid_color->Assign(value); }
  XTexture *Texture() const { return m_texture.get(); }
  void SetTexture(const XTexture *value) { m_texture->Assign(value); }
  XPattern *Pattern() const { return m_pattern.get(); }
  void SetPattern(const XPattern *value) { m_pattern->Assign(value); }
  XGradient *Gradient() const { return m_gradient.get(); }
  void SetGradient(const XGradient *value) { m_gradient->Assign(value); }
  bool Assign(const TPersistent *source) override;

private:
  void PartChanged(TObject *) { Changed(); }

  TOwned<XSolidColor> m_solid_color;
  TOwned<XTexture> m_texture;
  TOwned<XPattern> m_pattern;
  TOwned<XGradient> m_gradient;
};

// --- corner, border, highlight, grid ----------------------------------------------------------

class XCorner : public TValueObject {
  TAMSEL_CLASS(XCorner, TValueObject)
public:
  float xRadius() const { return m_x_radius; }
  virtual void SetxRadius(float value) { Store(m_x_radius, value); }
  float yRadius() const { return m_y_radius; }
  virtual void SetyRadius(float value) { Store(m_y_radius, value); }
  TkpCorners Corners() const { return m_corners; }
  virtual void SetCorners(TkpCorners value) { Store(m_corners, value); }
  TkpCornerType CornerType() const { return m_corner_type; }
  virtual void SetCornerType(TkpCornerType value) { Store(m_corner_type, value); }
  bool Assign(const TPersistent *source) override;

private:
  float m_y_radius = 0;
  float m_x_radius = 0;
  TkpCorners m_corners = AllCorners;
  TkpCornerType m_corner_type = plCornerRound;
};

class XBorder : public TValueObject {
  TAMSEL_CLASS(XBorder, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  // At least 1.
  int32_t Size() const { return m_size; }
  void SetSize(int32_t value) { Store(m_size, value <= 0 ? 1 : value); }
  TkpStrokeDash Style() const { return m_style; }
  void SetStyle(TkpStrokeDash value) { Store(m_style, value); }
  TkpStrokeCap Cap() const { return m_cap; }
  void SetCap(TkpStrokeCap value) { Store(m_cap, value); }
  TkpStrokeJoin Join() const { return m_join; }
  void SetJoin(TkpStrokeJoin value) { Store(m_join, value); }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  TkpColor m_color = 0xFF000000u;
  int32_t m_size = 1;
  TkpStrokeDash m_style = plDashSolid;
  TkpStrokeCap m_cap = plCapFlat;
  TkpStrokeJoin m_join = plJoinMiter;
};

class XHighlight : public TValueObject {
  TAMSEL_CLASS(XHighlight, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  // Percentages, 0 .. 90.
  int32_t Shine() const { return m_shine; }
  void SetShine(int32_t value);
  int32_t Tone() const { return m_tone; }
  void SetTone(int32_t value);
  int32_t Horizon() const { return m_horizon; }
  void SetHorizon(int32_t value) { Store(m_horizon, value); }
  int32_t Curvature() const { return m_curvature; }
  void SetCurvature(int32_t value) { Store(m_curvature, value); }
  TkpHighlightStyle Style() const { return m_style; }
  void SetStyle(TkpHighlightStyle value) { Store(m_style, value); }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  int32_t m_shine = 30;
  int32_t m_tone = 20;
  int32_t m_horizon = 20;
  int32_t m_curvature = 20;
  TkpHighlightStyle m_style = xhGradient;
};

class TkpGridSettings : public TValueObject {
  TAMSEL_CLASS(TkpGridSettings, TValueObject)
public:
  TkpGridSettings();
  ~TkpGridSettings() override;
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  float Marks() const { return m_marks; }
  void SetMarks(float value) { Store(m_marks, value); }
  // At least 0.001 (anything that is not a number becomes 0.001).
  float Frequency() const { return m_frequency; }
  void SetFrequency(float value);
  // A solid $FF505050 brush at first; the setter copies.
  TkpBrush *LineFill() const { return m_line_fill.get(); }
  void SetLineFill(const TkpBrush *value) { m_line_fill->Assign(value); }
  bool Assign(const TPersistent *source) override;

private:
  void PartChanged(TObject *) { Changed(); }

  bool m_enabled = false;
  float m_marks = 25;
  float m_frequency = 5;
  TOwned<TkpBrush> m_line_fill;
};

// --- effects and hover animations -------------------------------------------------------------

// The six effects of a widget, children of the widget (so they take part in its effect drawing)
// and written as its nested settings while enabled. They start switched off. The widget owns
// them as components; this object frees those still alive.
class TkpControlEffect : public TValueObject {
  TAMSEL_CLASS(TkpControlEffect, TValueObject)
public:
  explicit TkpControlEffect(TkpObject *control);
  ~TkpControlEffect() override;
  TkpShadowEffect *Shadow() const { return m_shadow.Get(); }
  TkpReflectionEffect *Reflection() const { return m_reflection.Get(); }
  TkpGlowEffect *Glow() const { return m_glow.Get(); }
  TkpBlurEffect *Blur() const { return m_blur.Get(); }
  TkpBevelEffect *Bevel() const { return m_bevel.Get(); }
  TkpInnerGlowEffect *InnerShadow() const { return m_inner_shadow.Get(); }

private:
  TWeakRef<TkpShadowEffect> m_shadow;
  TWeakRef<TkpReflectionEffect> m_reflection;
  TWeakRef<TkpGlowEffect> m_glow;
  TWeakRef<TkpBlurEffect> m_blur;
  TWeakRef<TkpBevelEffect> m_bevel;
  TWeakRef<TkpInnerGlowEffect> m_inner_shadow;
};

// Opacity on mouse enter. Only Enabled notifies.
class TkpFadeIn : public TValueObject {
  TAMSEL_CLASS(TkpFadeIn, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  // Left out of streams from 0.8 to 0.81.
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  // Seconds; left out of streams from 0.2 to 0.21.
  float Duration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value; }
  // The widget's opacity before the fade (not streamed).
  float SavedOpacity() const { return m_saved_opacity; }
  void SetSavedOpacity(float value) { m_saved_opacity = value; }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  float m_opacity = 0.8f;
  float m_duration = 0.2f;
  float m_saved_opacity = 1;
};

// A glow on mouse enter. Only Enabled and Color notify.
class TkpGlowIn : public TValueObject {
  TAMSEL_CLASS(TkpGlowIn, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  // Seconds; left out of streams from 0.2 to 0.21.
  float Duration() const { return m_duration; }
  void SetDuration(float value) { m_duration = value; }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  float Opacity() const { return m_opacity; }
  void SetOpacity(float value) { m_opacity = value; }
  // Left out of streams from 0.4 to 0.41.
  float Softness() const { return m_softness; }
  void SetSoftness(float value) { m_softness = value; }
  float SavedOpacity() const { return m_saved_opacity; }
  void SetSavedOpacity(float value) { m_saved_opacity = value; }
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  float m_duration = 0.2f;
  TkpColor m_color = 0x00C57210u;
  float m_opacity = 1;
  float m_softness = 0.4f;
  float m_saved_opacity = 1;
};

class TkpControlAnimation : public TValueObject {
  TAMSEL_CLASS(TkpControlAnimation, TValueObject)
public:
  TkpControlAnimation();
  ~TkpControlAnimation() override;
  TkpFadeIn *FadeIn() const { return m_fade_in.get(); }
  void SetFadeIn(const TkpFadeIn *value) { m_fade_in->Assign(value); }
  TkpGlowIn *GlowIn() const { return m_glow_in.get(); }
  void SetGlowIn(const TkpGlowIn *value) { m_glow_in->Assign(value); }
  bool Assign(const TPersistent *source) override;

private:
  void PartChanged(TObject *) { Changed(); }

  TOwned<TkpFadeIn> m_fade_in;
  TOwned<TkpGlowIn> m_glow_in;
};

// --- colour adjustment and mask ---------------------------------------------------------------

// The colour adjustment as the widgets hand it to the canvas: Enabled directly followed by the
// five 32-bit values, 21 bytes without filler.
#pragma pack(push, 1)
struct TkpColorizeParams {
  bool Enabled = false;
  int32_t Hue = 0;
  int32_t Saturation = 100;
  int32_t Brightness = 0;
  int32_t Contrast = 100;
  int32_t Gamma = 100;
};
#pragma pack(pop)
static_assert(sizeof(TkpColorizeParams) == 21);

// The canvas's record of the same six values, in the same order.
TkpColorAdjust ToColorAdjust(const TkpColorizeParams &params);

class TkpColorize : public TValueObject {
  TAMSEL_CLASS(TkpColorize, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  // Each setter compares before it clamps: a value out of range notifies even when it clamps
  // to the value held.
  int32_t Hue() const { return m_hue; } // 0 .. 360
  void SetHue(int32_t value) { StoreClamped(m_hue, value, 0, 360); }
  int32_t Saturation() const { return m_saturation; } // 0 .. 300
  void SetSaturation(int32_t value) { StoreClamped(m_saturation, value, 0, 300); }
  int32_t Brightness() const { return m_brightness; } // -100 .. 100
  void SetBrightness(int32_t value) { StoreClamped(m_brightness, value, -100, 100); }
  int32_t Contrast() const { return m_contrast; } // 20 .. 400
  void SetContrast(int32_t value) { StoreClamped(m_contrast, value, 20, 400); }
  int32_t Gamma() const { return m_gamma; } // 20 .. 400
  void SetGamma(int32_t value) { StoreClamped(m_gamma, value, 20, 400); }
  TkpColorizeParams Params() const {
    return {m_enabled, m_hue, m_saturation, m_brightness, m_contrast, m_gamma};
  }
  TkpColorAdjust Adjust() const { return ToColorAdjust(Params()); }
  bool Assign(const TPersistent *source) override;

private:
  void StoreClamped(int32_t &field, int32_t value, int32_t low, int32_t high);

  bool m_enabled = false;
  int32_t m_hue = 0;
  int32_t m_saturation = 100;
  int32_t m_brightness = 0;
  int32_t m_contrast = 100;
  int32_t m_gamma = 100;
};

// An alpha mask picture for the image widgets. The bitmap is absent after a Src that names no
// readable picture; setting Bitmap then changes nothing.
class TkpMask : public TValueObject {
  TAMSEL_CLASS(TkpMask, TValueObject)
public:
  TkpMask();
  ~TkpMask() override;
  bool BitmapStored() const { return m_bitmap_stored; }
  void SetBitmapStored(bool value) { Store(m_bitmap_stored, value); }
  // Trimmed; a new name drops the bitmap and loads the file when it holds a picture. A relative
  // name lies in the program's folder.
  const WideString &Src() const { return m_src; }
  void SetSrc(const WideString &value);
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TkpBitmap *value);
  bool Stretch() const { return m_stretch; }
  void SetStretch(bool value) { Store(m_stretch, value); }
  int32_t OffectX() const { return m_offect_x; }
  void SetOffectX(int32_t value) { Store(m_offect_x, value); }
  int32_t OffectY() const { return m_offect_y; }
  void SetOffectY(int32_t value) { Store(m_offect_y, value); }
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  bool InverseColor() const { return m_inverse_color; }
  void SetInverseColor(bool value) { Store(m_inverse_color, value); }

private:
  bool m_bitmap_stored = false;
  WideString m_src;
  TOwned<TkpBitmap> m_bitmap;
  bool m_stretch = true;
  int32_t m_offect_x = 0;
  int32_t m_offect_y = 0;
  bool m_enabled = false;
  bool m_inverse_color = false;
};

// --- text decorations -------------------------------------------------------------------------

class XOutline : public TValueObject {
  TAMSEL_CLASS(XOutline, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  bool ShowAtBack() const { return m_show_at_back; }
  void SetShowAtBack(bool value) { Store(m_show_at_back, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  int32_t Size() const { return m_size; } // at least 1
  void SetSize(int32_t value) { Store(m_size, value <= 0 ? 1 : value); }

private:
  bool m_enabled = false;
  bool m_show_at_back = false;
  TkpColor m_color = 0xFF000000u;
  int32_t m_size = 1;
};

class XTextFrame : public TValueObject {
  TAMSEL_CLASS(XTextFrame, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  int32_t Size() const { return m_size; } // at least 1
  void SetSize(int32_t value) { Store(m_size, value <= 0 ? 1 : value); }
  // From another frame: every value, then one notification; from anything else nothing.
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  TkpColor m_color = 0x3A000000u;
  int32_t m_size = 1;
};

class TkpTextFlatStyle : public TValueObject {
  TAMSEL_CLASS(TkpTextFlatStyle, TValueObject)
public:
  bool Enabled() const { return m_enabled; }
  void SetEnabled(bool value) { Store(m_enabled, value); }
  TkpColor Color() const { return m_color; }
  void SetColor(TkpColor value) { Store(m_color, value); }
  int32_t OffsetX() const { return m_offset_x; }
  void SetOffsetX(int32_t value) { Store(m_offset_x, value); }
  int32_t OffsetY() const { return m_offset_y; }
  void SetOffsetY(int32_t value) { Store(m_offset_y, value); }
  // From another flat style: every value, then one notification; from anything else nothing.
  bool Assign(const TPersistent *source) override;

private:
  bool m_enabled = false;
  TkpColor m_color = 0x80FFFFFFu;
  int32_t m_offset_x = 0;
  int32_t m_offset_y = 1;
};
