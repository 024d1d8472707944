/*
 * Turns the picture of a painted object, in place, into its shadow, blur, glow, inner glow, bevel
 * or reflection. GetRect gives the area the result needs around the object and GetOffset the
 * object's place in it, so a margin changed in one must change in the other. ProcessEffect then
 * works on premultiplied pixels and leaves a missing or empty bitmap alone. Code that writes the
 * pixels directly reports it with SetNeedUpdate and BitmapChanged. The published lists name the
 * streamed properties and leave out values close to their defaults.
 */
#include "vector/core/kp_effects.h"

#include "rtl/class_builder.h"

#include "platform/gfx/blur.h"
#include "platform/gfx/color.h"
#include "rtl/failure.h"
#include "rtl/numbers.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr double kDegree = 0.017453292519943295;

// Below Low (NaN included) gives Low, above High gives High.
float Clamped(float value, float low, float high) {
  // Written as a negated test because NaN fails every comparison: value < low would let it
  // through.
  if (!(value >= low))
    return low;
  return std::min(value, high);
}

// Whether a streamed float lies in the band a stream leaves out.
bool InBand(float value, float low, float high) { return value >= low && value <= high; }

TkpRect Grown(const TkpRect &r, float by) {
  return {r.Left - by, r.Top - by, r.Right + by, r.Bottom + by};
}

// The fraction is dropped, so 0.33 with factor 20 gives 6. Margins built from it are whole
// numbers, which keeps the object on whole pixels inside its effect bitmap.
int SoftRadius(float softness, float factor) { return static_cast<int>(Trunc(softness * factor)); }

// The premultiplied word of Color with its alpha scaled by a / 255, for every alpha a.
std::array<uint32_t, 256> TintTable(TkpColor color) {
  // Worked out once per call instead of once per pixel. Entry 0 stays 0, fully transparent.
  std::array<uint32_t, 256> table{};
  for (int a = 1; a < 256; ++a)
    table[a] = plPremultyAlpha(plOpacity(color, static_cast<float>(a) / 255));
  return table;
}

// Every pixel with coverage a becomes Tint[a].
void Tint(TkpBitmap &bitmap, const std::array<uint32_t, 256> &tint) {
  // The pixel's own colour is lost and only its alpha picks the new word. Pixels with alpha 0 are
  // not touched.
  uint32_t *bits = bitmap.Bits();
  const size_t count = static_cast<size_t>(bitmap.Width()) * bitmap.Height();
  for (size_t i = 0; i < count; ++i)
    if (const uint32_t a = bits[i] >> 24)
      bits[i] = tint[a];
  bitmap.SetNeedUpdate(true);
  bitmap.BitmapChanged();
}

// Color with its alpha replaced by Trunc(alpha x Opacity).
TkpColor ScaledAlpha(TkpColor color, float opacity) {
  // The clamp comes before the shift, so that alpha cannot spill out of its byte. Alpha 200 with
  // opacity 0.6 gives 120.
  const int64_t alpha =
      std::clamp<int64_t>(Trunc((color >> 24) * static_cast<double>(opacity)), 0, 255);
  return (color & 0x00FFFFFFu) | static_cast<uint32_t>(alpha) << 24;
}

bool Usable(const TkpBitmap *bitmap) { return bitmap && !bitmap->IsEmpty(); }

} // namespace

// --- shadow ------------------------------------------------------------------------------------

TkpRect TkpShadowEffect::GetRect(const TkpRect &rect) {
  // The area is grown for softness and then moved as a whole. With softness 0.3, distance 3 and
  // direction 45, an object from 0 to 100 gets an area from about -3.88 to 108.12: 6 on each side,
  // shifted by 2.12.
  TkpRect r = Grown(rect, static_cast<float>(SoftRadius(m_softness, 20)));
  const double angle = m_direction * kDegree;
  const float dx = static_cast<float>(m_distance * std::cos(angle));
  const float dy = static_cast<float>(m_distance * std::sin(angle));
  return {r.Left + dx, r.Top + dy, r.Right + dx, r.Bottom + dy};
}

TkpPoint TkpShadowEffect::GetOffset() {
  // Only the margin is given here, because the shift is already part of the rectangle from
  // GetRect.
  const float s = static_cast<float>(SoftRadius(m_softness, 20));
  return {s, s};
}

// The upper limit of 3 bounds the margin at 60 and the exact blur at radius 45.
void TkpShadowEffect::SetSoftness(float value) { StoreEffect(m_softness, Clamped(value, 0, 3)); }
void TkpShadowEffect::SetOpacity(float value) { StoreEffect(m_opacity, Clamped(value, 0, 1)); }

std::string TkpShadowEffect::ShadowColor() const { return plColorToStr(m_color); }
void TkpShadowEffect::SetShadowColor(const std::string &value) { SetColor(plStrToColor(value)); }

void TkpShadowEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float data) {
  if (!Usable(bitmap))
    return;
  Guarded([&] {
    if (!(m_opacity > 0)) {
      // The bitmap still holds the object's own picture, which would otherwise be shown as if it
      // were the shadow.
      bitmap->Clear(0);
      return;
    }
    if (m_high_speed)
      ProcessFast(canvas, *bitmap, data);
    else
      ProcessExact(canvas, *bitmap, data);
  });
}

void TkpShadowEffect::ProcessFast(TkpCanvas *canvas, TkpBitmap &bitmap, float data) {
  // The silhouette has to be copied before the fill and the blur change the bitmap.
  const std::vector<uint8_t> mask = bitmap.GetAlphaMask();
  bitmap.FillColor(plOpacity(m_color, m_opacity));
  // The radius does not fall to 0: softness 0 still blurs by 5, and 0.3 blurs by 8.
  Blur(canvas, &bitmap, SoftRadius(m_softness * 10 + 5, 1));
  const double angle = m_direction * kDegree;
  // The distance is in local units; data, the object's absolute scale, turns it into bitmap
  // pixels.
  const double px = m_distance * std::cos(angle) * data, py = m_distance * std::sin(angle) * data;
  // The object's own silhouette, where it stands relative to the shadow, is cut out.
  bitmap.ExcludeAlphaMask(mask, static_cast<int>(-std::clamp<int64_t>(Round(px), -65536, 65536)),
                          static_cast<int>(-std::clamp<int64_t>(Round(py), -65536, 65536)));
}

void TkpShadowEffect::ProcessExact(TkpCanvas *, TkpBitmap &bitmap, float data) {
  const int w = bitmap.Width(), h = bitmap.Height();
  uint32_t *bits = bitmap.Bits();
  const size_t count = static_cast<size_t>(w) * h;
  // With the mask excluded: the silhouette's alphas, and the most common of them (the lowest on
  // a tie): where the object covers at least that much, it hides its shadow. Without, neither is
  // needed.
  std::vector<uint8_t> mask;
  int modal = 0;
  // Must come before the alphas are raised to full and blurred below, since it needs the object's
  // real coverage.
  if (m_exclude_mask) {
    mask.resize(count);
    std::array<size_t, 256> histogram{};
    for (size_t i = 0; i < count; ++i) {
      const uint32_t a = bits[i] >> 24;
      mask[i] = static_cast<uint8_t>(a);
      ++histogram[a];
    }
    size_t most = 0;
    // Alpha 0 is left out of the count, or the empty margin could win. An object that is opaque
    // apart from its softened edges gives 255.
    for (int a = 1; a < 256; ++a)
      if (histogram[a] > most) {
        most = histogram[a];
        modal = a;
      }
  }
  // Every covered pixel casts a full shadow.
  for (size_t i = 0; i < count; ++i)
    if (bits[i] >> 24)
      bits[i] |= 0xFF000000u;
  // Only the blurred coverage is used below: the colour bytes need no blurring.
  if (m_softness > 0)
    plat::gfx::stack_blur_alpha(bitmap.MutableView(), SoftRadius(m_softness, 15));
  const double angle = m_direction * kDegree;
  // The added half shifts the rounding: distance 3 at 45 degrees is 2.12, plus 0.5 is 2.62, which
  // gives 3. The clamp keeps the sums with x and y far from overflow.
  const int64_t ox =
      std::clamp<int64_t>(Round(m_distance * std::cos(angle) * data + 0.5), -65536, 65536);
  const int64_t oy =
      std::clamp<int64_t>(Round(m_distance * std::sin(angle) * data + 0.5), -65536, 65536);
  const std::array<uint32_t, 256> tint = TintTable(ScaledAlpha(m_color, m_opacity));
  // A modal alpha of 0 means that no pixel was covered. Excluding must then be off, since every
  // mask value would pass the test against 0.
  const bool excluding = m_exclude_mask && modal > 0;
  for (int y = 0; y < h; ++y) {
    uint32_t *row = bits + static_cast<size_t>(y) * w;
    const int64_t my = y + oy;
    if (!excluding) {
      for (int x = 0; x < w; ++x)
        if (const uint32_t a = row[x] >> 24)
          row[x] = tint[a];
      continue;
    }
    for (int x = 0; x < w; ++x) {
      const uint32_t a = row[x] >> 24;
      if (!a)
        continue;
      // The bitmap is drawn shifted by ox and oy, so the shadow pixel at x lies over the object's
      // pixel at x + ox.
      const int64_t mx = x + ox;
      // Places outside the mask count as not covered and keep their shadow. With a modal alpha of
      // 255, a softened edge of 128 keeps the shadow beneath it as well.
      if (mx >= 0 && mx < w && my >= 0 && my < h &&
          mask[static_cast<size_t>(my) * w + static_cast<size_t>(mx)] >= modal)
        row[x] = 0;
      else
        row[x] = tint[a];
    }
  }
  bitmap.SetNeedUpdate(true);
  bitmap.BitmapChanged();
}

TAMSEL_PUBLISH(TkpShadowEffect, b) {
  b.Float("Distance", &Self::Distance, &Self::SetDistance).Default(3.0f);
  b.Float("Direction", &Self::Direction, &Self::SetDirection).Default(45.0f);
  // A value from 0.3 to 0.31 is not written to the stream, so a softness of 0.305 is not kept
  // there.
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.3f).Stored([](const Self &o) {
    return !InBand(o.m_softness, 0.3f, 0.31f);
  });
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.6f).Stored([](const Self &o) {
    return !InBand(o.m_opacity, 0.6f, 0.61f);
  });
  b.String("ShadowColor", &Self::ShadowColor, &Self::SetShadowColor).Default("#FF000000");
  // Not streamed, because ShadowColor already carries the same colour as text.
  b.Integer("Color", &Self::Color, &Self::SetColor).Stored(false);
  b.Bool("ExcludeMask", &Self::ExcludeMask, &Self::SetExcludeMask).Default(false);
  b.Bool("HighSpeed", &Self::HighSpeed, &Self::SetHighSpeed).Default(false);
}

// --- blur --------------------------------------------------------------------------------------

TkpBlurEffect::TkpBlurEffect(TComponent *owner) : TkpEffect(owner) { SetDisablePaint(true); }

TkpRect TkpBlurEffect::GetRect(const TkpRect &rect) {
  return Grown(rect, static_cast<float>(SoftRadius(m_softness, 20)));
}

TkpPoint TkpBlurEffect::GetOffset() {
  // Equal to the growth in GetRect, so the blurred picture stays centred on the object.
  const float s = static_cast<float>(SoftRadius(m_softness, 20));
  return {s, s};
}

// At the limit of 9 the margin is 180 and the blur radius 135.
void TkpBlurEffect::SetSoftness(float value) { StoreEffect(m_softness, Clamped(value, 0, 9)); }

void TkpBlurEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float) {
  // With softness 0 the bitmap keeps the plain picture. That is what must be shown, since the
  // constructor sets DisablePaint and the object appears only through this bitmap.
  if (Usable(bitmap) && m_softness > 0)
    Guarded([&] { Blur(canvas, bitmap, SoftRadius(m_softness, 15)); }, this);
}

TAMSEL_PUBLISH(TkpBlurEffect, b) {
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.3f).Stored([](const Self &o) {
    return !InBand(o.m_softness, 0.3f, 0.31f);
  });
}

// --- glow --------------------------------------------------------------------------------------

TkpRect TkpGlowEffect::GetRect(const TkpRect &rect) {
  // Four units are added to the softness margin: 0.4 gives 9 + 4 = 13. GetOffset has to use the
  // same sum.
  return Grown(rect, static_cast<float>(SoftRadius(m_softness, 23) + 4));
}

TkpPoint TkpGlowEffect::GetOffset() {
  const float g = static_cast<float>(SoftRadius(m_softness, 23) + 4);
  return {g, g};
}

void TkpGlowEffect::SetSoftness(float value) { StoreEffect(m_softness, Clamped(value, 0, 9)); }
void TkpGlowEffect::SetOpacity(float value) { StoreEffect(m_opacity, Clamped(value, 0, 1)); }

std::string TkpGlowEffect::GlowColor() const { return plColorToStr(m_color); }
void TkpGlowEffect::SetGlowColor(const std::string &value) { SetColor(plStrToColor(value)); }

void TkpGlowEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float) {
  if (!Usable(bitmap))
    return;
  Guarded([&] {
    if (!(m_opacity > 0)) {
      bitmap->Clear(0);
      return;
    }
    // Even at softness 0 the glow spreads by 5; 0.4 gives a radius of 9.
    const int radius = SoftRadius(m_softness * 10 + 5, 1);
    if (m_high_speed) {
      // Taken before the fill and the blur. It is cut out again without a shift, because a glow
      // lies exactly around its object.
      const std::vector<uint8_t> mask = bitmap->GetAlphaMask();
      bitmap->FillColor(plOpacity(m_color, m_opacity));
      Blur(canvas, bitmap, radius);
      bitmap->ExcludeAlphaMask(mask, 0, 0);
      return;
    }
    // The object, painted over the glow afterwards, hides its centre.
    Blur(canvas, bitmap, radius);
    // Comes after the blur, whose spread alpha serves as the coverage that picks each tint.
    Tint(*bitmap, TintTable(ScaledAlpha(m_color, m_opacity)));
  });
}

TAMSEL_PUBLISH(TkpGlowEffect, b) {
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.4f).Stored([](const Self &o) {
    return !InBand(o.m_softness, 0.4f, 0.41f);
  });
  // The band lies on both sides of 0.9, unlike the softness band, which starts at its default.
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.9f).Stored([](const Self &o) {
    return !InBand(o.m_opacity, 0.89f, 0.91f);
  });
  b.String("GlowColor", &Self::GlowColor, &Self::SetGlowColor).Default("#FF3D74B3");
  b.Integer("Color", &Self::Color, &Self::SetColor).Stored(false);
  b.Bool("HighSpeed", &Self::HighSpeed, &Self::SetHighSpeed).Default(false);
}

// --- inner glow --------------------------------------------------------------------------------

TkpInnerGlowEffect::TkpInnerGlowEffect(TComponent *owner) : TkpGlowEffect(owner) {
  // The fields are set directly, without the setters, so no parent update runs during
  // construction. Softness and colour must stay equal to the defaults published for this class, or
  // a value left out of a stream would read back as a different one.
  m_opacity = 0.9f;
  m_color = 0xC8000000u;
  m_softness = 0.2f;
  SetPaintAfter(true);
}

TkpRect TkpInnerGlowEffect::GetRect(const TkpRect &rect) {
  // The margin is needed for the effect itself: once the alpha is inverted, it is the filled area
  // from which the colour bleeds inward.
  return Grown(rect, static_cast<float>(SoftRadius(m_softness, 20)));
}

TkpPoint TkpInnerGlowEffect::GetOffset() {
  const float s = static_cast<float>(SoftRadius(m_softness, 20));
  return {s, s};
}

void TkpInnerGlowEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float) {
  if (!Usable(bitmap))
    return;
  Guarded([&] {
    // Inside and outside swap; what bleeds from the outside in stays, drawn over the object.
    bitmap->InvertAlpha();
    // Taken after the inversion, so it covers the outside. An opaque pixel of the object has alpha
    // 0 in it and keeps what the blur brought there.
    const std::vector<uint8_t> mask = bitmap->GetAlphaMask();
    bitmap->FillColor(plOpacity(m_color, m_opacity));
    Blur(canvas, bitmap, SoftRadius(m_softness * 10 + 5, 1));
    bitmap->ExcludeAlphaMask(mask, 0, 0);
  });
}

// The construction values are the stream defaults; Opacity keeps the glow's band.
TAMSEL_PUBLISH(TkpInnerGlowEffect, b) {
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.2f);
  b.String("GlowColor", &Self::GlowColor, &Self::SetGlowColor).Default("#C8000000");
}

// --- bevel -------------------------------------------------------------------------------------

TkpBevelEffect::TkpBevelEffect(TComponent *owner) : TkpEffect(owner) { SetDisablePaint(true); }

TkpRect TkpBevelEffect::GetRect(const TkpRect &rect) { return Grown(rect, 5); }

void TkpBevelEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float) {
  // At size 0 the object's picture stays as it is and is shown unchanged, since DisablePaint hides
  // the object itself.
  if (!Usable(bitmap) || m_size == 0)
    return;
  Guarded([&] {
    const int w = bitmap->Width(), h = bitmap->Height();
    // The blurred copy serves as a height map, with its alpha as the height. The original bitmap
    // supplies colour and coverage, so the object's outline stays sharp.
    TkpBitmap blurred(w, h);
    if (blurred.IsEmpty())
      return;
    std::copy_n(bitmap->Bits(), static_cast<size_t>(w) * h, blurred.Bits());
    Blur(canvas, &blurred, m_size);
    const double angle = m_direction * kDegree;
    const double lx = std::cos(angle), lz = std::sin(angle);
    const double light_length = std::sqrt(lx * lx + lz * lz);
    // The effect grows with the size: the default size of 10 gives a strength of 4.
    const double strength = 0.4 * m_size;
    const uint32_t *c = blurred.Bits();
    uint32_t *bits = bitmap->Bits();
    auto alpha = [&](int x, int y) { return (c[static_cast<size_t>(y) * w + x] >> 24) / 255.0; };
    // The last row and column have no neighbours below and right; they stay.
    for (int y = 0; y + 1 < h; ++y)
      for (int x = 0; x + 1 < w; ++x) {
        uint32_t &pixel = bits[static_cast<size_t>(y) * w + x];
        const uint32_t coverage = pixel >> 24;
        if (!coverage)
          continue;
        const double a = alpha(x, y + 1), bv = alpha(x + 1, y), d = alpha(x + 1, y + 1);
        // The surface normal comes from the height differences to the right and downward. On level
        // ground it is 0, 1, 0, the cosine is 0 and the pixel keeps its lightness. With direction
        // 45 and a rise of 0.1 to the right, the cosine is about 0.070, and at strength 4 the
        // lightness goes up by about 0.28.
        const double nx = d - bv, ny = 1, nz = d - a;
        const double lengths = light_length * std::sqrt(nx * nx + ny * ny + nz * nz);
        const double cosine = lengths <= 1e-40 ? 1 : (lx * nx + lz * nz) / lengths;
        // Lightness is changed on the straight colour; the pixel keeps its coverage.
        const TkpColor lit = plChangeHSL(plat::gfx::unpremultiply(pixel), 0, 0,
                                         static_cast<float>(strength * cosine));
        pixel = plat::gfx::premultiply((lit & 0x00FFFFFFu) | coverage << 24);
      }
    bitmap->SetNeedUpdate(true);
    bitmap->BitmapChanged();
  });
}

TAMSEL_PUBLISH(TkpBevelEffect, b) {
  b.Float("Direction", &Self::Direction, &Self::SetDirection).Default(45.0f);
  b.Integer("Size", &Self::Size, &Self::SetSize).Default(10);
}

// --- reflection --------------------------------------------------------------------------------

TkpRect TkpReflectionEffect::GetRect(const TkpRect &rect) {
  // The area is moved down by the object's height plus Offset. An object from 10 to 60 with Offset
  // 4 gets an area from 62 to 116, which includes the margin of 2 on each side.
  const TkpRect r = Grown(rect, 2);
  const float down = rect.Bottom - rect.Top + static_cast<float>(m_offset);
  return {r.Left, r.Top + down, r.Right, r.Bottom + down};
}

// The lower limit of 0.1 keeps at least a short strip for objects of ordinary height.
void TkpReflectionEffect::SetLength(float value) { StoreEffect(m_length, Clamped(value, 0.1f, 1)); }
void TkpReflectionEffect::SetSoftness(float value) {
  StoreEffect(m_softness, Clamped(value, 0, 9));
}

void TkpReflectionEffect::ProcessEffect(TkpCanvas *canvas, TkpBitmap *bitmap, float) {
  if (!Usable(bitmap))
    return;
  Guarded([&] {
    const int w = bitmap->Width(), h = bitmap->Height();
    // The number of rows that stay visible: a height of 101 with Length 0.5 gives 50.
    const int64_t rows = std::clamp<int64_t>(Round((h - 1) * static_cast<double>(m_length)), 0, h);
    // Has to come before the fade, which counts its rows from the object's lower edge.
    bitmap->FlipHorizontal();
    uint32_t *bits = bitmap->Bits();
    for (int r = 0; r < h; ++r) {
      uint32_t *row = bits + static_cast<size_t>(r) * w;
      // Rows past the limit are emptied. When rows is 0, every row ends here, so the division by
      // rows below does not run.
      if (r >= rows) {
        std::fill_n(row, w, 0u);
        continue;
      }
      // Fades from Opacity at the object's lower edge to nothing after Rows rows. Opacity is
      // any float, so the alpha is kept within a byte (NaN gives 0).
      const double fade = static_cast<double>(m_opacity) * static_cast<double>(rows - r) / rows;
      for (int x = 0; x < w; ++x) {
        const uint32_t b = row[x] >> 24;
        if (!b)
          continue;
        const double scaled = fade * b;
        const uint32_t alpha =
            scaled >= 255 ? 255u : (scaled > 0 ? static_cast<uint32_t>(scaled) : 0u);
        // The colour is brought back to full strength before the new alpha is applied; changing
        // the alpha byte alone would leave channels larger than their alpha.
        row[x] =
            plat::gfx::premultiply((plat::gfx::unpremultiply(row[x]) & 0x00FFFFFFu) | alpha << 24);
      }
    }
    bitmap->SetNeedUpdate(true);
    bitmap->BitmapChanged();
    // The blur runs last, so it also softens the end of the strip.
    if (m_softness > 0)
      Blur(canvas, bitmap, SoftRadius(m_softness, 15));
  });
}

TAMSEL_PUBLISH(TkpReflectionEffect, b) {
  b.Float("Opacity", &Self::Opacity, &Self::SetOpacity).Default(0.5f);
  b.Integer("Offset", &Self::Offset, &Self::SetOffset).Default(0);
  b.Float("Length", &Self::Length, &Self::SetLength).Default(0.5f).Stored([](const Self &o) {
    return !InBand(o.m_length, 0.5f, 0.51f);
  });
  // Softness up to 0.01 is not written: 0.005 is left out, 0.02 is stored.
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).Default(0.0f).Stored([](const Self &o) {
    return !(o.m_softness <= 0.01f);
  });
}
