// Curved shapes drawn again at whole-pixel offsets reuse their coverage; the pixels must be the
// ones Cairo draws directly. A clip with one edge off the pixel grid (far from the shapes) makes
// the painter draw directly, which gives the reference.

#include "platform/gfx/painter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace plat::gfx {
namespace {

constexpr int kWidth = 72, kHeight = 48;

struct ReuseCase {
  const char *name;
  bool stroke;
  uint32_t argb;
  double pen_width; // 0: a hairline
  double fx, fy;    // the fraction of a pixel the shapes sit at
  bool antialias = true;
};

// A background of every kind of premultiplied pixel, the same each time.
PixelBuffer Noise() {
  PixelBuffer buffer(kWidth, kHeight);
  uint32_t seed = 12345;
  for (uint32_t &pixel : buffer.pixels) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t a = (seed >> 24) & 0xFF;
    const uint32_t r = ((seed >> 16) & 0xFF) * a / 255, g = ((seed >> 8) & 0xFF) * a / 255;
    pixel = a << 24 | r << 16 | g << 8 | (r ^ g) * a / 255;
  }
  return buffer;
}

// A 30 x 20 rectangle with corners of radius 6, and an ellipse inside it.
Path Shape() {
  constexpr double k = 0.5522847498 * 6;
  Path p;
  p.move_to(0, 6);
  p.cubic_to(0, 6 - k, 6 - k, 0, 6, 0);
  p.line_to(24, 0);
  p.cubic_to(24 + k, 0, 30, 6 - k, 30, 6);
  p.line_to(30, 14);
  p.cubic_to(30, 14 + k, 24 + k, 20, 24, 20);
  p.line_to(6, 20);
  p.cubic_to(6 - k, 20, 0, 14 + k, 0, 14);
  p.close();
  p.add_ellipse({8, 4, 22, 16});
  return p;
}

PixelBuffer Draw(const ReuseCase &c, bool direct) {
  PixelBuffer buffer = Noise();
  std::unique_ptr<Painter> painter = make_painter(mutable_view(buffer));
  if (direct)
    painter->intersect_clip({0, 0, kWidth - 0.5, kHeight});
  painter->set_antialias(c.antialias);
  Pen pen;
  pen.width = c.pen_width;
  const Path shape = Shape();
  // The first is drawn afresh, the next two reuse it (the third overlaps the second).
  for (auto [x, y] : {std::pair{2, 3}, std::pair{36, 24}, std::pair{30, 20}}) {
    painter->set_transform(Affine::translation(x + c.fx, y + c.fy));
    if (c.stroke)
      painter->stroke_path(shape, pen, SolidPaint{c.argb});
    else
      painter->fill_path(shape, SolidPaint{c.argb});
  }
  return buffer;
}

class ShapeReuse : public testing::TestWithParam<ReuseCase> {};

TEST_P(ShapeReuse, DrawsWhatCairoDrawsDirectly) {
  const PixelBuffer reused = Draw(GetParam(), false), direct = Draw(GetParam(), true);
  int differing = 0;
  for (size_t i = 0; i < reused.pixels.size(); ++i)
    differing += reused.pixels[i] != direct.pixels[i];
  EXPECT_EQ(differing, 0);
  EXPECT_NE(reused.pixels, Noise().pixels); // something was drawn
}

INSTANTIATE_TEST_SUITE_P(
    Painter, ShapeReuse,
    testing::Values(ReuseCase{"DarkFill", false, 0xCC121418u, 1, 0, 0},
                    ReuseCase{"FaintFillBetweenPixels", false, 0x40FFFFFFu, 1, 0.5, 0.25},
                    ReuseCase{"NearlyClearFill", false, 0x01FF0000u, 1, 0.3, 0.7},
                    ReuseCase{"OpaqueFill", false, 0xFF3080C0u, 1, 0.25, 0},
                    ReuseCase{"AliasedFill", false, 0x80FF8000u, 1, 0.5, 0.5, false},
                    ReuseCase{"ThinStroke", true, 0x40FFFFFFu, 1, 0, 0},
                    ReuseCase{"WideStrokeBetweenPixels", true, 0x80FF8000u, 2.5, 0.3, 0.7},
                    ReuseCase{"Hairline", true, 0x33FFFFFFu, 0, 0.5, 0.5},
                    ReuseCase{"OpaqueStroke", true, 0xFF00FF00u, 1.5, 0, 0.5}),
    [](const testing::TestParamInfo<ReuseCase> &case_info) {
      return std::string(case_info.param.name);
    });

} // namespace
} // namespace plat::gfx
