/*
 * Draws gradients and rounded rectangles with plain Cairo calls on a caller's buffer. Each drawing
 * function wraps the pixels, makes a context for this one call, draws, and flushes so that the
 * buffer holds the result on return. When the pixels cannot be wrapped, the buffer is left as it
 * was.
 */
#include "platform/gfx/cairo/bench/bench_support.h"

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/color.h"

#include <algorithm>

namespace plat::gfx::bench {
namespace {

void set_stop(cairo_pattern_t *p, double offset, uint32_t argb) {
  cairo_pattern_add_color_stop_rgba(p, offset, red_of(argb) / 255.0, green_of(argb) / 255.0,
                                    blue_of(argb) / 255.0, alpha_of(argb) / 255.0);
}

} // namespace

void cairo_fill_linear_gradient(PixelBuffer &target, uint32_t from_argb, uint32_t to_argb) {
  CairoSurface surface = wrap_pixels(mutable_view(target));
  if (!surface)
    return;
  CairoContext cr(cairo_create(surface.get()));
  // The line runs straight down from y = 0 to the target's height, so the colour depends on y
  // alone: in a target 100 high, y = 50 is the even mix.
  CairoPattern pattern(cairo_pattern_create_linear(0, 0, 0, target.height));
  set_stop(pattern.get(), 0, from_argb);
  set_stop(pattern.get(), 1, to_argb);
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REFLECT);
  cairo_set_source(cr.get(), pattern.get());
  cairo_rectangle(cr.get(), 0, 0, target.width, target.height);
  cairo_fill(cr.get());
  cairo_surface_flush(surface.get());
}

void cairo_fill_round_rects(PixelBuffer &target, std::span<const RectF> rects, double radius,
                            uint32_t argb) {
  CairoSurface surface = wrap_pixels(mutable_view(target));
  if (!surface)
    return;
  CairoContext cr(cairo_create(surface.get()));
  cairo_t *c = cr.get();
  cairo_set_source_rgba(c, red_of(argb) / 255.0, green_of(argb) / 255.0, blue_of(argb) / 255.0,
                        alpha_of(argb) / 255.0);
  // One minus 0.5522847498, the usual cubic factor for a quarter circle, because the control
  // points below are measured from the corner: at radius 10 they lie about 4.48 from it.
  constexpr double k = 0.4477152502;
  for (const RectF &r : rects) {
    // Half the side is the most a corner may take: a 30 x 10 rectangle with radius 8 gets rx = 8
    // and ry = 5, an elliptical corner.
    const double rx = std::min(radius, r.width() / 2), ry = std::min(radius, r.height() / 2);
    cairo_move_to(c, r.left, r.top + ry);
    cairo_curve_to(c, r.left, r.top + k * ry, r.left + k * rx, r.top, r.left + rx, r.top);
    cairo_line_to(c, r.right - rx, r.top);
    cairo_curve_to(c, r.right - k * rx, r.top, r.right, r.top + k * ry, r.right, r.top + ry);
    cairo_line_to(c, r.right, r.bottom - ry);
    cairo_curve_to(c, r.right, r.bottom - k * ry, r.right - k * rx, r.bottom, r.right - rx,
                   r.bottom);
    cairo_line_to(c, r.left + rx, r.bottom);
    cairo_curve_to(c, r.left + k * rx, r.bottom, r.left, r.bottom - k * ry, r.left, r.bottom - ry);
    cairo_close_path(c);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_fill(c);
  }
  cairo_surface_flush(surface.get());
}

} // namespace plat::gfx::bench
