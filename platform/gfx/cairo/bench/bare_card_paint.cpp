/*
 * Paints one fixed picture straight into the caller's pixels: a clear to transparent, then a dark
 * blue rounded rectangle, then two lines of white text over it.
 */
#include "platform/gfx/cairo/bench/bare_card_paint.h"

#include <cairo.h>

#include <cmath>

namespace plat::gfx::bench {

void paint_bare_card(uint32_t *pixels, int width, int height) {
  cairo_surface_t *surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(pixels), CAIRO_FORMAT_ARGB32, width, height, width * 4);
  cairo_t *cr = cairo_create(surface);
  // Replaces pixels instead of blending; under OVER the transparent paint would leave old content
  // standing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_rgba(cr, 0, 0, 0, 0);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  // The margins are 8 at left and top and 16 at right and bottom: a width of 400 gives w = 376 and
  // a right edge at 384.
  const double x = 8, y = 8, w = width - 24, h = height - 24, r = 14;
  cairo_new_sub_path(cr);
  // y grows downwards, so -M_PI / 2 is the top; Cairo joins each arc to the one before with a
  // straight side.
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0x1E / 255.0, 0x3A / 255.0, 0x5F / 255.0);
  cairo_fill(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 44);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_move_to(cr, 148, 84);
  cairo_show_text(cr, "Tamsel");
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  cairo_move_to(cr, 150, 110);
  cairo_show_text(cr, "A bare window painted with Cairo.");
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  cairo_surface_destroy(surface);
}

} // namespace plat::gfx::bench
