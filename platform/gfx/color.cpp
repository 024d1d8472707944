#include "platform/gfx/color.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {

uint32_t premultiply(uint32_t argb) {
  const uint32_t a = alpha_of(argb);
  if (a == 0)
    return 0;
  if (a == 255)
    return argb;
  return make_argb(a, red_of(argb) * a / 255, green_of(argb) * a / 255, blue_of(argb) * a / 255);
}

uint32_t unpremultiply(uint32_t pargb) {
  const uint32_t a = alpha_of(pargb);
  if (a == 0)
    return 0;
  if (a == 255)
    return pargb;
  return make_argb(a, red_of(pargb) * 255 / a, green_of(pargb) * 255 / a, blue_of(pargb) * 255 / a);
}

uint32_t unpremultiply_exact(uint32_t pargb) {
  const uint32_t a = alpha_of(pargb);
  if (a == 0)
    return 0;
  if (a == 255)
    return pargb;
  auto channel = [a](uint32_t p) { return std::min<uint32_t>((p * 255 + a - 1) / a, 255); };
  return make_argb(a, channel(red_of(pargb)), channel(green_of(pargb)), channel(blue_of(pargb)));
}

uint32_t with_opacity(uint32_t argb, float opacity) {
  if (opacity >= 1.0f)
    return argb;
  if (!(opacity > 0.0f))
    return argb & 0x00FFFFFF;
  const auto alpha = static_cast<uint32_t>(static_cast<double>(opacity) * alpha_of(argb));
  return (alpha & 0xFF) << 24 | (argb & 0x00FFFFFF);
}

uint32_t interpolate_color(uint32_t a, uint32_t b, float t) {
  if (!std::isfinite(t))
    t = 0;
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int from = static_cast<int>((a >> shift) & 0xFF);
    const int to = static_cast<int>((b >> shift) & 0xFF);
    // Only the low 8 bits survive, so a huge T must not overflow the conversion.
    const double step = std::fmod(std::trunc((to - from) * static_cast<double>(t)), 256.0);
    const auto channel = static_cast<uint32_t>(from + static_cast<int>(step));
    result |= (channel & 0xFF) << shift;
  }
  return result;
}

// GCC's default cost model at -O2 leaves loops that need a scalar tail unvectorised.
#if defined(__GNUC__) && !defined(__clang__)
#define TAMSEL_VECTORIZE [[gnu::optimize("tree-vectorize", "vect-cost-model=dynamic")]]
#else
#define TAMSEL_VECTORIZE
#endif

TAMSEL_VECTORIZE void premultiply_pixels(uint32_t *pixels, size_t count) {
  // Red and blue share one multiplication in two 16-bit lanes; (x + (x >> 8) + 1) >> 8 equals
  // x / 255 for every product of two bytes. The general formula also gives alpha 0 and 255
  // exactly, so the loop has no branch and becomes vector code.
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i], a = p >> 24;
    uint32_t rb = (p & 0x00FF00FF) * a;
    rb = ((rb + ((rb >> 8) & 0x00FF00FF) + 0x00010001) >> 8) & 0x00FF00FF;
    uint32_t g = ((p >> 8) & 0xFF) * a;
    g = (g + (g >> 8) + 1) >> 8;
    pixels[i] = a << 24 | rb | g << 8;
  }
}

void unpremultiply_pixels(uint32_t *pixels, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const uint32_t a = pixels[i] >> 24;
    if (a != 255)
      pixels[i] = unpremultiply(pixels[i]);
  }
}

void unpremultiply_pixels_exact(uint32_t *pixels, size_t count) {
  for (size_t i = 0; i < count; ++i)
    if (pixels[i] >> 24 != 255)
      pixels[i] = unpremultiply_exact(pixels[i]);
}

} // namespace plat::gfx
