#pragma once
// Pixels of canvases for the drawing tests: probes, the bounds of what was drawn, and small
// reference pictures compared with a tolerance.

#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"
#include "vector/graphics/kp_canvas.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace canvas_pixels {

inline plat::PixelsView View(const TkpCanvas &canvas) {
  return {canvas.BufferBits(), canvas.Width(), canvas.Height(), canvas.Width()};
}

// The stored (premultiplied) word at (X, Y) of a buffered canvas.
inline uint32_t Px(const TkpCanvas &canvas, int x, int y) { return View(canvas).at(x, y); }
inline uint32_t Alpha(uint32_t pixel) { return pixel >> 24; }

// The box of the pixels whose alpha exceeds Threshold; Any is false when there are none.
struct Ink {
  int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
  bool any = false;
};
inline Ink InkBounds(plat::PixelsView pixels, uint32_t threshold = 0) {
  Ink ink{pixels.width, pixels.height, 0, 0, false};
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      if (Alpha(pixels.at(x, y)) > threshold) {
        ink.any = true;
        ink.left = std::min(ink.left, x), ink.right = std::max(ink.right, x + 1);
        ink.top = std::min(ink.top, y), ink.bottom = std::max(ink.bottom, y + 1);
      }
  return ink;
}

inline uint32_t MaxAlpha(plat::PixelsView pixels) {
  uint32_t most = 0;
  for (int y = 0; y < pixels.height; ++y)
    for (int x = 0; x < pixels.width; ++x)
      most = std::max(most, Alpha(pixels.at(x, y)));
  return most;
}

// Compares Pixels with tests/vector/graphics/data/canvas_<Name>.png: every channel within
// Tolerance, except at most a few pixels in a thousand (anti-aliased edges move slightly with
// library versions). With TAMSEL_UPDATE_REFERENCES set, the picture is written instead (check
// it by eye before committing it).
inline testing::AssertionResult MatchesReference(plat::PixelsView pixels, const std::string &name,
                                                 int tolerance = 24) {
  const std::string path =
      std::string(TAMSEL_SOURCE_DIR) + "/tests/vector/graphics/data/canvas_" + name + ".png";
  if (const char *update = std::getenv("TAMSEL_UPDATE_REFERENCES"); update && *update == '1') {
    if (!plat::gfx::save_image_file(path, pixels, plat::gfx::ImageFormat::Png))
      return testing::AssertionFailure() << "cannot write " << path;
    return testing::AssertionSuccess() << "written";
  }
  plat::gfx::Image reference;
  if (!plat::gfx::load_image_file(path, reference))
    return testing::AssertionFailure() << "no reference picture " << path;
  const plat::PixelsView ref = reference.pixels().view();
  if (ref.width != pixels.width || ref.height != pixels.height)
    return testing::AssertionFailure() << "size differs from " << path;
  int off = 0;
  for (int y = 0; y < ref.height; ++y)
    for (int x = 0; x < ref.width; ++x) {
      const uint32_t a = ref.at(x, y), b = pixels.at(x, y);
      for (int shift = 0; shift < 32; shift += 8)
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) {
          ++off;
          break;
        }
    }
  if (off * 1000 > 5 * ref.width * ref.height)
    return testing::AssertionFailure() << off << " pixels differ from " << path;
  return testing::AssertionSuccess();
}

} // namespace canvas_pixels
