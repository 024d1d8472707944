#pragma once
// The painter: anti-aliased drawing on a pixel buffer with a transform, saved states that can be
// restored in any order, and a clip that can be set, intersected, cut and united from
// rectangles and paths. Public calls check their input once and hand the work to a back end
// (Cairo, platform/gfx/cairo/cairo_painter.cpp); nothing here includes a Cairo header.
//
// Coordinates of shapes are user coordinates, mapped to the surface by the current transform;
// a shape reaching beyond about four million surface pixels is not drawn.
// Colours are straight ARGB; the target holds premultiplied pixels and everything is blended
// source-over. Use a painter on one thread.

#include "platform/gfx/color_matrix.h"
#include "platform/gfx/gradient.h"
#include "platform/gfx/painter_path.h"
#include "platform/gfx/resample.h"
#include "platform/gfx/text_layout.h"

#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace plat::gfx {

// --- paints --------------------------------------------------------------------------------

struct SolidPaint {
  uint32_t argb = 0;
};

// How a gradient or a picture continues beyond its own area.
enum class Extend {
  None,    // transparent
  Pad,     // the edge colour
  Repeat,  // again and again
  Reflect, // mirrored every other time
};

// Colours along the line from Start to End (stop offsets 0 to 1), continued by Extend. Stops may
// come in any order; they are drawn sorted by offset.
struct LinearGradientPaint {
  PointF start, end;
  std::vector<GradientStop> stops;
  Extend extend = Extend::Reflect;
};

// Colours across an ellipse: the unit circle mapped by Shape (unit coordinates to user space).
// Offset 0 lies on the rim and 1 at the centre; nothing is drawn outside the rim.
struct RadialGradientPaint {
  Affine shape;
  std::vector<GradientStop> stops;
};

// Colours across any closed outline: offset 0 on the Boundary polygon and 1 at Center, blended
// along each ray from the centre to the boundary; nothing is drawn outside the boundary. The
// polygon and the centre are mapped by Transform.
struct PathGradientPaint {
  std::vector<PointF> boundary;
  PointF center;
  std::vector<GradientStop> stops;
  Affine transform;
};

// How a picture fill repeats: tiled, tiled with every other tile mirrored across, or one copy
// (Clamp: nothing beyond the picture, whose edges stay sharp).
enum class Wrap { Tile, TileFlipX, TileFlipY, TileFlipXY, Clamp };

// A picture as a fill: Placement maps picture pixels to user space. The pixels are borrowed
// and must stay alive while the paint is in use.
struct ImagePaint {
  PixelsView pixels;
  Affine placement;
  Wrap wrap = Wrap::Tile;
  Filter filter = Filter::Good;
  float opacity = 1;
};

// One of the 53 hatch styles (platform/gfx/hatch.h), its tiles anchored at the surface's origin
// and never transformed, as pattern fills are.
struct HatchPaint {
  int style = 0;
  uint32_t foreground = 0, background = 0;
};

using Paint = std::variant<SolidPaint, LinearGradientPaint, RadialGradientPaint, PathGradientPaint,
                           ImagePaint, HatchPaint>;

// --- pens ----------------------------------------------------------------------------------

enum class LineCap { Flat, Round, Square };
enum class LineJoin { Miter, Round, Bevel };
// Center: the stroke straddles the outline. Inset: a closed figure's stroke lies entirely
// inside it.
enum class PenAlign { Center, Inset };

struct Pen {
  double width = 1; // in user units; 0 draws one surface pixel wide
  LineCap cap = LineCap::Flat;
  LineJoin join = LineJoin::Miter;
  double miter_limit = 10;
  // Dash and gap lengths in multiples of the width (at least one surface pixel); empty, or
  // with a negative or non-finite value, or all zero, draws solid. Every figure starts the
  // pattern anew, at Dash_offset (also in multiples of the width).
  std::vector<double> dashes;
  double dash_offset = 0;
  PenAlign align = PenAlign::Center;

  // Whether Dashes draws dashes (finite, none negative, not all zero).
  bool dashed() const;
  // The width drawn, which dash lengths multiply: Width, or one surface pixel for a hairline.
  double drawn_width() const { return width <= 0 ? 1 : width; }
};

// --- pictures ------------------------------------------------------------------------------

struct ImageOptions {
  Filter filter = Filter::Good;
  float opacity = 1;
  // Applied to the picture's colours (unpremultiplied) before it is drawn, then Gamma.
  std::optional<ColorMatrix> color;
  float gamma = 1;
  Edge edge = Edge::None;
  // Every pixel of the picture has alpha 255: with Edge::Pad, no colour change and full
  // opacity it is copied where it covers whole pixels instead of blended (the same pixels).
  bool opaque = false;
};

// --- the clip ------------------------------------------------------------------------------

// Coverage of the surface, one byte per pixel (0 outside, 255 inside), Stride in bytes.
struct ClipMask {
  int width = 0, height = 0, stride = 0;
  std::vector<uint8_t> coverage;
  IntRect bounds; // the pixels with non-zero coverage; empty when none
};

enum class ClipOp { Replace, Intersect, Exclude, Unite };

// --- the painter ---------------------------------------------------------------------------

class Painter {
public:
  virtual ~Painter();
  Painter(const Painter &) = delete;
  Painter &operator=(const Painter &) = delete;

  int width() const { return m_width; }
  int height() const { return m_height; }

  // Saved states hold the transform, the clip and the anti-aliasing switch. Save returns the
  // state's id (the lowest free one, from 0). Restore returns to any saved state, whatever was
  // saved or restored since; that state is then forgotten and the others stay. False (nothing
  // changed) for an id that names no saved state.
  int save();
  bool restore(int id);
  int saved_count() const;

  // Restores the state saved at construction when it goes out of scope.
  class [[nodiscard]] AutoRestore {
  public:
    [[nodiscard]] explicit AutoRestore(Painter &painter)
        : m_painter(painter), m_id(painter.save()) {}
    ~AutoRestore() { m_painter.restore(m_id); }
    AutoRestore(const AutoRestore &) = delete;
    AutoRestore &operator=(const AutoRestore &) = delete;

  private:
    Painter &m_painter;
    int m_id;
  };

  const Affine &transform() const { return m_state.transform; }
  void set_transform(const Affine &m) { m_state.transform = m; }
  // M applied before the current transform (the product M x current).
  void prepend_transform(const Affine &m) { m_state.transform = m.then(m_state.transform); }

  bool antialias() const { return m_state.antialias; }
  void set_antialias(bool on) { m_state.antialias = on; }

  // The clip. Shapes are given in user coordinates and fixed on the surface when set, so a later
  // transform does not move the clip.
  void reset_clip();
  // The union of the rectangles becomes the clip (none: nothing is visible).
  void set_clip_rects(std::span<const RectF> rects);
  void intersect_clip(const RectF &rect);
  void exclude_clip(const RectF &rect);
  void clip_path(const Path &path, FillRule rule, ClipOp op);
  // True when nothing can be drawn.
  bool clip_empty() const;
  // The surface pixels the clip may let through.
  IntRect clip_bounds() const;
  // The clip's coverage of one surface pixel, 0 to 255.
  int clip_coverage(int x, int y) const;

  // Every pixel becomes the colour: no transform, no clip, no blending.
  void clear(uint32_t argb);
  void fill_rect(const RectF &rect, const Paint &paint);
  void fill_path(const Path &path, const Paint &paint, FillRule rule = FillRule::EvenOdd);
  void stroke_path(const Path &path, const Pen &pen, const Paint &paint);
  // Src (in picture pixels) drawn into Dst (user space).
  void draw_image(PixelsView image, const RectF &src, const RectF &dst,
                  const ImageOptions &options = {});
  // Text laid out in Box (as measure_text places it) and filled with Paint.
  void fill_text(std::string_view utf8, const FontSpec &font, const RectF &box,
                 const TextFormat &format, const Paint &paint);
  // Laid-out text filled with Paint, moved by Offset: the copies of a caption (its halo, its
  // shadow) are drawn from one layout without laying the text out again.
  void fill_text(const TextLayout &text, const Paint &paint, PointF offset = {});

protected:
  Painter(int width, int height);

  struct Clip {
    enum class Kind { All, Rects, Mask };
    Kind kind = Kind::All;
    std::vector<RectF> rects;             // surface coordinates, united
    std::shared_ptr<const ClipMask> mask; // shared by saved states; never changed in place
  };
  struct State {
    Affine transform;
    Clip clip;
    bool antialias = true;
  };
  const State &state() const { return m_state; }

  // Back end. Drawing hooks run only with a usable transform, a clip that is not empty and input
  // that was checked; paths are in user coordinates.
  virtual void on_clear(uint32_t argb) = 0;
  virtual void on_fill(const Path &path, const Paint &paint, FillRule rule) = 0;
  virtual void on_stroke(const Path &path, const Pen &pen, const Paint &paint) = 0;
  virtual void on_draw_image(PixelsView image, const RectF &src, const RectF &dst,
                             const ImageOptions &options) = 0;
  virtual void on_fill_text(const TextLayout &text, PointF offset, const Paint &paint) = 0;
  // The coverage of Current combined with the surface-space Path by Op (Replace ignores Current).
  virtual std::shared_ptr<const ClipMask> on_clip_mask(const Clip &current, const Path &path,
                                                       FillRule rule, ClipOp op) = 0;

private:
  bool can_draw() const;
  RectF surface() const;
  // Whether a user-space box stays within the coordinates the surface can draw.
  bool fits(const RectF &user) const;
  void set_mask(const Path &surface_path, FillRule rule, ClipOp op);

  int m_width, m_height;
  State m_state;
  struct SavedState {
    State state;
    bool used = false;
  };
  std::vector<SavedState> m_saved;
};

// A painter drawing into Target, which must outlive it. Null for an empty target.
std::unique_ptr<Painter> make_painter(MutablePixels target);

// Whether the point lies inside the filled path (its edge counts as inside).
bool path_contains(const Path &path, double x, double y, FillRule rule);

// The surface pixels whose centres the path, mapped by Transform, covers, as rectangles (rows of
// equal spans merged downwards).
std::vector<IntRect> path_region(const Path &path, const Affine &transform, FillRule rule);

// The outlines of the glyphs of Text laid out in Box, as a path.
Path text_outline(std::string_view utf8, const FontSpec &font, const RectF &box,
                  const TextFormat &format);
// The outlines of the glyphs of laid-out text, moved by Offset.
Path text_outline(const TextLayout &text, PointF offset = {});

} // namespace plat::gfx
