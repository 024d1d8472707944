/*
 * Reads and writes 32-bit pixel words row by row through views whose stride may be larger than
 * their width. Operations that return a new picture take their storage from allocate_pixels,
 * directly or through copy_pixels, so they share its size limits and come back empty when it
 * fails. In-place operations test for an empty target first, and those taking a rectangle or
 * position clip it before forming a pointer. Most changes of alpha go through straight colour and
 * back so that colour follows alpha; set_alpha and alpha_from_red replace the top byte alone.
 */
#include "platform/gfx/raster.h"

#include "platform/gfx/color.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>

namespace plat::gfx {

bool allocate_pixels(PixelBuffer &out, int width, int height, int64_t max_pixels) {
  // Cleared before any check, so every early return leaves the caller an empty buffer, not its
  // former picture.
  out = PixelBuffer();
  if (width < 0 || height < 0 || width > kMaxImageSide || height > kMaxImageSide)
    return false;
  // The product is taken in 64 bits because 65535 x 65535 does not fit an int. std::min keeps a
  // caller's larger max_pixels from lifting the general ceiling: 16384 x 16384 is exactly 2^28 and
  // passes, one more column is refused.
  if (static_cast<int64_t>(width) * height > std::min(max_pixels, kMaxImagePixels))
    return false;
  if (width == 0 || height == 0)
    return true;
  // Both exceptions a vector can raise for its size become a plain false, so callers have one
  // failure path.
  try {
    out = PixelBuffer(width, height);
  } catch (const std::bad_alloc &) {
    out = PixelBuffer();
    return false;
  } catch (const std::length_error &) {
    out = PixelBuffer();
    return false;
  }
  return true;
}

PixelBuffer copy_pixels(PixelsView source) {
  PixelBuffer out;
  if (source.empty() || !allocate_pixels(out, source.width, source.height))
    return out;
  // Rows are copied one at a time because the source may have unused words between rows, while the
  // new buffer is packed.
  for (int y = 0; y < source.height; ++y)
    std::copy_n(source.data + static_cast<size_t>(y) * source.stride, source.width,
                out.pixels.data() + static_cast<size_t>(y) * out.width);
  return out;
}

void fill_pixels(MutablePixels target, uint32_t pixel) {
  fill_rect(target, {0, 0, target.width, target.height}, pixel);
}

void fill_rect(MutablePixels target, IntRect rect, uint32_t pixel) {
  if (target.empty())
    return;
  // After clipping, left, right, top and bottom all lie inside the target, which the pointer
  // arithmetic below depends on.
  const IntRect r = rect.intersected({0, 0, target.width, target.height});
  if (r.empty())
    return;
  // A pixel of four equal bytes (clearing to transparent, above all) is a byte fill, which the
  // C library does many pixels at a time.
  const uint8_t low = static_cast<uint8_t>(pixel);
  // Multiplying by 0x01010101 repeats the low byte four times: 0x80808080 has low byte 0x80 and
  // matches, while opaque black 0xFF000000 has low byte 0, gives 0 and takes the word fill below.
  if (pixel == low * 0x01010101u) {
    // Filling stops at the rectangle's edge in each row, so words between rows of a wider stride
    // are not touched.
    for (int y = r.top; y < r.bottom; ++y)
      std::memset(target.row(y) + r.left, low, static_cast<size_t>(r.width()) * sizeof(uint32_t));
    return;
  }
  for (int y = r.top; y < r.bottom; ++y)
    std::fill(target.row(y) + r.left, target.row(y) + r.right, pixel);
}

void set_alpha(MutablePixels target, uint8_t alpha) {
  if (target.empty())
    return;
  const uint32_t top = static_cast<uint32_t>(alpha) << 24;
  for (int y = 0; y < target.height; ++y) {
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x)
      row[x] = (row[x] & 0x00FFFFFF) | top;
  }
}

bool is_opaque(PixelsView source) {
  if (source.empty())
    return true;
  for (int y = 0; y < source.height; ++y) {
    const uint32_t *row = source.data + static_cast<size_t>(y) * source.stride;
    // The AND of a row keeps 0xFF in its top byte only if each alpha is 0xFF; a single 0xFE clears
    // a bit for good. One test per row suffices, and the scan ends at the first row that fails.
    uint32_t all = 0xFFFFFFFF;
    for (int x = 0; x < source.width; ++x)
      all &= row[x];
    if ((all >> 24) != 0xFF)
      return false;
  }
  return true;
}

void flip_rows(MutablePixels target) {
  if (target.empty())
    return;
  // The indexes meet in the middle: with 5 rows, 0 swaps with 4 and 1 with 3, and row 2 stays
  // where it is.
  for (int top = 0, bottom = target.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(target.row(top), target.row(top) + target.width, target.row(bottom));
}

void mirror_rows(MutablePixels target) {
  if (target.empty())
    return;
  for (int y = 0; y < target.height; ++y)
    std::reverse(target.row(y), target.row(y) + target.width);
}

PixelBuffer rotate_flip(PixelsView source, RotateFlip kind) {
  if (source.empty())
    return {};
  const int w = source.width, h = source.height;
  const bool quarter = kind == RotateFlip::Rotate90 || kind == RotateFlip::Rotate270 ||
                       kind == RotateFlip::Rotate90FlipX || kind == RotateFlip::Rotate270FlipX;
  PixelBuffer out;
  if (!allocate_pixels(out, quarter ? h : w, quarter ? w : h))
    return out;
  // For each target pixel (x, y), the source pixel it shows.
  auto source_of = [&](int x, int y, int &sx, int &sy) {
    switch (kind) {
    case RotateFlip::Rotate90:
      // For a source 3 wide and 2 high, target (0, 0) reads source (0, 1): the bottom-left pixel
      // comes to the top left, which is a clockwise turn.
      sx = y, sy = h - 1 - x;
      break;
    case RotateFlip::Rotate180:
      sx = w - 1 - x, sy = h - 1 - y;
      break;
    case RotateFlip::Rotate270:
      sx = w - 1 - y, sy = x;
      break;
    case RotateFlip::FlipX:
      sx = w - 1 - x, sy = y;
      break;
    case RotateFlip::Rotate90FlipX:
      // This is Rotate90 with x replaced by h - 1 - x, the target being h wide; h - 1 - (h - 1 -
      // x) leaves sy = x.
      sx = y, sy = x;
      break;
    case RotateFlip::FlipY:
      sx = x, sy = h - 1 - y;
      break;
    case RotateFlip::Rotate270FlipX:
      sx = w - 1 - y, sy = h - 1 - x;
      break;
    default:
      sx = x, sy = y;
      break;
    }
  };
  // The loops run over the target, not the source, so every word of the new buffer is written
  // exactly once whatever the kind.
  for (int y = 0; y < out.height; ++y) {
    uint32_t *row = out.pixels.data() + static_cast<size_t>(y) * out.width;
    for (int x = 0; x < out.width; ++x) {
      int sx, sy;
      source_of(x, y, sx, sy);
      row[x] = source.at(sx, sy);
    }
  }
  return out;
}

PixelBuffer copy_rect(PixelsView source, IntRect rect) {
  if (source.empty())
    return {};
  const IntRect r = rect.intersected({0, 0, source.width, source.height});
  if (r.empty())
    return {};
  // The sub-view starts at the clipped corner but keeps the source's stride, so copy_pixels still
  // steps by whole source rows while copying only r.width() words of each.
  return copy_pixels({source.data + static_cast<size_t>(r.top) * source.stride + r.left, r.width(),
                      r.height(), source.stride});
}

void copy_into(MutablePixels target, int x, int y, PixelsView source) {
  if (target.empty() || source.empty())
    return;
  // The rectangle is in target coordinates and may start at a negative position; the loop
  // subtracts x and y again to find the source pixel. With x = -3, r.left is 0 and each row starts
  // at source column 3.
  const IntRect placed = IntRect::FromSize(x, y, source.width, source.height);
  const IntRect r = placed.intersected({0, 0, target.width, target.height});
  if (r.empty())
    return;
  for (int row = r.top; row < r.bottom; ++row) {
    const uint32_t *from =
        source.data + static_cast<size_t>(row - y) * source.stride + (r.left - x);
    std::copy_n(from, r.width(), target.row(row) + r.left);
  }
}

namespace {

template <class Op> void for_each_pixel(MutablePixels target, Op op) {
  if (target.empty())
    return;
  for (int y = 0; y < target.height; ++y) {
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x)
      row[x] = op(row[x]);
  }
}

// The word with its alpha scaled to New (at most its current alpha), colour rescaled with it.
uint32_t rescale_alpha(uint32_t pixel, uint32_t new_alpha) {
  // Colour has to be made straight before the new alpha goes in, or it would be scaled by both the
  // old and the new alpha. The new alpha must fit in 8 bits, as higher bits are shifted out.
  return premultiply((unpremultiply(pixel) & 0x00FFFFFF) | new_alpha << 24);
}

} // namespace

void invert_alpha(MutablePixels target) {
  for_each_pixel(target, [](uint32_t p) {
    const uint32_t straight = unpremultiply(p);
    // Inverting twice does not restore an opaque pixel: its alpha becomes 0, and premultiplying by
    // 0 discards the colour.
    return premultiply((straight & 0x00FFFFFF) | (255 - alpha_of(straight)) << 24);
  });
}

void fill_color_keep_coverage(MutablePixels target, uint32_t argb) {
  // The colour's own alpha multiplies the coverage: alpha 128 over coverage 100 gives 12800 / 255
  // = 50, rounded down.
  const uint32_t colour_alpha = alpha_of(argb);
  for_each_pixel(target, [&](uint32_t p) {
    const uint32_t a = alpha_of(p);
    if (a == 0)
      return p;
    // Integer scaling keeps exact products exact (alpha 128 of opaque red stays 128).
    return premultiply((argb & 0x00FFFFFF) | (colour_alpha * a / 255) << 24);
  });
}

std::vector<uint8_t> alpha_mask(PixelsView source) {
  std::vector<uint8_t> mask;
  if (source.empty())
    return mask;
  // Bytes are packed without the source's stride, the layout exclude_alpha_mask expects for a
  // target of the same width.
  mask.reserve(static_cast<size_t>(source.width) * source.height);
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x)
      mask.push_back(static_cast<uint8_t>(source.at(x, y) >> 24));
  return mask;
}

void exclude_alpha_mask(MutablePixels target, std::span<const uint8_t> mask, int offset_x,
                        int offset_y) {
  // This one size test covers every mask index below, since my and mx are kept under the target's
  // height and width.
  if (target.empty() || mask.size() < static_cast<size_t>(target.width) * target.height)
    return;
  for (int y = 0; y < target.height; ++y) {
    // Subtracting in 64 bits keeps extreme offsets from overflowing. With offset_y = 2, target row
    // 5 reads mask row 3, and rows 0 and 1 are left alone.
    const int64_t my = static_cast<int64_t>(y) - offset_y;
    if (my < 0 || my >= target.height)
      continue;
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x) {
      const int64_t mx = static_cast<int64_t>(x) - offset_x;
      if (mx < 0 || mx >= target.width)
        continue;
      const uint32_t m = mask[static_cast<size_t>(my) * target.width + static_cast<size_t>(mx)];
      // Zero mask bytes skip the trip through straight colour, which could round the pixel. Alpha
      // 200 with m = 64 becomes 200 * 191 / 255 = 149.
      if (m != 0)
        row[x] = rescale_alpha(row[x], alpha_of(row[x]) * (255 - m) / 255);
    }
  }
}

void alpha_from_red(MutablePixels target, PixelsView mask) {
  if (target.empty() || mask.width != target.width || mask.height != target.height)
    return;
  for (int y = 0; y < target.height; ++y) {
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x)
      row[x] = (row[x] & 0x00FFFFFF) | red_of(mask.at(x, y)) << 24;
  }
}

void mask_alpha(MutablePixels target, PixelsView mask, bool invert) {
  if (target.empty() || mask.width != target.width || mask.height != target.height)
    return;
  for (int y = 0; y < target.height; ++y) {
    uint32_t *row = target.row(y);
    for (int x = 0; x < target.width; ++x) {
      const uint32_t m_word = mask.at(x, y);
      const int t = static_cast<int>(alpha_of(row[x]));
      // A transparent mask pixel means leave the target as it is, not erase it.
      if (alpha_of(m_word) == 0 || t == 0)
        continue;
      const int m = static_cast<int>(red_of(m_word));
      // With t = 200 and m = 100 the result is 100 when inverted and 45 otherwise. Neither form
      // can exceed t, as rescale_alpha requires.
      const int alpha = invert ? std::max(0, t - m) : std::max(0, m + t - 255);
      row[x] = rescale_alpha(row[x], static_cast<uint32_t>(alpha));
    }
  }
}

} // namespace plat::gfx
