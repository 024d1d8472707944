/*
 * Fills a pixel buffer, draws text into it and saves it as PNG. Filling writes the words directly;
 * the other two wrap the buffer in a cairo surface that shares its memory, so drawn text lands in
 * the buffer with no copy back. Each call builds and drops its own surface, and no state is kept
 * between calls.
 */
#include "platform/gfx/simple_paint.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <memory>

namespace plat::gfx {
namespace {

// Half-transparent red 0x80FF0000 becomes 0x80800000, since 255 * 128 / 255 is 128.
uint32_t Premultiply(uint32_t argb) {
  const uint32_t a = argb >> 24;
  auto mul = [a](uint32_t c) { return c * a / 255; }; // truncating, as colour arithmetic does
  return a << 24 | mul((argb >> 16) & 0xFF) << 16 | mul((argb >> 8) & 0xFF) << 8 | mul(argb & 0xFF);
}

struct SurfaceDeleter {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct ContextDeleter {
  void operator()(cairo_t *c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;
using Context = std::unique_ptr<cairo_t, ContextDeleter>;

// The surface borrows the pixels, so the buffer must outlive it and must not reallocate meanwhile.
// The const_cast serves save_png, which only reads through the surface.
Surface Wrap(const PixelBuffer &buffer) {
  // Our buffers are exactly cairo's ARGB32 layout with a stride of width * 4.
  auto *data = reinterpret_cast<unsigned char *>(const_cast<uint32_t *>(buffer.pixels.data()));
  return Surface(cairo_image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, buffer.width,
                                                     buffer.height, buffer.width * 4));
}

} // namespace

void fill(PixelBuffer &target, uint32_t argb) {
  std::fill(target.pixels.begin(), target.pixels.end(), Premultiply(argb));
}

int draw_text_line(PixelBuffer &target, std::string_view utf8, std::string_view family,
                   double size_px, uint32_t argb, int x, int y) {
  if (target.empty() || utf8.empty() || size_px <= 0)
    return 0;
  Surface surface = Wrap(target);
  // Cairo reports failure through an error surface, not a null pointer, so the status is what must
  // be tested.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return 0;
  Context cr(cairo_create(surface.get()));
  PangoLayout *layout = pango_cairo_create_layout(cr.get());
  PangoFontDescription *font = pango_font_description_new();
  // A string_view need not end in a zero byte, which Pango's C string needs; the text itself is
  // passed with its length instead.
  const std::string family_name(family);
  pango_font_description_set_family(font, family_name.c_str());
  // Absolute size is in Pango units per pixel, not points, so the font does not depend on the
  // screen's resolution.
  pango_font_description_set_absolute_size(font, size_px * PANGO_SCALE);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  // Cairo takes straight colour and premultiplies it itself; passing it through Premultiply first
  // would darken it twice.
  cairo_set_source_rgba(cr.get(), ((argb >> 16) & 0xFF) / 255.0, ((argb >> 8) & 0xFF) / 255.0,
                        (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
  cairo_move_to(cr.get(), x, y);
  pango_cairo_show_layout(cr.get(), layout);
  int width = 0, height = 0;
  pango_layout_get_pixel_size(layout, &width, &height);
  pango_font_description_free(font);
  g_object_unref(layout);
  // Pending drawing must reach the shared memory before the caller reads the buffer.
  cairo_surface_flush(surface.get());
  return width;
}

bool save_png(const PixelBuffer &source, const std::string &path) {
  if (source.empty())
    return false;
  Surface surface = Wrap(source);
  return cairo_surface_status(surface.get()) == CAIRO_STATUS_SUCCESS &&
         cairo_surface_write_to_png(surface.get(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}

} // namespace plat::gfx
