#pragma once
// Internal: the coverage of curved shapes, rasterised once per shape and reused wherever the
// same shape is drawn again at a whole-pixel offset (a page of equal buttons and panels draws
// each outline once). Cairo's rasteriser works on 24.8 fixed-point device coordinates and is
// invariant under whole-pixel moves, so a shape's coverage is keyed by those coordinates taken
// relative to the shape's first pixel. Only sources under platform/gfx/cairo/ include this.

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/painter.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plat::gfx {

// How a shape's coverage is made: a fill by its rule, or a solid stroke by its pen.
struct CoverageStyle {
  bool stroke = false;
  FillRule rule = FillRule::EvenOdd;
  double line_width = 1;
  LineCap cap = LineCap::Flat;
  LineJoin join = LineJoin::Miter;
  double miter_limit = 10;
  bool antialias = true;
  friend bool operator==(const CoverageStyle &, const CoverageStyle &) = default;
};

class CoverageCache {
public:
  // A mask (Cairo A8, owned by the cache) and the device pixel its top-left corner goes to.
  struct Placed {
    cairo_surface_t *mask;
    int x, y;
  };

  // The coverage of Path moved by (Dx, Dy) into device space, made now or found again;
  // nothing for a path without curves (Cairo draws those cheaply), a coordinate out of range,
  // a mask above the size limit, or a failure inside Cairo.
  std::optional<Placed> Find(const Path &path, double dx, double dy, const CoverageStyle &style);

private:
  struct Entry {
    uint64_t hash = 0;
    CoverageStyle style;
    std::vector<Path::Verb> verbs;
    std::vector<int64_t> coords; // fixed point, relative to the key's first pixel
    int left = 0, top = 0;       // of the mask, in the key's pixels
    CairoSurface mask;
    size_t bytes = 0;
  };

  bool Render(Entry &entry) const;
  void Evict();

  std::vector<Entry> m_entries; // most recently used first
  size_t m_bytes = 0;
  // Scratch key of the current request, kept for its room.
  std::vector<int64_t> m_coords;
};

} // namespace plat::gfx
