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
  for (int y = y1; y < y2; ++y)
    std::fill(dest + static_cast<size_t>(y) * width + x1,
              dest + static_cast<size_t>(y) * width + x2, value);
}
