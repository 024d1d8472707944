/*
 * Draws a picture through an affine transform onto another with Cairo, and derives scaled and
 * turned copies from that one operation. draw_pixels does the drawing; resizing and free rotation
 * only work out a transform and a target size for it. Turns by whole quarters bypass the filter
 * and go to rotate_flip, which moves pixels instead of resampling them. The size fitting at the
 * end is plain arithmetic and touches no pixels.
 */
#include "platform/gfx/resample.h"

#include "platform/gfx/cairo/cairo_surface.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
void draw_pixels(MutablePixels target, PixelsView source, const Affine &transform, Filter filter,
                 float opacity, Edge edge) {
  if (target.empty() || source.empty() || !(opacity > 0.0f))
    return;
  CairoSurface dst = wrap_pixels(target);
  CairoSurface src = wrap_pixels(source);
  if (!dst || !src)
    return;
  const cairo_matrix_t m = cairo_matrix(transform);
  // Inversion overwrites its argument, so it is tried on a copy. Setting a singular matrix would
  // put the Cairo context into an error state.
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
    return; // a singular transform shows nothing
  CairoContext cr(cairo_create(dst.get()));
  // The matrix must be set before the source: Cairo fixes the pattern to the user space in force
  // at that moment, which makes source pixels the units of the transform.
  cairo_set_matrix(cr.get(), &m);
  cairo_set_source_surface(cr.get(), src.get(), 0, 0);
  cairo_pattern_t *pattern = cairo_get_source(cr.get());
  cairo_pattern_set_filter(pattern, cairo_filter(filter));
  cairo_pattern_set_extend(pattern, edge == Edge::Pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
  if (edge == Edge::Pad) {
    // Padding would spread the edges over the whole target: keep to the picture's own area.
    cairo_rectangle(cr.get(), 0, 0, source.width, source.height);
    cairo_clip(cr.get());
  }
  if (opacity >= 1.0f)
    cairo_paint(cr.get());
  else
    cairo_paint_with_alpha(cr.get(), opacity);
  // Makes sure the drawing is in the target's own memory when the caller reads it.
  cairo_surface_flush(dst.get());
}

PixelBuffer resize_pixels(PixelsView source, int width, int height, Filter filter) {
  PixelBuffer out;
  if (source.empty() || width <= 0 || height <= 0 || !allocate_pixels(out, width, height))
    return out;
  // An unchanged size is copied exactly, without a pass through the filter.
  if (width == source.width && height == source.height)
    return copy_pixels(source);
  // Pad repeats the border pixels, so the filter does not blend the edges with transparency.
  draw_pixels(mutable_view(out), source,
              Affine::scaling(static_cast<double>(width) / source.width,
                              static_cast<double>(height) / source.height),
              filter, 1.0f, Edge::Pad);
  return out;
}

PixelBuffer rotate_pixels(PixelsView source, double degrees, Filter filter) {
  if (source.empty() || !std::isfinite(degrees))
    return {};
  const double w = source.width, h = source.height;
  // Turning about the centre keeps the corners' bounds centred on the origin, so moving by half
  // their size afterwards brings the top left to 0, 0. A 40 by 20 picture turned by 90 degrees has
  // bounds of 20 by 40.
  Affine m = Affine::translation(-w / 2, -h / 2).then(Affine::rotation(degrees * M_PI / 180));
  double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
  for (auto [cx, cy] : {std::pair{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}}) {
    m.map(cx, cy);
    left = std::min(left, cx), right = std::max(right, cx);
    top = std::min(top, cy), bottom = std::max(bottom, cy);
  }
  const double bw = right - left, bh = bottom - top;
  m = m.then(Affine::translation(bw / 2, bh / 2));
  PixelBuffer out;
  // The whole parts of the bounds, as the turned picture's size is defined; float noise on an
  // exact size (a square turned by 90) must not lose a pixel.
  if (!allocate_pixels(out, static_cast<int>(bw + 1e-9), static_cast<int>(bh + 1e-9)))
    return out;
  draw_pixels(mutable_view(out), source, m, filter);
  return out;
}

PixelBuffer turn_pixels(PixelsView source, double degrees, Filter filter) {
  if (!std::isfinite(degrees))
    return {};
  if (degrees == std::trunc(degrees) && std::fmod(degrees, 90) == 0) {
    static constexpr RotateFlip kQuarters[4] = {RotateFlip::None, RotateFlip::Rotate90,
                                                RotateFlip::Rotate180, RotateFlip::Rotate270};
    // The second fmod folds negative turns into 0 to 3: -90 gives -1, then 3, which is Rotate270;
    // 450 gives 5, then 1, which is Rotate90.
    const int quarter = static_cast<int>(std::fmod(std::fmod(degrees / 90, 4) + 4, 4));
    return rotate_flip(source, kQuarters[quarter]);
  }
  return rotate_pixels(source, degrees, filter);
}

void fit_size(int &width, int &height, int box_width, int box_height) {
  if (box_width <= 0 || box_height <= 0 || width <= 0 || height <= 0)
    return;
  // The tighter side decides: 400 by 300 in a box of 200 by 200 has ratio 2 and becomes 200 by
  // 150. A size that already fits is never enlarged.
  const double ratio =
      std::max(static_cast<double>(width) / box_width, static_cast<double>(height) / box_height);
  if (ratio <= 1)
    return;
  // At least one pixel stays: 1000 by 1 in 100 by 100 would otherwise round to a height of 0.
  width = std::max(1, static_cast<int>(std::nearbyint(width / ratio)));
  height = std::max(1, static_cast<int>(std::nearbyint(height / ratio)));
}

} // namespace plat::gfx
