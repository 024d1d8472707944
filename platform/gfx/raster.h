#pragma once
// Pixel operations on premultiplied ARGB32 buffers (layout in platform/pixels.h). Colours passed
// as "argb" are straight and get premultiplied here; colours passed as "pixel" are words already
// in buffer form. Every operation accepts empty buffers and does nothing with them.

#include "platform/geometry.h"
#include "platform/pixels.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gfx {

// Limits for anything sized from outside input (file headers, streams, script values).
constexpr int kMaxImageSide = 65535;
constexpr int64_t kMaxImagePixels = int64_t{1} << 28; // 1 GiB of pixels

// A writable view of pixels owned elsewhere; Stride counts pixels.
struct MutablePixels {
  uint32_t *data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  bool empty() const { return !data || width <= 0 || height <= 0; }
  uint32_t *row(int y) const { return data + static_cast<size_t>(y) * stride; }
  PixelsView view() const { return {data, width, height, stride}; }
};

inline MutablePixels mutable_view(PixelBuffer &buffer) {
  return {buffer.pixels.data(), buffer.width, buffer.height, buffer.width};
}

// Makes Out a cleared Width x Height buffer. A zero side gives an empty buffer (true). False, with
// Out empty, for a negative side, a side above kMaxImageSide, an area above MaxPixels, or when
// memory runs out.
bool allocate_pixels(PixelBuffer &out, int width, int height, int64_t max_pixels = kMaxImagePixels);

// A copy of the viewed pixels with a stride of its width (empty on failure).
PixelBuffer copy_pixels(PixelsView source);

void fill_pixels(MutablePixels target, uint32_t pixel);
// Fills Rect clipped to the buffer; an empty or inverted rectangle fills nothing.
void fill_rect(MutablePixels target, IntRect rect, uint32_t pixel);
// Writes Alpha into the top byte of every word, colour bytes untouched.
void set_alpha(MutablePixels target, uint8_t alpha);
// True when every pixel has alpha 255 (an empty view counts as opaque).
bool is_opaque(PixelsView source);

// Reverses the order of the rows (top becomes bottom).
void flip_rows(MutablePixels target);
// Reverses the pixels within every row (left becomes right).
void mirror_rows(MutablePixels target);

// Turns and flips with the numbering of the system's rotate-flip kinds; rotations are
// clockwise on screen, and a flip follows the rotation.
enum class RotateFlip {
  None = 0,
  Rotate90 = 1,
  Rotate180 = 2,
  Rotate270 = 3,
  FlipX = 4,         // left and right exchanged
  Rotate90FlipX = 5, // the transposed picture
  FlipY = 6,         // top and bottom exchanged
  Rotate270FlipX = 7,
};
// A new buffer (the size swaps for quarter turns); kinds outside 0..7 give a plain copy.
PixelBuffer rotate_flip(PixelsView source, RotateFlip kind);

// The part of Source inside Rect (clipped to Source), as a new buffer.
PixelBuffer copy_rect(PixelsView source, IntRect rect);
// Copies Source over Target with its top-left at (X, Y), replacing pixels, clipped to Target.
void copy_into(MutablePixels target, int x, int y, PixelsView source);

// Each pixel unpremultiplied, its alpha replaced by 255 - alpha, premultiplied again.
void invert_alpha(MutablePixels target);
// Every pixel with coverage a > 0 becomes Argb with its alpha scaled by a / 255, premultiplied;
// transparent pixels stay.
void fill_color_keep_coverage(MutablePixels target, uint32_t argb);
// The alpha byte of every pixel, row by row (Width x Height bytes).
std::vector<uint8_t> alpha_mask(PixelsView source);
// For each pixel (X, Y) whose shifted position (X - OffsetX, Y - OffsetY) lies inside the
// buffer, a mask byte m != 0 at that position (Mask laid out with the buffer's width) scales the
// pixel's alpha by (255 - m) / 255. A mask shorter than Width x Height changes nothing.
void exclude_alpha_mask(MutablePixels target, std::span<const uint8_t> mask, int offset_x,
                        int offset_y);
// Target's alpha bytes become Mask's red bytes (colour bytes kept as they are); nothing unless
// both have the same size.
void alpha_from_red(MutablePixels target, PixelsView mask);
// Where both the mask's and the target's alpha are non-zero, the target's alpha t becomes
// max(0, t - m) with Invert, else max(0, m + t - 255), m being the mask's red byte; the colour is
// rescaled to the new alpha. Mask must have the target's size, else nothing happens.
void mask_alpha(MutablePixels target, PixelsView mask, bool invert);

} // namespace plat::gfx
