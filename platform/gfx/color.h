#pragma once
// Colour words of the raster layer. Colours handed in are straight (not premultiplied) ARGB,
// 0xAARRGGBB; pixels in buffers are premultiplied. Colour arithmetic truncates toward zero.

#include <cstddef>
#include <cstdint>

namespace plat::gfx {

constexpr uint32_t alpha_of(uint32_t c) { return c >> 24; }
constexpr uint32_t red_of(uint32_t c) { return (c >> 16) & 0xFF; }
constexpr uint32_t green_of(uint32_t c) { return (c >> 8) & 0xFF; }
constexpr uint32_t blue_of(uint32_t c) { return c & 0xFF; }
constexpr uint32_t make_argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) {
  return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF);
}

// Alpha 0 gives 0, alpha 255 the colour itself; otherwise each channel becomes the whole part
// of channel x alpha / 255.
uint32_t premultiply(uint32_t argb);
// Alpha 0 gives 0, alpha 255 the word itself; otherwise each channel becomes the whole part of
// channel x 255 / alpha, keeping its low 8 bits.
uint32_t unpremultiply(uint32_t pargb);
// The straight colour that premultiply turns back into the word exactly (each channel of
// channel x 255 / alpha rounded up, at most 255), for pictures stored straight and read back.
uint32_t unpremultiply_exact(uint32_t pargb);
// The colour with its alpha scaled by Opacity (whole part); 1 or more leaves it, 0 or less (or
// NaN) makes it fully transparent. Colour channels are kept.
uint32_t with_opacity(uint32_t argb, float opacity);
// Per channel (A, R, G, B): a's byte plus the whole part of (b's byte - a's byte) x T, kept to
// 8 bits. T is not clamped; NaN or infinity counts as 0.
uint32_t interpolate_color(uint32_t a, uint32_t b, float t);

// In place over Count words.
void premultiply_pixels(uint32_t *pixels, size_t count);
void unpremultiply_pixels(uint32_t *pixels, size_t count);
void unpremultiply_pixels_exact(uint32_t *pixels, size_t count);

} // namespace plat::gfx
