/*
 * Gives each canvas test a fresh canvas, 20 by 20 unless a subclass asks for another size, and
 * reads its buffer directly so that tests see exact stored values.
 */
#pragma once
// Canvases on small buffers for the canvas tests, probed pixel by pixel.

#include "vector/graphics/kp_canvas_gdiplus.h"

#include "platform/gfx/color.h"

#include <gtest/gtest.h>

#include <memory>

namespace canvas_test {

template <class T> using Owned = TOwned<T>;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class CanvasTest : public testing::Test {
protected:
  explicit CanvasTest(int width = 20, int height = 20)
      : canvas(TkpCanvasGdiPlus::Create(width, height)) {}

  // The stored (premultiplied) pixel.
  uint32_t At(int x, int y) const {
    // Rows have no padding: (3, 2) at width 20 is index 43. Nothing is checked, so a buffer must
    // exist and contain the point.
    return canvas->BufferBits()[static_cast<size_t>(y) * canvas->Width() + x];
  }
  bool Drawn(int x, int y) const { return (At(x, y) >> 24) != 0; }
  int DrawnCount() const {
    int n = 0;
    for (int y = 0; y < canvas->Height(); ++y)
      for (int x = 0; x < canvas->Width(); ++x)
        n += Drawn(x, y);
    return n;
  }

  Owned<TkpCanvasGdiPlus> canvas;
};

} // namespace canvas_test
