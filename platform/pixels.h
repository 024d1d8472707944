#pragma once
// 32-bit pixel buffers as the whole system keeps them: one uint32 per pixel holding
// premultiplied ARGB (bytes B, G, R, A in memory), rows top-down without gaps.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace plat {

// A borrowed view; Stride counts pixels, not bytes.
struct PixelsView {
  const uint32_t *data = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;

  uint32_t at(int x, int y) const { return data[static_cast<size_t>(y) * stride + x]; }
  bool empty() const { return !data || width <= 0 || height <= 0; }
};

struct PixelBuffer {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;

  PixelBuffer() = default;
  PixelBuffer(int w, int h, uint32_t fill = 0)
      : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
        pixels(static_cast<size_t>(width) * height, fill) {}

  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  uint32_t &at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
  PixelsView view() const { return {pixels.data(), width, height, width}; }
  bool empty() const { return pixels.empty(); }
};

} // namespace plat
