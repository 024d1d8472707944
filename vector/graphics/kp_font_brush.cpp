#include "vector/graphics/kp_font_brush.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"

#include <algorithm>
#include <cmath>

namespace {

template <typename T> bool StoreChanged(T &field, T value) {
  if (field == value)
    return false;
  field = value;
  return true;
}

} // namespace

// --- gradient ------------------------------------------------------------------------------------

template <typename T> void TkpFontGradient::Store(T &field, T value) {
  if (StoreChanged(field, value))
    OnChange(this);
}

void TkpFontGradient::SetStartColor(TkpColor value) { Store(m_start_color, value); }
void TkpFontGradient::SetStopColor(TkpColor value) { Store(m_stop_color, value); }
void TkpFontGradient::SetDirection(TkpGradientDirection value) { Store(m_direction, value); }
void TkpFontGradient::SetStyle(TkpGradientStyle value) { Store(m_style, value); }

TAMSEL_PUBLISH(TkpFontGradient, b) {
  b.Integer("StartColor", &Self::StartColor, &Self::SetStartColor).Default(0xFF000000u);
  b.Integer("StopColor", &Self::StopColor, &Self::SetStopColor).Default(0xFFFFFFFFu);
  b.Enum("Direction", &Self::Direction, &Self::SetDirection).Default(gdVertical);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plLinearGradient);
}

// --- texture -------------------------------------------------------------------------------------

TkpFontTexture::TkpFontTexture() : m_bitmap(new TkpBitmap(1, 1)) {}

TkpFontTexture::~TkpFontTexture() { m_bitmap->Free(); }

void TkpFontTexture::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpFontTexture::SetOpacity(float value) {
  if (value == m_opacity)
    return;
  m_opacity = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f);
  OnChange(this);
}

void TkpFontTexture::SetWrapMode(TkpWrapMode value) {
  if (StoreChanged(m_wrap_mode, value))
    OnChange(this);
}

void TkpFontTexture::SetSrc(const std::string &value) {
  if (value == m_src)
    return;
  m_src = value;
  // A picture streamed with the texture stays when the file is gone.
  if (!m_bitmap->LoadFromFile(Utf8ToWide(m_src)) && !m_bitmap_stored)
    m_bitmap->SetSize(1, 1);
  OnChange(this);
}

TAMSEL_PUBLISH(TkpFontTexture, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plWrapTile);
  b.String("Src", &Self::Src, &Self::SetSrc);
}

// --- pattern -------------------------------------------------------------------------------------

void TkpFontPattern::SetColor(TkpColor value) {
  if (StoreChanged(m_color, value))
    OnChange(this);
}

void TkpFontPattern::SetStyle(TkpHatchStyle value) {
  if (StoreChanged(m_style, value))
    OnChange(this);
}

TAMSEL_PUBLISH(TkpFontPattern, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xhsCross);
}

// --- fill ----------------------------------------------------------------------------------------

TkpFontBrush::TkpFontBrush()
    : m_texture(new TkpFontTexture), m_pattern(new TkpFontPattern),
      m_gradient(new TkpFontGradient) {
  const TNotifyEvent changed = TNotifyEvent::Bind<&TkpFontBrush::PartChanged>(this);
  m_texture->OnChange = changed;
  m_pattern->OnChange = changed;
  m_gradient->OnChange = changed;
}

TkpFontBrush::~TkpFontBrush() {
  m_texture->Free();
  m_pattern->Free();
  m_gradient->Free();
}

void TkpFontBrush::Changed() { OnChange(this); }

void TkpFontBrush::PartChanged(TObject *) { Changed(); }

void TkpFontBrush::SetColor(TkpColor value) {
  if (StoreChanged(m_color, value))
    Changed();
}

void TkpFontBrush::SetStyle(TkpFontBrushStyle value) {
  if (StoreChanged(m_style, value))
    Changed();
}

bool TkpFontBrush::Assign(const TPersistent *source) {
  const auto *fill = dynamic_cast<const TkpFontBrush *>(source);
  if (!fill)
    return TPersistent::Assign(source);
  if (fill != this) {
    m_color = fill->m_color;
    m_style = fill->m_style;
    m_pattern->m_color = fill->m_pattern->m_color;
    m_pattern->m_style = fill->m_pattern->m_style;
    m_gradient->m_start_color = fill->m_gradient->m_start_color;
    m_gradient->m_stop_color = fill->m_gradient->m_stop_color;
    m_gradient->m_direction = fill->m_gradient->m_direction;
    m_gradient->m_style = fill->m_gradient->m_style;
    m_texture->m_opacity = fill->m_texture->m_opacity;
    m_texture->m_wrap_mode = fill->m_texture->m_wrap_mode;
    m_texture->m_src = fill->m_texture->m_src;
    m_texture->m_bitmap_stored = fill->m_texture->m_bitmap_stored;
  }
  Changed();
  return true;
}

// Color is always written; the parts write what differs from their defaults.
TAMSEL_PUBLISH(TkpFontBrush, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor);
  b.Object("Texture", &Self::Texture);
  b.Object("Pattern", &Self::Pattern);
  b.Object("Gradient", &Self::Gradient);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plFontSolid);
}
