/*
 * Keeps the fill of a font's glyphs as a colour, a style and three parts for gradient, texture and
 * pattern. Each part is a value object with its own Assign and publish table, and the fill makes
 * one when its getter is first called. Copying a fill copies the settings of its parts one by one,
 * inside a single notification. The texture also turns a file name into a picture, which makes the
 * order of its properties matter when it is streamed.
 */
#include "vector/graphics/kp_font_brush.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"

#include <algorithm>
#include <cmath>

// --- gradient ------------------------------------------------------------------------------------

bool TkpFontGradient::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpFontGradient *>(source);
  if (!other)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  m_start_color = other->m_start_color;
  m_stop_color = other->m_stop_color;
  m_direction = other->m_direction;
  m_style = other->m_style;
  return true;
}

TAMSEL_PUBLISH(TkpFontGradient, b) {
  // These defaults must equal the initial values of the members: a property left out of the stream
  // keeps what the constructor gave it.
  b.Integer("StartColor", &Self::StartColor, &Self::SetStartColor).Default(0xFF000000u);
  b.Integer("StopColor", &Self::StopColor, &Self::SetStopColor).Default(0xFFFFFFFFu);
  b.Enum("Direction", &Self::Direction, &Self::SetDirection).Default(gdVertical);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plLinearGradient);
}

// --- texture -------------------------------------------------------------------------------------

TkpFontTexture::TkpFontTexture() : m_bitmap(MakeOwned<TkpBitmap>(1, 1)) {}

// Defined here because the header only declares TkpBitmap, while destroying the owned bitmap needs
// the full type.
TkpFontTexture::~TkpFontTexture() = default;

// Null is ignored. The picture goes into the owned bitmap, so a pointer obtained from Bitmap stays
// valid.
void TkpFontTexture::SetBitmap(const TkpBitmap *value) {
  if (value)
    m_bitmap->Assign(value);
}

void TkpFontTexture::SetOpacity(float value) {
  if (value == m_opacity)
    return;
  // NaN is tested first because clamp cannot order it. 2.5 becomes 1 and -0.3 becomes 0.
  m_opacity = std::isnan(value) ? 0 : std::clamp(value, 0.0f, 1.0f);
  Changed();
}

void TkpFontTexture::SetSrc(const std::string &value) {
  // Setting the same name again does not read the file again.
  if (value == m_src)
    return;
  // The name is kept even when loading fails, so it is still there to be streamed.
  m_src = value;
  // A picture streamed with the texture stays when the file is gone.
  if (!m_bitmap->LoadFromFile(Utf8ToWide(m_src)) && !m_bitmap_stored)
    m_bitmap->SetSize(1, 1);
  Changed();
}

bool TkpFontTexture::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpFontTexture *>(source);
  if (!other)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  m_opacity = other->m_opacity;
  m_wrap_mode = other->m_wrap_mode;
  m_src = other->m_src;
  m_bitmap_stored = other->m_bitmap_stored;
  return true;
}

TAMSEL_PUBLISH(TkpFontTexture, b) {
  b.Object("Bitmap", &Self::Bitmap, &Self::SetBitmap).Stored(&Self::BitmapStored);
  b.Bool("BitmapStored", &Self::BitmapStored, &Self::SetBitmapStored).Default(false);
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(1.0f);
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plWrapTile);
  // Published after BitmapStored on purpose: when properties are read back in this order, SetSrc
  // already knows whether to keep the streamed picture if the file cannot be loaded.
  b.String("Src", &Self::Src, &Self::SetSrc);
}

// --- pattern -------------------------------------------------------------------------------------

bool TkpFontPattern::Assign(const TPersistent *source) {
  const auto *other = dynamic_cast<const TkpFontPattern *>(source);
  if (!other)
    return TPersistent::Assign(source);
  TNotifyOnce once(*this);
  m_color = other->m_color;
  m_style = other->m_style;
  return true;
}

TAMSEL_PUBLISH(TkpFontPattern, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor).Default(0xFF000000u);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(xhsCross);
}

// --- fill ----------------------------------------------------------------------------------------

TkpFontBrush::TkpFontBrush() = default;

bool TkpFontBrush::Assign(const TPersistent *source) {
  const auto *fill = dynamic_cast<const TkpFontBrush *>(source);
  if (!fill)
    return TPersistent::Assign(source);
  // The parts report to this fill as they are copied; this holds their notifications together with
  // the fill's own.
  TNotifyOnce once(*this);
  if (fill != this) {
    m_color = fill->m_color;
    m_style = fill->m_style;
    // A part neither fill has made holds the defaults in both.
    if (m_pattern || fill->m_pattern)
      Pattern()->Assign(fill->Pattern());
    // If only one fill has the part, the getter makes it in the other, the source included. A
    // solid source thus resets a gradient set up here earlier to black and white.
    if (m_gradient || fill->m_gradient)
      Gradient()->Assign(fill->Gradient());
    if (m_texture || fill->m_texture)
      Texture()->Assign(fill->Texture());
  }
  return true;
}

// Color is always written; the parts write what differs from their defaults.
TAMSEL_PUBLISH(TkpFontBrush, b) {
  b.Integer("Color", &Self::Color, &Self::SetColor);
  // The parts have no setter: a reader fills in the object that the getter returns.
  b.Object("Texture", &Self::Texture);
  b.Object("Pattern", &Self::Pattern);
  b.Object("Gradient", &Self::Gradient);
  b.Enum("Style", &Self::Style, &Self::SetStyle).Default(plFontSolid);
}
