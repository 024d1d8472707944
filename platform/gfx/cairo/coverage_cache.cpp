/*
 * Turns a path, an offset and a style into an A8 coverage mask, kept for later requests. Find
 * converts the points to fixed point, splits off the whole-pixel origin and looks the rest up in
 * m_entries. On a miss Render measures the shape, then draws it into a mask just large enough, and
 * Evict trims the list from its old end. A returned mask pointer stays good only while its entry
 * is in the list, so a later Find may end it.
 */
#include "platform/gfx/cairo/coverage_cache.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
namespace {

constexpr size_t kMaxEntries = 64;
constexpr size_t kMaxBytes = size_t{2} << 20;
// Bounds the area, not the sides: a 1000 x 50 mask passes, a 300 x 300 one does not.
constexpr int64_t kMaxMaskPixels = int64_t{256} * 256;
// Device coordinates beyond this many pixels are left to Cairo (its fixed point has 24 bits).
constexpr double kMaxCoordinate = 1 << 22;
constexpr int64_t kOne = 256; // one pixel in Cairo's 24.8 fixed point

// Cairo's conversion of a device coordinate to fixed point: to the nearest 1/256, ties to even.
bool ToFixed(double value, int64_t &out) {
  // Written as a negated comparison so that NaN is refused along with large values.
  if (!(std::fabs(value) < kMaxCoordinate))
    return false;
  out = static_cast<int64_t>(std::nearbyint(value * kOne));
  return true;
}

// Plain division rounds towards zero, so negative values are rounded away from it by hand: -300
// gives -(555 / 256) = -2, and -256 gives -1.
int64_t FloorPixel(int64_t fixed) {
  return fixed >= 0 ? fixed / kOne : -((-fixed + kOne - 1) / kOne);
}

uint64_t Mix(uint64_t hash, uint64_t value) {
  return (hash ^ value) * 0x100000001B3ull; // FNV-1a over whole words
}

cairo_line_cap_t ToCairo(LineCap cap) {
  return cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
         : cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                  : CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t ToCairo(LineJoin join) {
  return join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
         : join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                   : CAIRO_LINE_JOIN_MITER;
}

// The key's path on Cr, in device units shifted by (-Left, -Top) pixels: every value is a
// multiple of 1/256, so Cairo takes it exactly.
void Emit(cairo_t *cr, const std::vector<Path::Verb> &verbs, const std::vector<int64_t> &coords,
          int left, int top) {
  cairo_new_path(cr);
  // Counts points, not verbs: Move and Line take one, Cubic three, Close none. After Move, Cubic,
  // Close it stands at 4.
  size_t at = 0;
  // Dividing by 256 loses nothing in a double: coordinate 77 with left -1 gives 333 / 256 =
  // 1.30078125.
  auto x = [&](size_t i) { return static_cast<double>(coords[2 * i] - left * kOne) / kOne; };
  auto y = [&](size_t i) { return static_cast<double>(coords[2 * i + 1] - top * kOne) / kOne; };
  for (Path::Verb verb : verbs) {
    switch (verb) {
    case Path::Verb::Move:
      cairo_move_to(cr, x(at), y(at));
      ++at;
      break;
    case Path::Verb::Line:
      cairo_line_to(cr, x(at), y(at));
      ++at;
      break;
    case Path::Verb::Cubic:
      cairo_curve_to(cr, x(at), y(at), x(at + 1), y(at + 1), x(at + 2), y(at + 2));
      at += 3;
      break;
    case Path::Verb::Close:
      cairo_close_path(cr);
      break;
    }
  }
}

// Render calls this for both the measuring and the drawing context; with different settings the
// measured extents would not fit the drawn shape.
void SetUp(cairo_t *cr, const CoverageStyle &style) {
  cairo_set_antialias(cr, style.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, style.rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD
                                                          : CAIRO_FILL_RULE_WINDING);
  cairo_set_line_cap(cr, ToCairo(style.cap));
  cairo_set_line_join(cr, ToCairo(style.join));
  cairo_set_miter_limit(cr, style.miter_limit);
  cairo_set_line_width(cr, style.line_width);
}

} // namespace

std::optional<CoverageCache::Placed> CoverageCache::Find(const Path &path, double dx, double dy,
                                                         const CoverageStyle &style) {
  const std::span<const Path::Verb> verbs = path.verbs();
  if (std::find(verbs.begin(), verbs.end(), Path::Verb::Cubic) == verbs.end())
    return std::nullopt;
  // Device coordinates as Cairo computes them under a translation: the point plus the offset.
  m_coords.clear();
  int64_t min_x = INT64_MAX, min_y = INT64_MAX;
  for (const PointF &p : path.points()) {
    int64_t fx = 0, fy = 0;
    if (!ToFixed(p.x + dx, fx) || !ToFixed(p.y + dy, fy))
      return std::nullopt;
    m_coords.push_back(fx);
    m_coords.push_back(fy);
    min_x = std::min(min_x, fx);
    min_y = std::min(min_y, fy);
  }
  if (m_coords.empty())
    return std::nullopt;
  // The origin is the pixel holding the smallest coordinates, control points included. A smallest
  // x of 10.3 becomes 2637, so the origin is 10 and the key keeps 77. At 25.3 the key is 77 again
  // and the same mask serves.
  const int64_t origin_x = FloorPixel(min_x), origin_y = FloorPixel(min_y);
  uint64_t hash = 0xCBF29CE484222325ull;
  for (size_t i = 0; i < m_coords.size(); i += 2) {
    m_coords[i] -= origin_x * kOne;
    m_coords[i + 1] -= origin_y * kOne;
    hash =
        Mix(Mix(hash, static_cast<uint64_t>(m_coords[i])), static_cast<uint64_t>(m_coords[i + 1]));
  }
  for (Path::Verb verb : verbs)
    hash = Mix(hash, static_cast<uint64_t>(verb));

  // The hash only rejects quickly; the full comparison decides. Style is not hashed, so a fill and
  // a stroke of one path share a hash and differ here. All style fields count, even the pen of a
  // fill.
  auto same = [&](const Entry &e) {
    return e.hash == hash && e.style == style && e.coords == m_coords &&
           std::equal(e.verbs.begin(), e.verbs.end(), verbs.begin(), verbs.end());
  };
  auto found = std::find_if(m_entries.begin(), m_entries.end(), same);
  if (found == m_entries.end()) {
    Entry entry;
    entry.hash = hash;
    entry.style = style;
    entry.verbs.assign(verbs.begin(), verbs.end());
    entry.coords = m_coords;
    // A failed shape leaves no entry and no bytes counted, so the next request for it measures it
    // again.
    if (!Render(entry))
      return std::nullopt;
    m_bytes += entry.bytes;
    // The new entry goes to the front before Evict runs, because Evict never drops the front one.
    // Insertion invalidates iterators, hence the fresh one below.
    m_entries.insert(m_entries.begin(), std::move(entry));
    Evict();
    found = m_entries.begin();
  } else if (found != m_entries.begin()) {
    // Moves the hit to the front and shifts those before it back by one, keeping their order. The
    // surfaces stay where they are, as entries only hold pointers to them.
    std::rotate(m_entries.begin(), found, found + 1);
    found = m_entries.begin();
  }
  // The mask's own offset is added to the origin: with origin 10 and left -1 the mask goes to x =
  // 9.
  return Placed{found->mask.get(), static_cast<int>(origin_x + found->left),
                static_cast<int>(origin_y + found->top)};
}

bool CoverageCache::Render(Entry &entry) const {
  // The pixels the shape can touch, found on a 1 x 1 surface before any is allocated.
  CairoSurface probe(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  // Extents ignore the surface's size, so one pixel is enough. If the probe could not be made, the
  // context is in an error state, which the status check below catches.
  CairoContext measure(cairo_create(probe.get()));
  cairo_t *m = measure.get();
  SetUp(m, entry.style);
  Emit(m, entry.verbs, entry.coords, 0, 0);
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  if (entry.style.stroke)
    cairo_stroke_extents(m, &x1, &y1, &x2, &y2);
  else
    cairo_fill_extents(m, &x1, &y1, &x2, &y2);
  // Errors stick to a Cairo context, so one check covers all the calls above. An empty extent
  // means there is nothing to draw.
  if (cairo_status(m) != CAIRO_STATUS_SUCCESS || !(x2 > x1) || !(y2 > y1))
    return false;
  // One spare pixel on each side: extents are exact, coverage rounding is not their concern.
  const double left = std::floor(x1) - 1, top = std::floor(y1) - 1;
  const double width = std::ceil(x2) + 1 - left, height = std::ceil(y2) + 1 - top;
  // Tested as doubles, before the casts to int below, so that a huge extent cannot overflow them.
  // The spare pixels count towards the limit.
  if (!(width * height <= static_cast<double>(kMaxMaskPixels)))
    return false;
  entry.left = static_cast<int>(left);
  entry.top = static_cast<int>(top);
  entry.mask.reset(cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width),
                                              static_cast<int>(height)));
  if (cairo_surface_status(entry.mask.get()) != CAIRO_STATUS_SUCCESS)
    return false;
  CairoContext draw(cairo_create(entry.mask.get()));
  cairo_t *c = draw.get();
  SetUp(c, entry.style);
  // Shifting by left and top puts the shape's first touched pixel at (1, 1), inside the spare
  // border.
  Emit(c, entry.verbs, entry.coords, entry.left, entry.top);
  cairo_set_source_rgba(c, 0, 0, 0, 1);
  if (entry.style.stroke)
    cairo_stroke(c);
  else
    cairo_fill(c);
  cairo_surface_flush(entry.mask.get());
  if (cairo_status(c) != CAIRO_STATUS_SUCCESS)
    return false;
  // Uses the stride, since Cairo may pad rows beyond the width.
  entry.bytes = static_cast<size_t>(cairo_image_surface_get_stride(entry.mask.get())) *
                static_cast<size_t>(height);
  return true;
}

void CoverageCache::Evict() {
  // Both limits hold at once, oldest entries going first. The last entry is kept whatever its
  // size, since Find is about to return its mask.
  while (m_entries.size() > 1 && (m_entries.size() > kMaxEntries || m_bytes > kMaxBytes)) {
    m_bytes -= m_entries.back().bytes;
    m_entries.pop_back();
  }
}

} // namespace plat::gfx
