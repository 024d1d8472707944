#pragma once
// Internal: Cairo image surfaces over our pixel buffers, and owning handles for Cairo objects.
// Only sources under platform/gfx/cairo/ include this header.

#include "platform/gfx/affine.h"
#include "platform/gfx/raster.h"
#include "platform/gfx/resample.h"

#include <cairo.h>

#include <memory>

namespace plat::gfx {

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t *s) const { cairo_surface_destroy(s); }
};
struct CairoContextDeleter {
  void operator()(cairo_t *c) const { cairo_destroy(c); }
};
struct CairoPatternDeleter {
  void operator()(cairo_pattern_t *p) const { cairo_pattern_destroy(p); }
};
using CairoSurface = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;
using CairoContext = std::unique_ptr<cairo_t, CairoContextDeleter>;
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// A surface sharing the pixels (our layout is Cairo's ARGB32). Null for an empty view. A
// read-only view may be wrapped too: Cairo never writes to a surface used only as a source.
CairoSurface wrap_pixels(MutablePixels pixels);
CairoSurface wrap_pixels(PixelsView pixels);
// The pixels as an opaque surface: their alpha bytes are taken as 255.
CairoSurface wrap_opaque_pixels(PixelsView pixels);

// Our sampling filter and our row-vector transform in Cairo's terms.
cairo_filter_t cairo_filter(Filter filter);
cairo_matrix_t cairo_matrix(const Affine &m);

} // namespace plat::gfx
