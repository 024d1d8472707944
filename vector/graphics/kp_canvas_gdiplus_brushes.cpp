// Fill brushes and stroke pens of TkpCanvasGdiPlus: the toolkit's Fill or Stroke turned into a
// paint (and a pen) laid out over the rectangle being drawn and weakened by the draw's opacity.

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_gradient.h"
#include "vector/graphics/kp_scene_services.h"

#include <cmath>

namespace {

using plat::gfx::Affine;
using plat::gfx::Paint;

// Turns the canvas's current Fill or Stroke into a surface paint just before each draw. The
// Prepare methods resolve a resource brush, let BrushPaint choose a paint by style and leave the
// result in m_fill_brush or m_stroke_brush, which the drawing code reads straight afterwards.
// Outlines enter through BeginStroke, areas through FillRectangleArea or FillPathArea. Visual
// brushes have no paint: the two area methods send them to PaintVisual, where a scene object draws
// on this same canvas under a clip.
const Paint kTransparent = plat::gfx::SolidPaint{0};

// A resource brush takes the value of the brush it resolves to, for good.
void ResolveResource(TkpBrush *brush) {
  if (brush->Style() != plBrushResource)
    return;
  // A resource that resolves to nothing, or to the brush itself, leaves the style at
  // plBrushResource, which BrushPaint then paints as transparent.
  if (const TkpBrush *resolved = brush->Resource()->Brush(); resolved && resolved != brush)
    brush->Assign(resolved);
}

std::vector<plat::gfx::GradientStop> GradientStops(const TkpGradient &gradient, float opacity) {
  std::vector<plat::gfx::GradientStop> points;
  const TkpGradientPoints *list = gradient.Points();
  // Null entries are skipped, so fewer points than Count() may be passed on. The opacity is handed
  // over with them, not worked into the colours here.
  for (int i = 0; i < list->Count(); ++i)
    if (const TkpGradientPoint *p = list->Points(i))
      points.push_back({p->IntColor(), p->Offset()});
  return plat::gfx::gradient_paint_stops(points, opacity);
}

Paint GradientPaint(const TkpBrush &brush, const TkpRect &rect, float opacity) {
  const TkpGradient &gradient = *brush.Gradient();
  // One point or none gives nothing to blend, so the brush's solid colour stands in.
  if (gradient.Points()->Count() < 2)
    return plat::gfx::SolidPaint{plOpacity(brush.SolidColor(), opacity)};
  const double w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  if (gradient.Style() != plLinearGradient) {
    // The ellipse inscribed in Rect, under the gradient's own transform; its rim takes the
    // first colour and its centre the last.
    const TkpMatrix &m = gradient.RadialTransform()->Matrix();
    plat::gfx::RadialGradientPaint radial;
    // A unit circle is scaled to half the box, moved to its centre, and only then put through the
    // gradient's matrix, which therefore works in user space. For a box from (10, 20) to (110, 70)
    // the scales are 50 and 25 and the centre is (60, 45), so (1, 0) lands on (110, 45) before the
    // matrix.
    radial.shape = Affine::scaling(w / 2, h / 2)
                       .then(Affine::translation(rect.Left + w / 2, rect.Top + h / 2))
                       .then(Affine{m.m11, m.m12, m.m21, m.m22, m.m31, m.m32});
    radial.stops = GradientStops(gradient, opacity);
    return radial;
  }
  plat::gfx::LinearGradientPaint linear;
  const TkpPosition &start = *gradient.StartPosition(), &stop = *gradient.StopPosition();
  // Positions are fractions of the box: with Left 10 and a width of 200, X = 0.5 gives 110.
  linear.start = {rect.Left + start.X() * w, rect.Top + start.Y() * h};
  linear.end = {rect.Left + stop.X() * w, rect.Top + stop.Y() * h};
  linear.stops = GradientStops(gradient, opacity);
  // When the two points do not span the whole box, the colours run back in mirror image beyond
  // them instead of stopping.
  linear.extend = plat::gfx::Extend::Reflect;
  return linear;
}

plat::gfx::Wrap ToWrap(TkpWrapMode mode) {
  switch (mode) {
  case plWrapTile:
    return plat::gfx::Wrap::Tile;
  case plWrapTileFlipX:
    return plat::gfx::Wrap::TileFlipX;
  case plWrapTileFlipY:
    return plat::gfx::Wrap::TileFlipY;
  case plWrapTileFlipXY:
    return plat::gfx::Wrap::TileFlipXY;
  default:
    return plat::gfx::Wrap::Clamp; // stretched, or the picture once at its own size
  }
}

} // namespace

// Tests the style as it stands: a resource brush not yet resolved passes here, even if it later
// resolves to none and ends as a transparent paint.
bool TkpCanvasGdiPlus::FillIsNone() const { return !m_fill || m_fill->Style() == plBrushNone; }

bool TkpCanvasGdiPlus::StrokeIsNone() const {
  return !m_stroke || m_stroke->Style() == plBrushNone;
}

namespace {

// The paint of a brush over Rect. A bitmap fill sits at the origin of user space, scaled to
// cover Rect (grown by Stretch_extra) when stretched; Bitmap_opacity scales it.
Paint BrushPaint(TkpCanvasGdiPlus &canvas, const TkpBrush &brush, const TkpRect &rect,
                 float opacity, float bitmap_opacity, float stretch_extra,
                 plat::gfx::Filter filter) {
  switch (brush.Style()) {
  case plBrushSolid:
    return plat::gfx::SolidPaint{plOpacity(brush.SolidColor(), opacity)};
  case plBrushGradient:
    return GradientPaint(brush, rect, opacity);
  case plBrushBitmap: {
    TkpBitmap *bitmap = brush.Bitmap()->Bitmap();
    // The stretch below divides by these sizes, so an empty bitmap has to leave here.
    if (!bitmap || bitmap->Width() <= 0 || bitmap->Height() <= 0)
      return kTransparent;
    const plat::PixelsView pixels = canvas.PrepareBitmapImage(bitmap);
    if (pixels.empty())
      return kTransparent;
    plat::gfx::ImagePaint image;
    // The paint holds a view of the bitmap's pixels, so it must be used before they change or go
    // away.
    image.pixels = pixels;
    image.wrap = ToWrap(brush.Bitmap()->WrapMode());
    image.filter = filter;
    image.opacity = bitmap_opacity;
    // With a box 100 wide, an extra of 2 and a bitmap 51 wide, the scale is 102 / 51 = 2. The
    // other modes keep the default placement.
    if (brush.Bitmap()->WrapMode() == plWrapTileStretch)
      image.placement =
          Affine::scaling((rect.Right - rect.Left + stretch_extra) / bitmap->Width(),
                          (rect.Bottom - rect.Top + stretch_extra) / bitmap->Height());
    return image;
  }
  case plBrushPattern:
    return plat::gfx::HatchPaint{brush.PatternStyle(), plOpacity(brush.PatternColor(), opacity), 0};
  default:
    return kTransparent; // none, visual, or a resource that does not resolve
  }
}

} // namespace

void TkpCanvasGdiPlus::PrepareFillBrush(const TkpRect &Rect, float Opacity) {
  // Cleared first, so that without a fill the callers find no paint instead of the previous
  // draw's.
  m_fill_brush.reset();
  if (!m_fill)
    return;
  ResolveResource(Fill());
  m_fill_brush =
      BrushPaint(*this, *m_fill, Rect, Opacity, Opacity, m_stroke_thickness / 2, m_interpolation);
}

void TkpCanvasGdiPlus::PrepareStrokePen(const TkpRect &Rect, float Opacity) {
  m_stroke_brush.reset();
  if (!m_stroke)
    return;
  ResolveResource(Stroke());
  // A picture stroke is drawn plainly, whatever the opacity.
  m_stroke_brush = BrushPaint(*this, *m_stroke, Rect, Opacity, 1, 0, m_interpolation);

  plat::gfx::Pen &pen = m_stroke_pen;
  // Starting from a fresh pen keeps the dashes and alignment of an earlier stroke out of this one.
  pen = plat::gfx::Pen();
  pen.cap = m_stroke_cap == plCapRound ? plat::gfx::LineCap::Round : plat::gfx::LineCap::Flat;
  pen.join = m_stroke_join == plJoinRound   ? plat::gfx::LineJoin::Round
             : m_stroke_join == plJoinBevel ? plat::gfx::LineJoin::Bevel
                                            : plat::gfx::LineJoin::Miter;
  if (!m_stroke_dash_pattern.empty()) {
    pen.dashes.assign(m_stroke_dash_pattern.begin(), m_stroke_dash_pattern.end());
    pen.dash_offset = m_stroke_dash_offset;
  }
  // Width 0 draws one surface pixel wide.
  pen.width = std::isfinite(m_stroke_thickness) && m_stroke_thickness > 0 ? m_stroke_thickness : 0;
}

// A non-null result means that m_stroke_pen and m_stroke_brush are both ready, so callers use
// *m_stroke_brush without testing it. They hold until the next stroke is prepared.
plat::gfx::Painter *TkpCanvasGdiPlus::BeginStroke(const TkpRect &Rect, float Opacity) {
  plat::gfx::Painter *g = Graphics();
  if (!g || StrokeIsNone())
    return nullptr;
  PrepareStrokePen(Rect, Opacity);
  return m_stroke_brush ? g : nullptr;
}

void TkpCanvasGdiPlus::PaintVisual(const TkpRect &Rect, float Opacity,
                                   const plat::gfx::Path *Clip) {
  const uint32_t state = SaveCanvas();
  if (Clip) {
    if (plat::gfx::Painter *g = Graphics())
      g->clip_path(*Clip, plat::gfx::FillRule::EvenOdd, plat::gfx::ClipOp::Intersect);
  } else {
    IntersectClipRect(Rect);
  }
  // m_fill is not tested here: callers have already passed FillIsNone and seen the visual style.
  if (TComponent *visual = m_fill->Visual()->VisualObject()) {
    // The object paints through this canvas and may change its stroke, so brush and thickness are
    // kept by value and put back afterwards.
    TLocal<TkpBrush> stroke;
    stroke.Assign(Stroke());
    const float thickness = m_stroke_thickness;
    SceneServices().PaintVisual(visual, this, Rect, Opacity);
    m_stroke->Assign(&stroke);
    m_stroke_thickness = thickness;
  }
  RestoreCanvas(state);
}

void TkpCanvasGdiPlus::FillRectangleArea(const TkpRect &Rect, float Opacity) {
  plat::gfx::Painter *g = Graphics();
  if (!g || !(Opacity > 0) || FillIsNone())
    return;
  // Must come before the style test: a resource may turn out to be a visual brush, which
  // PrepareFillBrush could only make transparent.
  ResolveResource(Fill());
  if (m_fill->Style() == plBrushVisual) {
    PaintVisual(Rect, Opacity, nullptr);
    return;
  }
  PrepareFillBrush(Rect, Opacity);
  if (m_fill_brush)
    g->fill_rect(ToGdiPlusRect(Rect), *m_fill_brush);
}

// Rect does not limit the path. It is the box that gradients and stretched bitmaps are laid out
// over, and the area given to a visual object, for which Path becomes the clip.
void TkpCanvasGdiPlus::FillPathArea(const plat::gfx::Path &Path, const TkpRect &Rect,
                                    float Opacity) {
  plat::gfx::Painter *g = Graphics();
  // Written as a negated comparison so that a NaN opacity is turned away too.
  if (!g || !(Opacity > 0) || FillIsNone())
    return;
  ResolveResource(Fill());
  if (m_fill->Style() == plBrushVisual) {
    PaintVisual(Rect, Opacity, &Path);
    return;
  }
  PrepareFillBrush(Rect, Opacity);
  if (m_fill_brush)
    g->fill_path(Path, *m_fill_brush, plat::gfx::FillRule::EvenOdd);
}
