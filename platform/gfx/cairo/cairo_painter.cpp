// The painter's Cairo back end. Cairo draws on our pixels directly (its ARGB32 layout is ours);
// what Cairo lacks is built here: clips combined from any shapes as coverage masks, path
// gradients as mesh patterns, pictures tiled with one-axis flips, hatch tiles, hairline pens
// and inset pens.

#include "platform/gfx/cairo/cairo_surface.h"
#include "platform/gfx/cairo/coverage_cache.h"
#include "platform/gfx/cairo/pango_text.h"
#include "platform/gfx/color.h"
#include "platform/gfx/hatch.h"
#include "platform/gfx/painter.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace plat::gfx {
namespace {

// The largest region path_region makes: sides, and pixels in all.
constexpr int kMaxRegionSide = 32766;
// A region's mask takes about one byte a pixel, so this bound of 67,108,864 pixels keeps it near
// 64 MiB. The side limit alone would allow 32766 x 32766, over a billion.
constexpr int64_t kMaxRegionPixels = int64_t{1} << 26;

cairo_matrix_t to_cairo(const Affine &m) { return cairo_matrix(m); }

double miter_limit(const Pen &pen) {
  return std::isfinite(pen.miter_limit) && pen.miter_limit >= 1 ? pen.miter_limit : 10;
}

// Replays the verbs against a single run of points: Move and Line take one, Cubic takes three,
// Close none, so Move, Line, Cubic, Close uses five. Cairo transforms each point as it is added,
// so the matrix must be set before the call; changing it afterwards does not move the path, which
// on_stroke relies on for hairlines.
void emit(cairo_t *cr, const Path &path) {
  cairo_new_path(cr);
  const std::span<const PointF> pts = path.points();
  size_t at = 0;
  for (Path::Verb verb : path.verbs()) {
    switch (verb) {
    case Path::Verb::Move:
      cairo_move_to(cr, pts[at].x, pts[at].y);
      ++at;
      break;
    case Path::Verb::Line:
      cairo_line_to(cr, pts[at].x, pts[at].y);
      ++at;
      break;
    case Path::Verb::Cubic:
      cairo_curve_to(cr, pts[at].x, pts[at].y, pts[at + 1].x, pts[at + 1].y, pts[at + 2].x,
                     pts[at + 2].y);
      at += 3;
      break;
    case Path::Verb::Close:
      cairo_close_path(cr);
      break;
    }
  }
}

cairo_fill_rule_t to_cairo(FillRule rule) {
  return rule == FillRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_extend_t to_cairo(Extend extend) {
  switch (extend) {
  case Extend::None:
    return CAIRO_EXTEND_NONE;
  case Extend::Pad:
    return CAIRO_EXTEND_PAD;
  case Extend::Repeat:
    return CAIRO_EXTEND_REPEAT;
  case Extend::Reflect:
    return CAIRO_EXTEND_REFLECT;
  }
  return CAIRO_EXTEND_NONE;
}

void set_rgba(cairo_t *cr, uint32_t argb) {
  cairo_set_source_rgba(cr, red_of(argb) / 255.0, green_of(argb) / 255.0, blue_of(argb) / 255.0,
                        alpha_of(argb) / 255.0);
}

// NaN fails the comparison and becomes 0, which also keeps the sort in full_stops well defined;
// 1.7 becomes 1 and -0.2 becomes 0.
float clamped_offset(float offset) { return offset >= 0 ? std::min(offset, 1.0f) : 0.0f; }

void add_stop(cairo_pattern_t *p, double offset, uint32_t argb) {
  cairo_pattern_add_color_stop_rgba(p, offset, red_of(argb) / 255.0, green_of(argb) / 255.0,
                                    blue_of(argb) / 255.0, alpha_of(argb) / 255.0);
}

// Stops sorted by offset (equal offsets keep their order), offsets held to 0..1, and the first
// and last colours repeated at 0 and 1 when the stops end short of them.
std::vector<GradientStop> full_stops(const std::vector<GradientStop> &stops) {
  // There must be at least one stop, since the end colours are read from the list. One stop at 0.4
  // comes back as three of its colour, at 0, 0.4 and 1; the two extra places are reserved for such
  // ends.
  std::vector<GradientStop> out;
  out.reserve(stops.size() + 2);
  for (GradientStop s : stops) {
    s.offset = clamped_offset(s.offset);
    out.push_back(s);
  }
  // Two stops at the same offset make a hard edge, and their order says which colour is on which
  // side; an unstable sort could swap them.
  std::stable_sort(out.begin(), out.end(), [](const GradientStop &a, const GradientStop &b) {
    return a.offset < b.offset;
  });
  if (out.front().offset > 0)
    out.insert(out.begin(), {out.front().argb, 0});
  if (out.back().offset < 1)
    out.push_back({out.back().argb, 1});
  return out;
}

// Cairo's pattern matrices run from user space to the pattern, the reverse of a placement. A
// transform that flattens everything, such as a scale of 0, has no inverse and gives false, and
// the paint then draws nothing.
bool invert(const Affine &m, cairo_matrix_t &out) {
  out = to_cairo(m);
  return cairo_matrix_invert(&out) == CAIRO_STATUS_SUCCESS;
}

// A picture twice as wide (FlipX) or twice as high, the second half mirrored: one tile of a
// fill that mirrors every other tile along one axis.
PixelBuffer mirrored_tile(PixelsView source, bool across_x) {
  PixelBuffer tile;
  const int w = across_x ? source.width * 2 : source.width;
  const int h = across_x ? source.height : source.height * 2;
  if (!allocate_pixels(tile, w, h))
    return {};
  for (int y = 0; y < source.height; ++y)
    for (int x = 0; x < source.width; ++x) {
      // Each pixel is written twice, once from either end: a row a b c becomes a b c c b a, which
      // then repeats without a seam.
      const uint32_t p = source.at(x, y);
      tile.at(x, y) = p;
      if (across_x)
        tile.at(w - 1 - x, y) = p;
      else
        tile.at(x, h - 1 - y) = p;
    }
  return tile;
}

// What a paint draws with: a solid colour, or a pattern (with the pixels it reads, when made
// here), and the opacity pictures are drawn at.
struct Source {
  bool solid = false;
  uint32_t argb = 0;
  // Members are destroyed in reverse order, so the pattern goes before the surface it reads and
  // the surface before the pixels under it. Keep backing, surface and pattern in this order.
  PixelBuffer backing;
  CairoSurface surface;
  CairoPattern pattern;
  float opacity = 1;
  // A picture drawn once: its area in user space, outside which nothing is drawn (its edge
  // pixels are continued for sampling, so the edges stay sharp).
  std::optional<Affine> picture_area;

  // Clips to the picture's area, when drawn once; the current path is lost.
  void clip(cairo_t *cr) const {
    if (!picture_area)
      return;
    cairo_matrix_t saved;
    cairo_get_matrix(cr, &saved);
    const cairo_matrix_t area = to_cairo(*picture_area);
    cairo_transform(cr, &area);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 1, 1);
    // Cairo fixes path points in device space as they are added, so the matrix can go back before
    // the clip without moving the rectangle.
    cairo_set_matrix(cr, &saved);
    cairo_clip(cr);
  }

  void apply(cairo_t *cr) const {
    if (solid)
      set_rgba(cr, argb);
    else
      cairo_set_source(cr, pattern.get());
  }
};

bool make_linear(const LinearGradientPaint &p, Source &out) {
  if (p.start == p.end)
    return false; // no direction: nothing to draw
  out.pattern.reset(cairo_pattern_create_linear(p.start.x, p.start.y, p.end.x, p.end.y));
  for (const GradientStop &s : full_stops(p.stops))
    add_stop(out.pattern.get(), s.offset, s.argb);
  cairo_pattern_set_extend(out.pattern.get(), to_cairo(p.extend));
  return true;
}

bool make_radial(const RadialGradientPaint &p, Source &out) {
  cairo_matrix_t m;
  // The shape places the unit circle; its inverse brings a user point back to that circle, where
  // the distance from the centre is the gradient's position.
  if (!invert(p.shape, m))
    return false;
  out.pattern.reset(cairo_pattern_create_radial(0, 0, 0, 0, 0, 1));
  // Cairo counts from the centre outwards.
  const std::vector<GradientStop> stops = full_stops(p.stops);
  // Offsets here count from the rim, so 0.25 becomes 0.75. Walking backwards adds them in rising
  // order and also turns round equal offsets, so a hard edge keeps its colours on the right sides.
  for (auto it = stops.rbegin(); it != stops.rend(); ++it)
    add_stop(out.pattern.get(), 1 - it->offset, it->argb);
  cairo_pattern_set_extend(out.pattern.get(), CAIRO_EXTEND_NONE);
  cairo_pattern_set_matrix(out.pattern.get(), &m);
  return true;
}

// Rings of four-sided patches between copies of the boundary shrunk towards the centre, one
// ring per pair of neighbouring stops, so the colour runs linearly along every ray.
bool make_path_gradient(const PathGradientPaint &p, Source &out) {
  std::vector<PointF> boundary = p.boundary;
  PointF center = p.center;
  for (PointF &b : boundary)
    p.transform.map(b.x, b.y);
  p.transform.map(center.x, center.y);
  const std::vector<GradientStop> stops = full_stops(p.stops);
  out.pattern.reset(cairo_pattern_create_mesh());
  cairo_pattern_t *mesh = out.pattern.get();
  // t = 0 gives the boundary point and t = 1 the centre: from (0, 0) towards (10, 20), t = 0.25 is
  // (2.5, 5).
  auto toward = [&](const PointF &q, double t) {
    return PointF{q.x + (center.x - q.x) * t, q.y + (center.y - q.y) * t};
  };
  auto corner = [&](unsigned index, uint32_t argb) {
    cairo_mesh_pattern_set_corner_color_rgba(mesh, index, red_of(argb) / 255.0,
                                             green_of(argb) / 255.0, blue_of(argb) / 255.0,
                                             alpha_of(argb) / 255.0);
  };
  const size_t n = boundary.size();
  for (size_t k = 0; k + 1 < stops.size(); ++k) {
    const GradientStop &outer = stops[k], &inner = stops[k + 1];
    // Equal offsets would make a ring without area. Skipping it leaves a hard edge, because the
    // next ring starts with the second stop's colour.
    if (!(inner.offset > outer.offset))
      continue;
    for (size_t j = 0; j < n; ++j) {
      const PointF &a = boundary[j], &b = boundary[(j + 1) % n];
      const PointF pa = toward(a, outer.offset), pb = toward(b, outer.offset);
      const PointF pc = toward(b, inner.offset), pd = toward(a, inner.offset);
      // Corners 0 to 3 are pa, pb, pc, pd in the order drawn, and Cairo adds the fourth side when
      // the patch ends. At an inner offset of 1, pc and pd meet in the centre and the patch is a
      // triangle.
      cairo_mesh_pattern_begin_patch(mesh);
      cairo_mesh_pattern_move_to(mesh, pa.x, pa.y);
      cairo_mesh_pattern_line_to(mesh, pb.x, pb.y);
      cairo_mesh_pattern_line_to(mesh, pc.x, pc.y);
      cairo_mesh_pattern_line_to(mesh, pd.x, pd.y);
      corner(0, outer.argb), corner(1, outer.argb), corner(2, inner.argb), corner(3, inner.argb);
      cairo_mesh_pattern_end_patch(mesh);
    }
  }
  return true;
}

bool make_image(const ImagePaint &p, Source &out) {
  cairo_matrix_t m;
  if (!invert(p.placement, m))
    return false;
  PixelsView pixels = p.pixels;
  cairo_extend_t extend = CAIRO_EXTEND_REPEAT;
  switch (p.wrap) {
  case Wrap::Tile:
    break;
  case Wrap::TileFlipX:
  case Wrap::TileFlipY:
    // CAIRO_EXTEND_REFLECT mirrors along both axes at once, so a flip along one axis is baked into
    // a doubled tile and plainly repeated. The pixels live in out.backing, which the surface below
    // goes on reading.
    out.backing = mirrored_tile(pixels, p.wrap == Wrap::TileFlipX);
    if (out.backing.empty())
      return false;
    pixels = out.backing.view();
    break;
  case Wrap::TileFlipXY:
    extend = CAIRO_EXTEND_REFLECT;
    break;
  case Wrap::Clamp:
    extend = CAIRO_EXTEND_PAD;
    // Maps the unit square to the picture's rectangle and then to its place: for 200 x 100 pixels,
    // (1, 1) goes to (200, 100) before the placement acts. Source::clip draws that square.
    out.picture_area = Affine::scaling(pixels.width, pixels.height).then(p.placement);
    break;
  }
  out.surface = wrap_pixels(pixels);
  if (!out.surface)
    return false;
  out.pattern.reset(cairo_pattern_create_for_surface(out.surface.get()));
  cairo_pattern_set_matrix(out.pattern.get(), &m);
  cairo_pattern_set_extend(out.pattern.get(), extend);
  cairo_pattern_set_filter(out.pattern.get(), cairo_filter(p.filter));
  out.opacity = std::min(p.opacity, 1.0f);
  return true;
}

// With a transform that doubles, user x = 5 lies at device x = 10, and the pattern matrix turns 5
// into 10 too, so the tile is read by device pixel. Nearest sampling then takes its pixels
// unmixed.
bool make_hatch(const HatchPaint &p, const cairo_matrix_t &ctm, Source &out) {
  out.backing = hatch_tile(p.style, p.foreground, p.background);
  out.surface = wrap_pixels(mutable_view(out.backing));
  if (!out.surface)
    return false;
  out.pattern.reset(cairo_pattern_create_for_surface(out.surface.get()));
  // Pattern space is the surface's: the tiles stay put whatever the transform.
  cairo_pattern_set_matrix(out.pattern.get(), &ctm);
  cairo_pattern_set_extend(out.pattern.get(), CAIRO_EXTEND_REPEAT);
  cairo_pattern_set_filter(out.pattern.get(), CAIRO_FILTER_NEAREST);
  return true;
}

// The source of a paint under the transform Ctm; false when it draws nothing.
bool make_source(const Paint &paint, const cairo_matrix_t &ctm, Source &out) {
  bool ok = std::visit(
      [&](const auto &p) {
        using T = std::decay_t<decltype(p)>;
        if constexpr (std::is_same_v<T, SolidPaint>) {
          out.solid = true;
          out.argb = p.argb;
          return true;
        } else if constexpr (std::is_same_v<T, LinearGradientPaint>) {
          return make_linear(p, out);
        } else if constexpr (std::is_same_v<T, RadialGradientPaint>) {
          return make_radial(p, out);
        } else if constexpr (std::is_same_v<T, PathGradientPaint>) {
          return make_path_gradient(p, out);
        } else if constexpr (std::is_same_v<T, ImagePaint>) {
          return make_image(p, out);
        } else {
          return make_hatch(p, ctm, out);
        }
      },
      paint);
  return ok && (out.solid || cairo_pattern_status(out.pattern.get()) == CAIRO_STATUS_SUCCESS);
}

// --- coverage masks ------------------------------------------------------------------------

// Coverage of Width x Height; null for a size Cairo cannot make a surface of.
std::shared_ptr<ClipMask> new_mask(int width, int height) {
  // Cairo gives -1 for a width it cannot handle, and rounds A8 rows up to a multiple of 4 bytes:
  // width 5 has stride 8. Rows must therefore be stepped by stride, not width.
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
  if (width <= 0 || height <= 0 || stride <= 0)
    return nullptr;
  auto mask = std::make_shared<ClipMask>();
  mask->width = width;
  mask->height = height;
  mask->stride = stride;
  mask->coverage.assign(static_cast<size_t>(mask->stride) * height, 0);
  return mask;
}

// The surface borrows the mask's bytes, so the mask must outlive it. Cairo asks for a writable
// pointer, hence the cast; masks that are const at the call serve only as sources.
CairoSurface mask_surface(const ClipMask &mask) {
  return CairoSurface(
      cairo_image_surface_create_for_data(const_cast<uint8_t *>(mask.coverage.data()),
                                          CAIRO_FORMAT_A8, mask.width, mask.height, mask.stride));
}

void find_bounds(ClipMask &mask) {
  // The bounds start inside out, so the first covered row sets them and a mask with no coverage
  // ends with right <= left, which gives an empty rectangle.
  int left = mask.width, top = mask.height, right = 0, bottom = 0;
  for (int y = 0; y < mask.height; ++y) {
    const uint8_t *row = mask.coverage.data() + static_cast<size_t>(y) * mask.stride;
    int x0 = 0;
    while (x0 < mask.width && row[x0] == 0)
      ++x0;
    if (x0 == mask.width)
      continue;
    // Stops just past x0 at the latest, as that pixel is covered. Right and bottom are exclusive:
    // pixels 3 to 6 covered give 3 and 7.
    int x1 = mask.width;
    while (row[x1 - 1] == 0)
      --x1;
    left = std::min(left, x0), right = std::max(right, x1);
    top = std::min(top, y), bottom = y + 1;
  }
  mask.bounds = right > left ? IntRect{left, top, right, bottom} : IntRect{};
}

// --- the painter ---------------------------------------------------------------------------

class CairoPainter final : public Painter {
public:
  CairoPainter(MutablePixels target, CairoSurface surface)
      : Painter(target.width, target.height), m_target(target), m_surface(std::move(surface)),
        m_cr(cairo_create(m_surface.get())) {}

  bool ok() const { return cairo_status(m_cr.get()) == CAIRO_STATUS_SUCCESS; }

protected:
  void on_clear(uint32_t argb) override {
    // fill_pixels writes behind Cairo's back: the flush ends Cairo's pending work first, and the
    // mark afterwards tells it to drop what it knew of the pixels. Neither clip nor transform is
    // consulted, so the whole target is filled.
    cairo_surface_flush(m_surface.get());
    fill_pixels(m_target, premultiply(argb));
    cairo_surface_mark_dirty(m_surface.get());
  }

  void on_fill(const Path &path, const Paint &paint, FillRule rule) override {
    // Scope must come first: it sets the clip and transform that the rest draws under, and its
    // destructor finishes the drawing on every return below.
    Scope scope(*this);
    cairo_t *cr = m_cr.get();
    Source source;
    if (!make_source(paint, scope.ctm, source))
      return;
    if (cached_coverage(scope, path, source, CoverageStyle{.rule = rule}))
      return;
    source.clip(cr);
    emit(cr, path);
    cairo_set_fill_rule(cr, to_cairo(rule));
    source.apply(cr);
    // Cairo's fill takes no opacity, so the shape becomes a clip and the source is painted through
    // it; Scope's restore lifts that clip again.
    if (source.opacity < 1) {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, source.opacity);
    } else {
      cairo_fill(cr);
    }
  }

  void on_stroke(const Path &path, const Pen &pen, const Paint &paint) override {
    Scope scope(*this);
    cairo_t *cr = m_cr.get();
    Source source;
    if (!make_source(paint, scope.ctm, source))
      return;
    const bool hairline = pen.width <= 0;
    const double width = pen.drawn_width();
    // The style handed over says nothing of dashes or alignment, so pens that use them must not
    // reach the cache: they would match a plain line's coverage.
    if (!pen.dashed() && pen.align == PenAlign::Center &&
        cached_coverage(scope, path, source,
                        CoverageStyle{.stroke = true,
                                      .line_width = width,
                                      .cap = pen.cap,
                                      .join = pen.join,
                                      .miter_limit = miter_limit(pen)}))
      return;
    source.clip(cr);
    emit(cr, path);
    source.apply(cr); // locks the pattern to user space before a hairline leaves it
    cairo_set_line_cap(cr, pen.cap == LineCap::Round    ? CAIRO_LINE_CAP_ROUND
                           : pen.cap == LineCap::Square ? CAIRO_LINE_CAP_SQUARE
                                                        : CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, pen.join == LineJoin::Round   ? CAIRO_LINE_JOIN_ROUND
                            : pen.join == LineJoin::Bevel ? CAIRO_LINE_JOIN_BEVEL
                                                          : CAIRO_LINE_JOIN_MITER);
    cairo_set_miter_limit(cr, miter_limit(pen));
    if (pen.dashed()) {
      std::vector<double> lengths;
      // Dash lengths count in pen widths: with width 3, dashes of 2 and 1 become 6 on and 3 off.
      // The offset scales alike, and one that is not finite becomes 0.
      for (double d : pen.dashes)
        lengths.push_back(d * width);
      const double offset = std::isfinite(pen.dash_offset) ? pen.dash_offset * width : 0;
      cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()), offset);
    }
    double line_width = width;
    // Clipped to the path's inside, a line of doubled width shows its inner half: width 4 is
    // stroked at 8, and 4 remain within the edge. Preserving keeps the path for the stroke.
    if (pen.align == PenAlign::Inset) {
      cairo_clip_preserve(cr); // the outer half falls away
      line_width *= 2;
    }
    // The path is already fixed in device space; only the line width is still read through the
    // matrix when stroking, so identity makes it pixels.
    if (hairline)
      cairo_identity_matrix(cr);
    cairo_set_line_width(cr, line_width);
    if (source.opacity < 1) {
      cairo_push_group(cr);
      source.apply(cr);
      cairo_stroke(cr);
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, source.opacity);
    } else {
      cairo_stroke(cr);
    }
  }

  void on_draw_image(PixelsView image, const RectF &src_rect, const RectF &dst,
                     const ImageOptions &options) override {
    Scope scope(*this);
    cairo_t *cr = m_cr.get();
    RectF src = src_rect;
    PixelBuffer adjusted;
    // The colour change works on a copy of the whole pixels that src touches, so the caller's
    // picture stays as it was: src from 2.3 to 5.1 copies columns 2 to 5, and after the shift
    // below src runs from 0.3 to 3.1.
    if (options.color || options.gamma != 1) {
      auto held = [](double v, int side) {
        return static_cast<int>(std::clamp(v, 0.0, 1.0 * side));
      };
      const IntRect area{
          held(std::floor(src.left), image.width), held(std::floor(src.top), image.height),
          held(std::ceil(src.right), image.width), held(std::ceil(src.bottom), image.height)};
      if (area.empty())
        return;
      adjusted = copy_rect(image, area);
      if (adjusted.empty())
        return;
      apply_color_matrix(mutable_view(adjusted), options.color.value_or(ColorMatrix::identity()),
                         options.gamma);
      image = adjusted.view();
      src.left -= area.left, src.right -= area.left;
      src.top -= area.top, src.bottom -= area.top;
    }
    // An opaque picture padded at its edges is opaque everywhere it is sampled, so Cairo may
    // copy it instead of blending it.
    const bool opaque =
        options.opaque && options.edge == Edge::Pad && adjusted.empty() && !(options.opacity < 1);
    CairoSurface surface = opaque ? wrap_opaque_pixels(image) : wrap_pixels(image);
    if (!surface)
      return;
    CairoPattern pattern(cairo_pattern_create_for_surface(surface.get()));
    // Picture pixels per user unit, negative when dst runs right to left, which mirrors the
    // picture: src 0 to 100 over dst 300 to 100 gives sx = -0.5 and an offset of 150, so x = 300
    // reads 0 and x = 100 reads 100.
    const double sx = src.width() / (dst.right - dst.left);
    const double sy = src.height() / (dst.bottom - dst.top);
    cairo_matrix_t m;
    cairo_matrix_init(&m, sx, 0, 0, sy, src.left - dst.left * sx, src.top - dst.top * sy);
    cairo_pattern_set_matrix(pattern.get(), &m);
    cairo_pattern_set_filter(pattern.get(), cairo_filter(options.filter));
    cairo_pattern_set_extend(pattern.get(),
                             options.edge == Edge::Pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);
    cairo_new_path(cr);
    cairo_rectangle(cr, std::min(dst.left, dst.right), std::min(dst.top, dst.bottom),
                    std::abs(dst.right - dst.left), std::abs(dst.bottom - dst.top));
    cairo_set_source(cr, pattern.get());
    if (options.opacity < 1) {
      cairo_clip(cr);
      cairo_paint_with_alpha(cr, options.opacity);
    } else {
      cairo_fill(cr);
    }
  }

  void on_fill_text(const TextLayout &text, PointF offset, const Paint &paint) override {
    Scope scope(*this);
    cairo_t *cr = m_cr.get();
    Source source;
    if (!make_source(paint, scope.ctm, source))
      return;
    const PlacedLayout &placed = *text.placed();
    source.clip(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, placed.x + offset.x, placed.y + offset.y);
    if (source.opacity < 1) {
      cairo_push_group(cr);
      source.apply(cr);
      pango_cairo_show_layout(cr, placed.layout.get());
      cairo_pop_group_to_source(cr);
      cairo_paint_with_alpha(cr, source.opacity);
    } else {
      source.apply(cr);
      pango_cairo_show_layout(cr, placed.layout.get());
    }
  }

  // Builds a fresh mask the size of the target and leaves the current clip unchanged. No transform
  // is set on the mask's context, so the path must already be in pixels. Partial coverage combines
  // in proportion, which keeps soft edges: where both are 0.5, Unite gives 0.75, Intersect 0.25
  // and Exclude 0.25. Null means that Cairo failed.
  std::shared_ptr<const ClipMask> on_clip_mask(const Clip &current, const Path &path, FillRule rule,
                                               ClipOp op) override {
    std::shared_ptr<ClipMask> mask = new_mask(width(), height());
    CairoSurface surface = mask_surface(*mask);
    CairoContext cr(cairo_create(surface.get()));
    cairo_t *c = cr.get();
    cairo_set_antialias(c, state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    // Fills with whatever operator is set at the time, so Exclude must choose its operator before
    // calling it.
    auto fill_shape = [&] {
      emit(c, path);
      cairo_set_fill_rule(c, to_cairo(rule));
      cairo_set_source_rgba(c, 0, 0, 0, 1);
      cairo_fill(c);
    };
    switch (op) {
    case ClipOp::Replace:
      fill_shape();
      break;
    case ClipOp::Unite:
      paint_coverage(c, current);
      fill_shape();
      break;
    case ClipOp::Intersect:
      fill_shape();
      if (current.kind != Clip::Kind::All) {
        // What the shape covers, kept only where the current clip covers too.
        std::shared_ptr<ClipMask> old_mask = new_mask(width(), height());
        if (!old_mask)
          return nullptr;
        CairoSurface old_surface = mask_surface(*old_mask);
        {
          CairoContext old_cr(cairo_create(old_surface.get()));
          paint_coverage(old_cr.get(), current);
        }
        cairo_surface_flush(old_surface.get());
        cairo_set_operator(c, CAIRO_OPERATOR_IN);
        cairo_set_source_surface(c, old_surface.get(), 0, 0);
        cairo_paint(c);
      }
      break;
    case ClipOp::Exclude:
      paint_coverage(c, current);
      // DEST_OUT removes coverage in proportion to the shape's, so this has to follow the painting
      // of the current clip.
      cairo_set_operator(c, CAIRO_OPERATOR_DEST_OUT);
      fill_shape();
      break;
    }
    cairo_surface_flush(surface.get());
    if (cairo_status(c) != CAIRO_STATUS_SUCCESS)
      return nullptr;
    find_bounds(*mask);
    return mask;
  }

private:
  // Paints the coverage of a clip: opaque where it lets drawing through.
  static void paint_coverage(cairo_t *c, const Clip &clip) {
    switch (clip.kind) {
    case Clip::Kind::All:
      cairo_set_source_rgba(c, 0, 0, 0, 1);
      cairo_paint(c);
      break;
    case Clip::Kind::Rects:
      // The rectangles form one path filled once by the winding rule, so places where they overlap
      // are covered like the rest.
      cairo_set_source_rgba(c, 0, 0, 0, 1);
      for (const RectF &r : clip.rects)
        cairo_rectangle(c, r.left, r.top, r.width(), r.height());
      cairo_fill(c);
      break;
    case Clip::Kind::Mask:
      if (clip.mask) {
        CairoSurface old = mask_surface(*clip.mask);
        cairo_set_source_surface(c, old.get(), 0, 0);
        cairo_paint(c);
      }
      break;
    }
  }

  // One drawing operation's context: the clip applied (a coverage clip draws into a group that
  // is masked at the end), the transform and anti-aliasing set; everything undone afterwards.
  struct Scope {
    explicit Scope(CairoPainter &p) : painter(p), cr(p.m_cr.get()) {
      cairo_save(cr);
      // Clips are kept in pixels, so they are applied under identity before the transform is set.
      cairo_identity_matrix(cr);
      cairo_new_path(cr);
      const Clip &clip = p.state().clip;
      if (clip.kind == Clip::Kind::Rects) {
        for (const RectF &r : clip.rects) {
          cairo_rectangle(cr, r.left, r.top, r.width(), r.height());
          // 3.0 passes and 3.5 fails: a soft clip edge on one rectangle rules the coverage cache
          // out for this operation.
          whole_pixel_clip = whole_pixel_clip && std::trunc(r.left) == r.left &&
                             std::trunc(r.top) == r.top && std::trunc(r.right) == r.right &&
                             std::trunc(r.bottom) == r.bottom;
        }
        cairo_clip(cr);
      } else if (clip.kind == Clip::Kind::Mask && clip.mask) {
        const IntRect &b = clip.mask->bounds;
        // Clipping to the mask's bounds first keeps the group small, as Cairo sizes it by the
        // clip.
        cairo_rectangle(cr, b.left, b.top, b.width(), b.height());
        cairo_clip(cr);
        mask = clip.mask;
        cairo_push_group(cr);
        whole_pixel_clip = false;
      }
      ctm = to_cairo(p.state().transform);
      cairo_set_matrix(cr, &ctm);
      cairo_set_antialias(cr, p.state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
    ~Scope() {
      if (mask) {
        // The group drawn so far becomes the source, and the mask, laid at the target's origin in
        // pixels, lets it through by its coverage.
        cairo_pop_group_to_source(cr);
        cairo_identity_matrix(cr);
        CairoSurface coverage = mask_surface(*mask);
        cairo_mask_surface(cr, coverage.get(), 0, 0);
      }
      // Ends the constructor's save, and with it the clip, matrix and pen settings made since.
      // recover comes last, since it may replace the context that cr points to.
      cairo_restore(cr);
      cairo_surface_flush(painter.m_surface.get());
      painter.recover();
    }
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;

    CairoPainter &painter;
    cairo_t *cr;
    cairo_matrix_t ctm;
    std::shared_ptr<const ClipMask> mask;
    bool whole_pixel_clip = true; // no clip, or rectangles on pixel edges
  };

  // A see-through solid colour on a whole-pixel clip, moved by the transform only, is drawn
  // through the coverage of an equal shape drawn before: Cairo blends such a colour by its
  // coverage exactly as through a mask, so the pixels are the same. Opaque colours are left to
  // Cairo, which blends those with another rounding.
  bool cached_coverage(const Scope &scope, const Path &path, const Source &source,
                       CoverageStyle style) {
    const cairo_matrix_t &m = scope.ctm;
    const uint32_t alpha = source.argb >> 24;
    // Only a pure move qualifies, as scaling or turning would change the coverage itself. A solid
    // source has full opacity and no picture area, so neither needs handling here.
    if (!source.solid || alpha == 0 || alpha == 0xFF || !scope.whole_pixel_clip || m.xx != 1 ||
        m.yy != 1 || m.xy != 0 || m.yx != 0)
      return false;
    style.antialias = state().antialias;
    const std::optional<CoverageCache::Placed> placed = m_coverage.Find(path, m.x0, m.y0, style);
    if (!placed)
      return false;
    cairo_t *cr = m_cr.get();
    cairo_identity_matrix(cr);
    source.apply(cr);
    cairo_mask_surface(cr, placed->mask, placed->x, placed->y);
    return true;
  }

  // A Cairo context that ran into an error refuses all further work: start a fresh one. A
  // surface in error (a failed allocation inside Cairo) poisons every context made on it, so it
  // is made anew over the same pixels first.
  void recover() {
    if (cairo_surface_status(m_surface.get()) != CAIRO_STATUS_SUCCESS) {
      m_surface = wrap_pixels(m_target);
      m_cr.reset(cairo_create(m_surface.get()));
    } else if (!ok()) {
      m_cr.reset(cairo_create(m_surface.get()));
    }
  }

  // The context is created on the surface, so m_surface must be declared, and thus built, before
  // m_cr.
  MutablePixels m_target;
  CairoSurface m_surface;
  CairoContext m_cr;
  CoverageCache m_coverage;
};

// A 1 x 1 context for questions about paths.
cairo_t *scratch_context() {
  thread_local CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1));
  thread_local CairoContext cr(cairo_create(surface.get()));
  if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS)
    cr.reset(cairo_create(surface.get()));
  return cr.get();
}

} // namespace

// The painter draws on the target's pixels in place, so they must outlive it. Null means they
// could not be wrapped or Cairo gave no working context.
std::unique_ptr<Painter> make_painter(MutablePixels target) {
  CairoSurface surface = wrap_pixels(target);
  if (!surface)
    return nullptr;
  auto painter = std::make_unique<CairoPainter>(target, std::move(surface));
  if (!painter->ok())
    return nullptr;
  return painter;
}

bool path_contains(const Path &path, double x, double y, FillRule rule) {
  if (path.empty() || !path.is_finite() || !std::isfinite(x) || !std::isfinite(y))
    return false;
  cairo_t *cr = scratch_context();
  emit(cr, path);
  cairo_set_fill_rule(cr, to_cairo(rule));
  const bool inside = cairo_in_fill(cr, x, y); // edges count as inside
  cairo_new_path(cr);
  return inside;
}

std::vector<IntRect> path_region(const Path &path, const Affine &transform, FillRule rule) {
  std::vector<IntRect> out;
  if (path.empty() || !path.is_finite())
    return out;
  Path mapped = path;
  mapped.transform(transform);
  // Finite points can overflow to infinity in the transform, so the result is tested again.
  if (!mapped.is_finite())
    return out;
  // Regions are window-sized: the part within this range of the origin is kept.
  const double limit = kMaxRegionSide / 2;
  const RectF b = mapped.bounds();
  // The double is clamped before the cast, so the result fits an int: -20000 becomes -16383.
  auto held = [&](double v) { return static_cast<int>(std::clamp(v, -limit, limit)); };
  const IntRect area{held(std::floor(b.left)), held(std::floor(b.top)), held(std::ceil(b.right)),
                     held(std::ceil(b.bottom))};
  // A 32766 x 2048 box, 67,104,768 pixels, passes; one row more does not and gives an empty
  // region.
  if (area.empty() || int64_t{area.width()} * area.height() > kMaxRegionPixels)
    return out;
  std::shared_ptr<ClipMask> mask = new_mask(area.width(), area.height());
  if (!mask)
    return out;
  {
    CairoSurface surface = mask_surface(*mask);
    CairoContext cr(cairo_create(surface.get()));
    // Without anti-aliasing a pixel is wholly in or out, so the scan below need only test for
    // non-zero.
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr.get(), -area.left, -area.top);
    emit(cr.get(), mapped);
    cairo_set_fill_rule(cr.get(), to_cairo(rule));
    cairo_fill(cr.get());
    cairo_surface_flush(surface.get());
  }
  // Runs of each row; a run equal to one of the row above extends that rectangle down.
  std::vector<IntRect> open;
  for (int y = 0; y < mask->height; ++y) {
    const uint8_t *row = mask->coverage.data() + static_cast<size_t>(y) * mask->stride;
    std::vector<IntRect> runs;
    for (int x = 0; x < mask->width;) {
      if (!row[x]) {
        ++x;
        continue;
      }
      int end = x;
      while (end < mask->width && row[end])
        ++end;
      runs.push_back({x + area.left, y + area.top, end + area.left, y + area.top + 1});
      x = end;
    }
    std::vector<IntRect> next;
    for (IntRect &run : runs) {
      // Rows 0 and 1 both with a run from 2 to 5 grow into one rectangle, 2, 0, 5, 2. If row 2
      // runs from 2 to 6, nothing matches: the first is finished and a new one opens at top 2.
      auto it = std::find_if(open.begin(), open.end(), [&](const IntRect &r) {
        return r.left == run.left && r.right == run.right;
      });
      if (it != open.end()) {
        run.top = it->top;
        // What is left in open after the row has no continuation below and is complete.
        open.erase(it);
      }
      next.push_back(run);
    }
    out.insert(out.end(), open.begin(), open.end());
    open = std::move(next);
  }
  out.insert(out.end(), open.begin(), open.end());
  return out;
}

Path text_outline(std::string_view utf8, const FontSpec &font, const RectF &box,
                  const TextFormat &format) {
  if (utf8.empty())
    return {};
  return text_outline(TextLayout(utf8, font, box, format));
}

Path text_outline(const TextLayout &text, PointF offset) {
  Path out;
  if (text.empty() || !std::isfinite(offset.x) || !std::isfinite(offset.y))
    return out;
  thread_local CairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));
  CairoContext cr(cairo_create(surface.get()));
  const PlacedLayout &placed = *text.placed();
  cairo_move_to(cr.get(), placed.x + offset.x, placed.y + offset.y);
  pango_cairo_layout_path(cr.get(), placed.layout.get());
  cairo_path_t *path = cairo_copy_path(cr.get());
  if (path && path->status == CAIRO_STATUS_SUCCESS) {
    // length counts the header and its points, so a curve is 4 entries with its points at d[1] to
    // d[3], and stepping by it lands on the next header.
    for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
      const cairo_path_data_t *d = &path->data[i];
      switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        out.move_to(d[1].point.x, d[1].point.y);
        break;
      case CAIRO_PATH_LINE_TO:
        out.line_to(d[1].point.x, d[1].point.y);
        break;
      case CAIRO_PATH_CURVE_TO:
        out.cubic_to(d[1].point.x, d[1].point.y, d[2].point.x, d[2].point.y, d[3].point.x,
                     d[3].point.y);
        break;
      case CAIRO_PATH_CLOSE_PATH:
        out.close();
        break;
      }
    }
  }
  cairo_path_destroy(path);
  return out;
}

} // namespace plat::gfx
