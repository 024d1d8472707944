#include "platform/gfx/painter.h"

#include "platform/gfx/color.h"
#include "platform/gfx/hatch.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
namespace {

// Beyond this many rectangles a clip is kept as coverage instead.
constexpr size_t kMaxClipRects = 256;
// Surface coordinates beyond this are not drawn: the rasteriser's fixed-point numbers would wrap.
constexpr double kMaxSurfaceCoordinate = 1 << 22;

bool finite(const RectF &r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) &&
         std::isfinite(r.bottom);
}

RectF normalized(const RectF &r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
          std::max(r.top, r.bottom)};
}

bool empty(const RectF &r) { return !(r.right > r.left && r.bottom > r.top); }

RectF intersect(const RectF &a, const RectF &b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

// A minus B as up to four rectangles.
void subtract(const RectF &a, const RectF &b, std::vector<RectF> &out) {
  const RectF cut = intersect(a, b);
  if (empty(cut)) {
    out.push_back(a);
    return;
  }
  const RectF pieces[4] = {{a.left, a.top, a.right, cut.top},
                           {a.left, cut.bottom, a.right, a.bottom},
                           {a.left, cut.top, cut.left, cut.bottom},
                           {cut.right, cut.top, a.right, cut.bottom}};
  for (const RectF &p : pieces)
    if (!empty(p))
      out.push_back(p);
}

// Whether the transform maps rectangles to rectangles.
bool keeps_rectangles(const Affine &m) {
  return (m.m12 == 0 && m.m21 == 0) || (m.m11 == 0 && m.m22 == 0);
}

// A rectangle as the surface sees it under a transform that keeps rectangles.
RectF mapped(const Affine &m, const RectF &r) {
  RectF d = r;
  m.map(d.left, d.top);
  m.map(d.right, d.bottom);
  return normalized(d);
}

// A rectangle as a surface path.
Path rect_path(const Affine &m, const RectF &r) {
  Path path;
  path.add_rect(normalized(r));
  path.transform(m);
  return path;
}

bool usable(const Affine &m) {
  const double det = m.m11 * m.m22 - m.m12 * m.m21;
  return std::isfinite(m.m11) && std::isfinite(m.m12) && std::isfinite(m.m21) &&
         std::isfinite(m.m22) && std::isfinite(m.dx) && std::isfinite(m.dy) && std::isfinite(det) &&
         std::abs(det) > 1e-12;
}

bool has_stops(const std::vector<GradientStop> &stops) { return !stops.empty(); }

// Cairo walks a dash pattern in user units along the path it holds in fixed-point surface
// coordinates, so the rounding of every segment is measured through the inverse transform
// too: under a nearly flat transform a short arc walks billions of dashes. A pattern that
// would take more periods than this, or more than a few per surface pixel of the path, is drawn
// solid; that fine, its gaps cannot show.
constexpr double kMaxDashPeriods = 1 << 20;
constexpr double kMaxDashPeriodsPerPixel = 4;
// What the rounding to fixed point may add to a segment, in surface pixels (generously).
constexpr double kSegmentSlack = 1.0 / 64;
// How far a curve's segments may stray from it, in surface pixels (Cairo's default).
constexpr double kFlatness = 0.1;

// A stroke's path measured for its dashes: its length (curves by their control polygons) plus
// each segment's rounding slack, in user units as the inverse transform stretches the slack
// (HUGE_VAL for a transform that flattens), and in surface pixels.
struct DashReach {
  double user = 0, surface = 0;
};

// One walk over the user path, each point also mapped to the surface by M.
DashReach dash_reach(const Path &path, const Affine &m) {
  // The least and most the transform stretches a length (its singular values).
  const double sum = m.m11 * m.m11 + m.m12 * m.m12 + m.m21 * m.m21 + m.m22 * m.m22;
  const double det = std::abs(m.m11 * m.m22 - m.m12 * m.m21);
  const double most =
      std::sqrt((sum + std::sqrt(std::max(0.0, (sum - 2 * det) * (sum + 2 * det)))) / 2);
  const double least = most > 0 ? det / most : 0;
  auto distance = [](PointF a, PointF b) { return std::hypot(b.x - a.x, b.y - a.y); };
  auto map = [&m](PointF p) {
    m.map(p.x, p.y);
    return p;
  };
  // The user path or the surface one. A curve's segments follow its size on the surface: Stretch
  // is the most the mapping from the measured path to the surface stretches.
  struct Measure {
    double length = 0, segments = 0;
    PointF at, start;
  };
  Measure user, surface;
  auto line = [&distance](Measure &w, PointF to) {
    w.length += distance(w.at, to);
    w.segments += 1;
    w.at = to;
  };
  auto cubic = [&distance](Measure &w, PointF c1, PointF c2, PointF to, double stretch) {
    const double hull = distance(w.at, c1) + distance(c1, c2) + distance(c2, to);
    w.length += hull;
    w.segments += 1 + std::ceil(std::sqrt(hull * stretch / kFlatness));
    w.at = to;
  };
  const std::span<const PointF> points = path.points();
  size_t p = 0;
  for (Path::Verb verb : path.verbs()) {
    switch (verb) {
    case Path::Verb::Move:
      user.at = user.start = points[p];
      surface.at = surface.start = map(points[p]);
      ++p;
      break;
    case Path::Verb::Line:
      line(user, points[p]);
      line(surface, map(points[p]));
      ++p;
      break;
    case Path::Verb::Cubic:
      cubic(user, points[p], points[p + 1], points[p + 2], most);
      cubic(surface, map(points[p]), map(points[p + 1]), map(points[p + 2]), 1);
      p += 3;
      break;
    case Path::Verb::Close:
      line(user, user.start);
      line(surface, surface.start);
      break;
    }
  }
  return {least > 0 ? user.length + user.segments * kSegmentSlack / least : HUGE_VAL,
          surface.length + surface.segments * kSegmentSlack};
}

bool visible(const Paint &paint) {
  return std::visit(
      [](const auto &p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, SolidPaint>)
          return alpha_of(p.argb) != 0;
        else if constexpr (std::is_same_v<T, ImagePaint>)
          return !p.pixels.empty() && p.opacity > 0 && usable(p.placement);
        else if constexpr (std::is_same_v<T, HatchPaint>)
          return p.style >= 0 && p.style < kHatchStyleCount &&
                 (alpha_of(p.foreground) != 0 || alpha_of(p.background) != 0);
        else if constexpr (std::is_same_v<T, RadialGradientPaint>)
          return has_stops(p.stops) && usable(p.shape);
        else if constexpr (std::is_same_v<T, PathGradientPaint>)
          return has_stops(p.stops) && p.boundary.size() >= 3 && usable(p.transform);
        else
          return has_stops(p.stops);
      },
      paint);
}

} // namespace

Painter::Painter(int width, int height)
    : m_width(std::max(0, width)), m_height(std::max(0, height)) {}

Painter::~Painter() = default;

// Free slots keep the room of the states they held (a clip's rectangle list), so saving and
// restoring allocate nothing once warm.
bool Pen::dashed() const {
  return !dashes.empty() && std::all_of(dashes.begin(), dashes.end(), [](double d) {
    return std::isfinite(d) && d >= 0;
  }) && std::any_of(dashes.begin(), dashes.end(), [](double d) { return d > 0; });
}

int Painter::save() {
  for (size_t i = 0; i < m_saved.size(); ++i)
    if (!m_saved[i].used) {
      m_saved[i].state = m_state;
      m_saved[i].used = true;
      return static_cast<int>(i);
    }
  m_saved.push_back({m_state, true});
  return static_cast<int>(m_saved.size() - 1);
}

bool Painter::restore(int id) {
  if (id < 0 || id >= static_cast<int>(m_saved.size()) || !m_saved[id].used)
    return false;
  SavedState &slot = m_saved[id];
  std::swap(m_state, slot.state);
  slot.used = false;
  slot.state.clip.mask.reset(); // a mask may be large: not kept for a free slot
  return true;
}

int Painter::saved_count() const {
  return static_cast<int>(
      std::count_if(m_saved.begin(), m_saved.end(), [](const auto &s) { return s.used; }));
}

// --- clip ----------------------------------------------------------------------------------

// The clip's rectangle list keeps its room across frames: a scene that sets the same few
// rectangles each frame allocates nothing for them.
void Painter::reset_clip() {
  m_state.clip.kind = Clip::Kind::All;
  m_state.clip.rects.clear();
  m_state.clip.mask.reset();
}

void Painter::set_mask(const Path &surface_path, FillRule rule, ClipOp op) {
  std::shared_ptr<const ClipMask> mask = on_clip_mask(m_state.clip, surface_path, rule, op);
  if (!mask)
    return; // the back end could not build it: the clip stays
  reset_clip();
  m_state.clip.kind = Clip::Kind::Mask;
  m_state.clip.mask = std::move(mask);
}

void Painter::set_clip_rects(std::span<const RectF> rects) {
  const Affine &m = m_state.transform;
  if (!usable(m) || !std::all_of(rects.begin(), rects.end(), finite))
    return;
  if (keeps_rectangles(m) && rects.size() <= kMaxClipRects) {
    reset_clip();
    m_state.clip.kind = Clip::Kind::Rects;
    for (const RectF &r : rects) {
      const RectF d = intersect(mapped(m, r), surface());
      if (!empty(d))
        m_state.clip.rects.push_back(d);
    }
    return;
  }
  Path path;
  for (const RectF &r : rects)
    path.add_rect(normalized(r));
  path.transform(m);
  set_mask(path, FillRule::Winding, ClipOp::Replace);
}

void Painter::intersect_clip(const RectF &rect) {
  const Affine &m = m_state.transform;
  if (!usable(m) || !finite(rect))
    return;
  Clip &clip = m_state.clip;
  if (keeps_rectangles(m) && clip.kind != Clip::Kind::Mask) {
    const RectF d = mapped(m, rect);
    if (clip.kind == Clip::Kind::All) {
      clip.rects = {intersect(d, surface())};
      clip.kind = Clip::Kind::Rects;
    } else {
      for (RectF &r : clip.rects)
        r = intersect(r, d);
    }
    std::erase_if(clip.rects, [](const RectF &r) { return empty(r); });
    return;
  }
  set_mask(rect_path(m, rect), FillRule::Winding, ClipOp::Intersect);
}

void Painter::exclude_clip(const RectF &rect) {
  const Affine &m = m_state.transform;
  if (!usable(m) || !finite(rect))
    return;
  Clip &clip = m_state.clip;
  if (keeps_rectangles(m) && clip.kind != Clip::Kind::Mask) {
    const RectF d = mapped(m, rect);
    std::vector<RectF> before =
        clip.kind == Clip::Kind::All ? std::vector<RectF>{surface()} : std::move(clip.rects);
    std::vector<RectF> after;
    for (const RectF &r : before)
      subtract(r, d, after);
    if (after.size() <= kMaxClipRects) {
      clip.kind = Clip::Kind::Rects;
      clip.rects = std::move(after);
      return;
    }
    clip.kind = Clip::Kind::Rects;
    clip.rects = std::move(before); // too many pieces: cut the coverage instead
  }
  set_mask(rect_path(m, rect), FillRule::Winding, ClipOp::Exclude);
}

void Painter::clip_path(const Path &path, FillRule rule, ClipOp op) {
  const Affine &m = m_state.transform;
  if (!usable(m) || !path.is_finite())
    return;
  if (op == ClipOp::Unite && m_state.clip.kind == Clip::Kind::All)
    return; // already everything
  Path surface_path = path;
  surface_path.transform(m);
  set_mask(surface_path, rule, op);
}

bool Painter::clip_empty() const {
  const Clip &clip = m_state.clip;
  switch (clip.kind) {
  case Clip::Kind::All:
    return m_width == 0 || m_height == 0;
  case Clip::Kind::Rects:
    return clip.rects.empty();
  case Clip::Kind::Mask:
    return !clip.mask || clip.mask->bounds.empty();
  }
  return true;
}

IntRect Painter::clip_bounds() const {
  const IntRect surface{0, 0, m_width, m_height};
  const Clip &clip = m_state.clip;
  switch (clip.kind) {
  case Clip::Kind::All:
    return surface;
  case Clip::Kind::Rects: {
    IntRect out;
    for (const RectF &r : clip.rects)
      out =
          out.united({static_cast<int>(std::floor(r.left)), static_cast<int>(std::floor(r.top)),
                      static_cast<int>(std::ceil(r.right)), static_cast<int>(std::ceil(r.bottom))});
    return out.intersected(surface);
  }
  case Clip::Kind::Mask:
    return clip.mask ? clip.mask->bounds : IntRect{};
  }
  return {};
}

int Painter::clip_coverage(int x, int y) const {
  if (x < 0 || y < 0 || x >= m_width || y >= m_height)
    return 0;
  const Clip &clip = m_state.clip;
  switch (clip.kind) {
  case Clip::Kind::All:
    return 255;
  case Clip::Kind::Rects: {
    const double cx = x + 0.5, cy = y + 0.5;
    for (const RectF &r : clip.rects)
      if (cx >= r.left && cx < r.right && cy >= r.top && cy < r.bottom)
        return 255;
    return 0;
  }
  case Clip::Kind::Mask:
    if (!clip.mask || x >= clip.mask->width || y >= clip.mask->height)
      return 0;
    return clip.mask->coverage[static_cast<size_t>(y) * clip.mask->stride + x];
  }
  return 0;
}

// --- drawing -------------------------------------------------------------------------------

RectF Painter::surface() const {
  return {0, 0, static_cast<double>(m_width), static_cast<double>(m_height)};
}

bool Painter::can_draw() const { return usable(m_state.transform) && !clip_empty(); }

bool Painter::fits(const RectF &user) const {
  double xs[4] = {user.left, user.right, user.right, user.left};
  double ys[4] = {user.top, user.top, user.bottom, user.bottom};
  for (int i = 0; i < 4; ++i) {
    m_state.transform.map(xs[i], ys[i]);
    if (!(std::abs(xs[i]) < kMaxSurfaceCoordinate && std::abs(ys[i]) < kMaxSurfaceCoordinate))
      return false;
  }
  return true;
}

void Painter::clear(uint32_t argb) {
  if (m_width > 0 && m_height > 0)
    on_clear(argb);
}

void Painter::fill_rect(const RectF &rect, const Paint &paint) {
  if (!finite(rect) || empty(normalized(rect)))
    return;
  Path path;
  path.add_rect(rect);
  fill_path(path, paint, FillRule::Winding);
}

void Painter::fill_path(const Path &path, const Paint &paint, FillRule rule) {
  if (path.empty() || !path.is_finite() || !can_draw() || !visible(paint) || !fits(path.bounds()))
    return;
  on_fill(path, paint, rule);
}

void Painter::stroke_path(const Path &path, const Pen &pen, const Paint &paint) {
  if (path.empty() || !path.is_finite() || !(pen.width >= 0) || !std::isfinite(pen.width) ||
      !can_draw() || !visible(paint))
    return;
  RectF reach = path.bounds();
  reach.left -= pen.width, reach.top -= pen.width;
  reach.right += pen.width, reach.bottom += pen.width;
  if (!fits(reach))
    return;
  if (pen.dashed()) {
    double period = 0;
    for (double d : pen.dashes)
      period += d * pen.drawn_width();
    // A hairline's dashes are surface pixels along the path as the surface holds it.
    const DashReach along = dash_reach(path, m_state.transform);
    const double periods = (pen.width <= 0 ? along.surface : along.user) / period;
    if (!(periods <= kMaxDashPeriods) ||
        !(periods <= kMaxDashPeriodsPerPixel * along.surface + 64)) {
      // Every field but the dashes (a field added to Pen and missed here fails the build).
      const Pen solid{pen.width, pen.cap,         pen.join, pen.miter_limit,
                      {},        pen.dash_offset, pen.align};
      on_stroke(path, solid, paint);
      return;
    }
  }
  on_stroke(path, pen, paint);
}

void Painter::draw_image(PixelsView image, const RectF &src, const RectF &dst,
                         const ImageOptions &options) {
  if (image.empty() || !finite(src) || !finite(dst) || empty(src) || empty(normalized(dst)) ||
      !(options.opacity > 0) || !can_draw() || !fits(dst))
    return;
  on_draw_image(image, src, dst, options);
}

void Painter::fill_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                        const TextFormat &format, const Paint &paint) {
  if (utf8.empty() || !finite(box) || !can_draw() || !visible(paint) || !fits(box))
    return;
  on_fill_text(TextLayout(utf8, font, box, format), {}, paint);
}

void Painter::fill_text(const TextLayout &text, const Paint &paint, PointF offset) {
  if (text.empty() || !std::isfinite(offset.x) || !std::isfinite(offset.y) || !can_draw() ||
      !visible(paint))
    return;
  const RectF &b = text.box();
  if (!fits({b.left + offset.x, b.top + offset.y, b.right + offset.x, b.bottom + offset.y}))
    return;
  on_fill_text(text, offset, paint);
}

} // namespace plat::gfx
