/*
 * Wraps the caller's pixels as cairo surfaces without copying them, so the pixels must outlive the
 * surface.
 */
#include "platform/gfx/cairo_surface.h"

namespace plat::gfx {

CairoSurface wrap_pixels(MutablePixels pixels) {
  if (pixels.empty())
    return nullptr;
  CairoSurface surface(cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char *>(pixels.data), CAIRO_FORMAT_ARGB32, pixels.width,
      pixels.height, pixels.stride * 4));
  // Cairo reports failure through an error surface, not null.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return nullptr;
  return surface;
}

CairoSurface wrap_pixels(PixelsView pixels) {
  // Drawing on this surface would write into the const pixels.
  return wrap_pixels(MutablePixels{const_cast<uint32_t *>(pixels.data), pixels.width, pixels.height,
                                   pixels.stride});
}

} // namespace plat::gfx
