/*
 * Reads an SVG from memory with librsvg, either to learn its natural size or to render it into a
 * new pixel buffer. Both entry points parse the data afresh and keep nothing between calls.
 * Failure is reported as false, and parser messages are dropped.
 */
#include "platform/gfx/svg_render.h"

#include "platform/gfx/cairo/cairo_surface.h"

#include <librsvg/rsvg.h>

#include <cmath>

namespace plat::gfx {
namespace {

struct HandleDeleter {
  void operator()(RsvgHandle *h) const { g_object_unref(h); }
};
using Handle = std::unique_ptr<RsvgHandle, HandleDeleter>;

Handle open_svg(std::span<const uint8_t> data) {
  if (data.empty())
    return nullptr;
  GError *error = nullptr;
  // No base file: relative references inside the picture have nothing to resolve against.
  RsvgHandle *handle = rsvg_handle_new_from_data(data.data(), data.size(), &error);
  if (error)
    g_error_free(error);
  return Handle(handle);
}

} // namespace

bool svg_size(std::span<const uint8_t> data, double &width, double &height) {
  Handle handle = open_svg(data);
  if (!handle)
    return false;
  gdouble w = 0, h = 0;
  // The outputs are written only after this test, so a failed call leaves the caller's values
  // alone. The negated comparisons catch NaN too.
  if (!rsvg_handle_get_intrinsic_size_in_pixels(handle.get(), &w, &h) || !(w > 0) || !(h > 0) ||
      !std::isfinite(w) || !std::isfinite(h))
    return false;
  width = w;
  height = h;
  return true;
}

bool render_svg(std::span<const uint8_t> data, int width, int height, PixelBuffer &out) {
  out = PixelBuffer();
  Handle handle = open_svg(data);
  // Rendering goes to a local buffer, and out, emptied above, receives it only on success; a
  // half-drawn picture never reaches the caller.
  PixelBuffer pixels;
  if (!handle || width <= 0 || height <= 0 || !allocate_pixels(pixels, width, height))
    return false;
  CairoSurface surface = wrap_pixels(mutable_view(pixels));
  if (!surface)
    return false;
  CairoContext cr(cairo_create(surface.get()));
  // The document is fitted to this rectangle, whatever its own size.
  const RsvgRectangle viewport{0, 0, static_cast<double>(width), static_cast<double>(height)};
  GError *error = nullptr;
  const bool ok = rsvg_handle_render_document(handle.get(), cr.get(), &viewport, &error);
  if (error)
    g_error_free(error);
  cairo_surface_flush(surface.get());
  if (!ok)
    return false;
  out = std::move(pixels);
  return true;
}

} // namespace plat::gfx
