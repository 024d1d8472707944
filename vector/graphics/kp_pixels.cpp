/*
 * Works on raw pixel memory through plain pointers and counts. The caller vouches for the buffer
 * sizes, as only null pointers and counts are checked; the rectangle fill also clips its area to
 * the given width and height.
 */
#include "vector/graphics/kp_pixels.h"

#include <algorithm>
#include <cstring>

void plReverseBytes(void *p, int count) {
  if (!p || count < 2)
    return;
  auto *bytes = static_cast<uint8_t *>(p);
  std::reverse(bytes, bytes + count);
}

void plMoveLongword(const uint32_t *source, uint32_t *dest, int count) {
  if (!source || !dest || count < 1)
    return;
  std::memmove(dest, source, static_cast<size_t>(count) * sizeof(uint32_t));
}

void plFillLongword(uint32_t *dest, int count, uint32_t value) {
  if (!dest || count < 1)
    return;
  std::fill_n(dest, count, value);
}

void plFillAlpha(uint32_t *dest, int count, uint8_t alpha) {
  if (!dest || count < 1)
    return;
  // Only the top byte is replaced: with alpha 0x80, 0x11223344 becomes 0x80223344.
  const uint32_t top = static_cast<uint32_t>(alpha) << 24;
  for (int i = 0; i < count; ++i)
    dest[i] = (dest[i] & 0x00FFFFFFu) | top;
}

void plFillLongwordRect(uint32_t *dest, int width, int height, int x1, int y1, int x2, int y2,
                        uint32_t value) {
  if (!dest || width < 1 || height < 1)
    return;
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, width);
  y2 = std::min(y2, height);
  if (y2 - 1 < y1 || x2 <= x1)
    return;
  // A word of four equal bytes (a clear to 0 above all) is set by the C library's memset, many
  // times faster than a word loop; whole rows as one block.
  const bool bytes_equal = value == (value & 0xFFu) * 0x01010101u;
  // Full-width rows lie next to each other, so one call covers them all.
  if (bytes_equal && x1 == 0 && x2 == width) {
    std::memset(dest + static_cast<size_t>(y1) * width, static_cast<int>(value & 0xFFu),
                static_cast<size_t>(y2 - y1) * static_cast<size_t>(width) * sizeof(uint32_t));
    return;
  }
  for (int y = y1; y < y2; ++y) {
    // The row is widened before multiplying, so that a large buffer does not overflow int.
    uint32_t *row = dest + static_cast<size_t>(y) * width;
    if (bytes_equal)
      std::memset(row + x1, static_cast<int>(value & 0xFFu),
                  static_cast<size_t>(x2 - x1) * sizeof(uint32_t));
    else
      std::fill(row + x1, row + x2, value);
  }
}
