/*
 * Puts Cairo image surfaces over pixel buffers without copying them, so a buffer must outlive the
 * surface made over it, and turns our filter and transform values into Cairo's.
 */
#include "platform/gfx/cairo/cairo_surface.h"

namespace plat::gfx {

CairoSurface wrap_pixels(MutablePixels pixels) {
  if (pixels.empty())
    return nullptr;
  // Our stride counts pixels and Cairo's counts bytes: a stride of 100 is passed as 400.
  CairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(pixels.data), CAIRO_FORMAT_ARGB32, pixels.width,
      pixels.height, pixels.stride * 4));
  // Cairo reports failure with a surface in an error state, not a null pointer, so only the status
  // tells.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return surface;
}

CairoSurface wrap_pixels(PixelsView pixels) {
  return wrap_pixels(MutablePixels{const_cast<uint32_t *>(pixels.data), pixels.width, pixels.height,
                                   pixels.stride});
}

CairoSurface wrap_opaque_pixels(PixelsView pixels) {
  if (pixels.empty())
    return nullptr;
  CairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(const_cast<uint32_t *>(pixels.data)), CAIRO_FORMAT_RGB24,
      pixels.width, pixels.height, pixels.stride * 4));
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return surface;
}

cairo_filter_t cairo_filter(Filter filter) {
  switch (filter) {
  case Filter::Nearest:
    return CAIRO_FILTER_NEAREST;
  case Filter::Bilinear:
    return CAIRO_FILTER_BILINEAR;
  case Filter::Good:
    return CAIRO_FILTER_GOOD;
  case Filter::Best:
    return CAIRO_FILTER_BEST;
  }
  return CAIRO_FILTER_GOOD;
}

cairo_matrix_t cairo_matrix(const Affine &m) {
  cairo_matrix_t c;
  // With row vectors x' = x * m11 + y * m21 + dx, so m12 fills Cairo's yx and m21 its xy.
  cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.dx, m.dy);
  return c;
}

} // namespace plat::gfx
