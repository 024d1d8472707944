/*
 * Offers small painting helpers on a pixel buffer: a flat fill, one line of text, and saving as
 * PNG. Text goes through the same placement code as the rest of the Pango text, then Cairo draws
 * it straight into the buffer's memory.
 */
#include "platform/gfx/simple_paint.h"

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/cairo/pango_text.h"
#include "platform/gfx/color.h"
#include "platform/gfx/image_codec.h"

#include <algorithm>

namespace plat::gfx {

void fill(PixelBuffer &target, uint32_t argb) {
  std::fill(target.pixels.begin(), target.pixels.end(), premultiply(argb));
}

int draw_text_line(PixelBuffer &target, std::string_view utf8, std::string_view family,
                   double size_px, uint32_t argb, int x, int y) {
  if (target.empty() || utf8.empty() || !(size_px > 0))
    return 0;
  CairoSurface surface = wrap_pixels(mutable_view(target));
  if (!surface)
    return 0;
  CairoContext cr(cairo_create(surface.get()));
  TextFormat format;
  format.wrap = false;
  format.measure_trailing_spaces = true;
  // The box has no size, so the point x, y is what the text is aligned against.
  const PlacedLayout placed = place_text(utf8, {std::string(family), static_cast<float>(size_px)},
                                         {static_cast<double>(x), static_cast<double>(y),
                                          static_cast<double>(x), static_cast<double>(y)},
                                         format);
  // Cairo takes colour that is not premultiplied, unlike the buffer that fill writes.
  cairo_set_source_rgba(cr.get(), red_of(argb) / 255.0, green_of(argb) / 255.0,
                        blue_of(argb) / 255.0, alpha_of(argb) / 255.0);
  cairo_move_to(cr.get(), placed.x, placed.y);
  pango_cairo_show_layout(cr.get(), placed.layout.get());
  cairo_surface_flush(surface.get());
  // Rounds to the nearest pixel, trailing blanks included, so 12.5 returns 13.
  return static_cast<int>(placed.bounds.width() + 0.5);
}

bool save_png(const PixelBuffer &source, const std::string &path) {
  return save_image_file(path, source.view(), ImageFormat::Png);
}

} // namespace plat::gfx
