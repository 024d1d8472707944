// Lines, rectangles with shaped corners, ellipses, toolkit paths fitted into a rectangle, hit
// testing, round lines, pies and the highlight fill of TkpCanvasGdiPlus.

#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_canvas_outline.h"
#include "vector/graphics/kp_geometry.h"

#include "rtl/numbers.h"

#include <algorithm>
#include <cmath>

namespace {

using plat::gfx::Path;

// Builds surface paths from the toolkit's shapes and fills or strokes them. Stroking methods first
// have the pen and paint prepared, by BeginStroke or PrepareStrokePen, and then read both from the
// canvas's members. Rounded rectangles, ellipses and toolkit paths are filled through
// FillPathArea, which also copes with visual brushes. Toolkit paths are fitted by PathFit and then
// converted in one of two ways, whole figures for filling and hit testing or loose segments for
// stroking. The highlight ignores the Fill brush and makes its own gradients.
constexpr float kRoundThreshold = 1E-40f;
constexpr TkpWinColor kWhite = 0x00FFFFFF;
constexpr TkpWinColor kBlack = 0x00000000;

TkpRect BoxRect(float x, float y, float width, float height) {
  return {x, y, x + width, y + height};
}

// A toolkit path stretched from its bounds onto Rect, as the surface draws it: false for an
// empty path or one whose bounds have no area.
struct PathFit {
  TkpRect bounds;
  double sx = 0, sy = 0;
  TkpRect rect;

  // The other members may be used only after this returns true.
  bool Make(const TkpPathData *path, const TkpRect &r) {
    if (!path || path->IsEmpty())
      return false;
    bounds = path->GetBounds();
    const double w = bounds.Right - bounds.Left, h = bounds.Bottom - bounds.Top;
    // Zero, infinite and NaN areas all stop here, which keeps the divisions below valid. A
    // perfectly horizontal path has h = 0 and so is refused.
    if (!(w * h != 0) || !std::isfinite(w * h))
      return false;
    rect = r;
    sx = (r.Right - r.Left) / w;
    sy = (r.Bottom - r.Top) / h;
    return true;
  }
  // With bounds from 10 to 60 fitted onto 100 to 200, sx is 2 and X = 35 maps to 100 + 25 * 2 =
  // 150.
  plat::gfx::PointF Map(const TkpPoint &p) const {
    return {rect.Left + (p.X - bounds.Left) * sx, rect.Top + (p.Y - bounds.Top) * sy};
  }
};

// The filled figures of a path: a move starts a new figure at the next drawn segment, lines
// and curves continue from the current point, a close closes the figure (the current point
// stays where it was).
Path FilledPath(const TkpPathData &data, const PathFit &fit) {
  Path path;
  plat::gfx::PointF current;
  bool open = false;
  // The surface's move is held back until a segment needs it, so moves with nothing drawn after
  // them leave no empty figures.
  auto begin = [&] {
    if (!open)
      path.move_to(current.x, current.y);
    open = true;
  };
  ForEachPathSegment(data.Points(), [&](TkpPathPointKind kind, const TkpPathPoint *p) {
    switch (kind) {
    case plPathPointMoveTo:
      current = fit.Map(p[0].Point);
      open = false;
      break;
    case plPathPointLineTo: {
      // Has to run before current is overwritten, because a new figure starts at the old current
      // point.
      begin();
      current = fit.Map(p[0].Point);
      path.line_to(current.x, current.y);
      break;
    }
    case plPathPointCurveTo: {
      begin();
      const auto c1 = fit.Map(p[0].Point), c2 = fit.Map(p[1].Point);
      current = fit.Map(p[2].Point);
      path.cubic_to(c1.x, c1.y, c2.x, c2.y, current.x, current.y);
      break;
    }
    case plPathPointClose:
      // After move (0,0), line (10,0), line (10,10) and close, a further line starts a new figure
      // at (10,10), not at (0,0).
      if (open)
        path.close();
      open = false;
      break;
    }
  });
  return path;
}

// Every segment as a figure of its own: each has its own caps and starts the dash pattern
// anew, and no joins are drawn. A close draws a line back to the figure's start.
Path SegmentPath(const TkpPathData &data, const PathFit &fit) {
  Path path;
  plat::gfx::PointF current, start;
  ForEachPathSegment(data.Points(), [&](TkpPathPointKind kind, const TkpPathPoint *p) {
    switch (kind) {
    case plPathPointMoveTo:
      // Only the points are noted here; each segment writes its own move.
      current = start = fit.Map(p[0].Point);
      break;
    case plPathPointLineTo: {
      const auto to = fit.Map(p[0].Point);
      path.move_to(current.x, current.y);
      path.line_to(to.x, to.y);
      current = to;
      break;
    }
    case plPathPointCurveTo: {
      const auto c1 = fit.Map(p[0].Point), c2 = fit.Map(p[1].Point), to = fit.Map(p[2].Point);
      path.move_to(current.x, current.y);
      path.cubic_to(c1.x, c1.y, c2.x, c2.y, to.x, to.y);
      current = to;
      break;
    }
    // Neither point changes on a close, so a following segment leaves from the last drawn end,
    // just as in FilledPath.
    case plPathPointClose:
      path.move_to(current.x, current.y);
      path.line_to(start.x, start.y);
      break;
    }
  });
  return path;
}

// Shared by DrawPie and FillPie, so that outline and area have the same geometry.
Path PiePath(float x, float y, float width, float height, float start, float sweep) {
  Path pie;
  pie.add_pie(TkpCanvasGdiPlus::ToGdiPlusRect(BoxRect(x, y, width, height)), start, sweep);
  return pie;
}

// The canvas's kept path, emptied, for one shape. It is taken out while in use, so painting that
// comes back to the same canvas meanwhile (a visual brush's object) builds a path of its own.
class ShapePath {
public:
  // The last shape's figures come along with the move, hence the clear().
  explicit ShapePath(Path &home) : m_home(home), m_path(std::move(home)) { m_path.clear(); }
  // Gives the path back on every way out of the scope, replacing whatever nested painting left in
  // the canvas meanwhile.
  ~ShapePath() { m_home = std::move(m_path); }
  // A copy would give the path back a second time.
  ShapePath(const ShapePath &) = delete;
  ShapePath &operator=(const ShapePath &) = delete;
  Path &operator*() { return m_path; }

private:
  Path &m_home;
  Path m_path;
};

// The outline DrawRect and DrawRectInset stroke.
void AddRectOutline(Path &outline, const TkpRect &rect, float x_radius, float y_radius,
                    TkpCorners corners, TkpCornerType type, double factor) {
  // The threshold lies below the smallest normal float, so in practice this asks whether both
  // radii are zero or negative. One positive radius is enough for the corner outline.
  if (x_radius < kRoundThreshold && y_radius < kRoundThreshold)
    outline.add_rect(TkpCanvasGdiPlus::ToGdiPlusRect(rect));
  else
    AddCornerOutline(outline, rect, x_radius, y_radius, corners, type, factor);
}

} // namespace

void TkpCanvasGdiPlus::DrawLine(const TkpPoint &P1, const TkpPoint &P2, float Opacity) {
  // The ends are passed unsorted, so a gradient follows the line's direction: from (100, 0) to (0,
  // 0) the width is -100 and a start position of X = 0 lies at P1.
  plat::gfx::Painter *g = BeginStroke({P1.X, P1.Y, P2.X, P2.Y}, Opacity);
  if (!g)
    return;
  Path path;
  path.move_to(P1.X, P1.Y);
  path.line_to(P2.X, P2.Y);
  g->stroke_path(path, m_stroke_pen, *m_stroke_brush);
}

void TkpCanvasGdiPlus::FillRect(const TkpRect &Rect, float XRadius, float YRadius,
                                TkpCorners Corners, float Opacity, TkpCornerType CornerType) {
  if (!Graphics() || FillIsNone())
    return;
  // Without a radius or without a chosen corner the shape is a plain rectangle and needs no path.
  if ((XRadius != 0 || YRadius != 0) && Corners != 0) {
    // Must stay alive through FillPathArea, since a visual brush may draw on this canvas again
    // while the outline is in use.
    ShapePath outline(m_shape_path);
    AddCornerOutline(*outline, Rect, XRadius, YRadius, Corners, CornerType, kShapeCornerFactor);
    FillPathArea(*outline, Rect, Opacity);
  } else {
    FillRectangleArea(Rect, Opacity);
  }
}

void TkpCanvasGdiPlus::DrawRect(const TkpRect &Rect, float XRadius, float YRadius,
                                TkpCorners Corners, float Opacity, TkpCornerType CornerType) {
  plat::gfx::Painter *g = BeginStroke(Rect, Opacity);
  if (!g)
    return;
  ShapePath outline(m_shape_path);
  // Uses the same corner factor as FillRect, so the outline follows the filled edge.
  AddRectOutline(*outline, Rect, XRadius, YRadius, Corners, CornerType, kShapeCornerFactor);
  g->stroke_path(*outline, m_stroke_pen, *m_stroke_brush);
}

void TkpCanvasGdiPlus::DrawRectInset(const TkpRect &Rect, float XRadius, float YRadius,
                                     TkpCorners Corners, float Opacity, TkpCornerType CornerType) {
  plat::gfx::Painter *g = BeginStroke(Rect, Opacity);
  if (!g)
    return;
  ShapePath outline(m_shape_path);
  AddRectOutline(*outline, Rect, XRadius, YRadius, Corners, CornerType, kClipCornerFactor);
  m_stroke_pen.align = plat::gfx::PenAlign::Inset;
  g->stroke_path(*outline, m_stroke_pen, *m_stroke_brush);
  // The pen is a member, so the alignment is put back for anything that strokes with it before it
  // is prepared again.
  m_stroke_pen.align = plat::gfx::PenAlign::Center;
}

void TkpCanvasGdiPlus::FillEllipse(const TkpRect &Rect, float Opacity) {
  if (!Graphics() || FillIsNone())
    return;
  // A path of its own, so nested painting by a visual brush cannot disturb it.
  Path ellipse;
  ellipse.add_ellipse(ToGdiPlusRect(Rect));
  FillPathArea(ellipse, Rect, Opacity);
}

void TkpCanvasGdiPlus::DrawEllipse(const TkpRect &Rect, float Opacity) {
  plat::gfx::Painter *g = BeginStroke(Rect, Opacity);
  if (!g)
    return;
  Path ellipse;
  ellipse.add_ellipse(ToGdiPlusRect(Rect));
  g->stroke_path(ellipse, m_stroke_pen, *m_stroke_brush);
}

void TkpCanvasGdiPlus::FillPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) {
  PathFit fit;
  if (!Graphics() || !fit.Make(Path, Rect))
    return;
  // Whether there is a fill and a positive opacity is left to FillPathArea.
  FillPathArea(FilledPath(*Path, fit), Rect, Opacity);
}

void TkpCanvasGdiPlus::DrawPath(const TkpPathData *Path, const TkpRect &Rect, float Opacity) {
  plat::gfx::Painter *g = Graphics();
  PathFit fit;
  if (!g || !fit.Make(Path, Rect))
    return;
  PrepareStrokePen(Rect, Opacity);
  // PrepareStrokePen leaves the paint empty when there is no stroke at all; style none gives a
  // transparent paint instead.
  if (m_stroke_brush)
    g->stroke_path(SegmentPath(*Path, fit), m_stroke_pen, *m_stroke_brush);
}

bool TkpCanvasGdiPlus::PtInPath(const TkpPoint &Point, const TkpRect &Rect,
                                const TkpPathData *Path) {
  PathFit fit;
  // A point outside Rect is never a hit, and testing that first spares building the path.
  if (!plPtInRect(Point, Rect) || !fit.Make(Path, Rect))
    return false;
  // Same path and fill rule as FillPath, so holes do not count as hits. The stroke's thickness
  // plays no part.
  return plat::gfx::path_contains(FilledPath(*Path, fit), Point.X, Point.Y,
                                  plat::gfx::FillRule::EvenOdd);
}

void TkpCanvasGdiPlus::DrawRoundLine(float X, float Y, float Width, float Height, float Thickness,
                                     float StartAngle, float SweepAngle, float Opacity) {
  plat::gfx::Painter *g = BeginStroke(BoxRect(X, Y, Width, Height), Opacity);
  if (!g)
    return;
  // Moves the arc in by half the thickness so that the stroke stays inside the box: with Width 100
  // and Thickness 10 it runs from X + 5 to X + 95. The pen's width comes from m_stroke_thickness,
  // so the two have to agree for this to hold.
  const double inset = Thickness / 2.0;
  Path arc;
  arc.arc_to({X + inset, Y + inset, X + Width - inset, Y + Height - inset}, StartAngle, SweepAngle);
  g->set_antialias(true);
  g->stroke_path(arc, m_stroke_pen, *m_stroke_brush);
}

void TkpCanvasGdiPlus::DrawPie(float X, float Y, float Width, float Height, float StartAngle,
                               float SweepAngle, float Opacity) {
  plat::gfx::Painter *g = BeginStroke(BoxRect(X, Y, Width, Height), Opacity);
  if (!g)
    return;
  g->set_antialias(true);
  g->stroke_path(PiePath(X, Y, Width, Height, StartAngle, SweepAngle), m_stroke_pen,
                 *m_stroke_brush);
}

void TkpCanvasGdiPlus::FillPie(float X, float Y, float Width, float Height, float StartAngle,
                               float SweepAngle, float Opacity) {
  plat::gfx::Painter *g = Graphics();
  if (!g || FillIsNone())
    return;
  // The paint is laid out over the full box, not the wedge, so a gradient stays put while the
  // angles change.
  PrepareFillBrush(BoxRect(X, Y, Width, Height), Opacity);
  if (!m_fill_brush)
    return;
  g->set_antialias(true);
  g->fill_path(PiePath(X, Y, Width, Height, StartAngle, SweepAngle), *m_fill_brush,
               plat::gfx::FillRule::EvenOdd);
}

// --- the highlight -------------------------------------------------------------------------------

void TkpCanvasGdiPlus::FillHightlight(const TkpRect &Rect, float XRadius, float YRadius,
                                      TkpCorners Corners, float Opacity, TkpCornerType CornerType,
                                      int32_t TopAlpha, int32_t FadeAlpha, int32_t EdgeY,
                                      int32_t CurveY, int32_t Shade) {
  // Paints a glossy overlay in two parts that meet at EdgeY, the boundary bent towards CurveY when
  // the two differ. Shade 0 draws only the white upper part; other values add black shading to
  // both.
  plat::gfx::Painter *g = Graphics();
  // Values that are not finite must be stopped before they are rounded to integers below.
  if (!g || !std::isfinite(Rect.Left) || !std::isfinite(Rect.Top) || !std::isfinite(Rect.Right) ||
      !std::isfinite(Rect.Bottom) || !std::isfinite(Opacity))
    return;
  const double l = static_cast<double>(Round(Rect.Left)), t = static_cast<double>(Round(Rect.Top));
  const double r = static_cast<double>(Round(Rect.Right));
  const double bt = static_cast<double>(Round(Rect.Bottom));
  // Percentages beyond this range all end up as 0 or 100 %.
  auto percentage = [](double v) { return std::clamp<int64_t>(Round(v), -1000000, 1000000); };
  // Opacity scales both alphas, which are percentages: 0.5 with a TopAlpha of 80 gives 40.
  const int64_t a1 = percentage(static_cast<double>(Opacity) * TopAlpha);
  const int64_t a2 = percentage(static_cast<double>(Opacity) * FadeAlpha);
  auto percent = [](int64_t p, TkpWinColor color) {
    // Only the upper limit matters to the colour here; the callers supply their own lower limits
    // with std::max.
    return PercentMakeColor(static_cast<int32_t>(std::clamp<int64_t>(p, INT32_MIN, 100)), color);
  };
  const bool corners = (XRadius != 0 || YRadius != 0) && Corners != 0;
  const TkpCornerFrame frame = CornerFrame(
      {static_cast<float>(l), static_cast<float>(t), static_cast<float>(r), static_cast<float>(bt)},
      XRadius, YRadius);
  const double edge = EdgeY, curve = CurveY, mid_x = static_cast<double>(Round(r / 2));
  // The edge between the two parts, from the current side to the side at To_x.
  auto lower_edge = [&](Path &path, double to_x) {
    // In the curved case the second control point is the end point itself, so the bend comes from
    // (mid_x, curve) alone.
    if (EdgeY == CurveY)
      path.line_to(to_x, edge);
    else
      path.cubic_to(mid_x, curve, to_x, edge, to_x, edge);
  };
  // Vertical gradients from the top of Area's box; the box below repeats them.
  auto fill = [&](const Path &path, double top, double height, uint32_t c1, uint32_t c2) {
    plat::gfx::LinearGradientPaint paint;
    // Both ends share the same x, which makes the gradient vertical, with c1 at the top and c2 at
    // the bottom.
    paint.start = {l, top};
    paint.end = {l, top + height};
    paint.stops = {{c1, 0}, {c2, 1}};
    paint.extend = plat::gfx::Extend::Repeat;
    g->fill_path(path, paint, plat::gfx::FillRule::EvenOdd);
  };

  Path upper;
  if (!corners) {
    upper.move_to(l, t);
    upper.line_to(r, t);
    upper.line_to(r, edge);
    lower_edge(upper, l);
    upper.line_to(l, t);
  } else {
    // Starts on the left side just below the top-left corner and goes clockwise. The left side
    // itself is drawn by close().
    upper.move_to(frame.left, frame.top + frame.y_radius);
    AddCornerPiece(upper, frame, plCornerTopLeft, Corners, CornerType, kClipCornerFactor);
    AddCornerPiece(upper, frame, plCornerTopRight, Corners, CornerType, kClipCornerFactor);
    upper.line_to(r, edge);
    lower_edge(upper, l);
  }
  upper.close();
  const double upper_height = std::max(EdgeY, CurveY);

  if (Shade == 0) {
    // With a1 = 40 and a2 = 10 the white goes from 40 % to 30 %. The floor of 20 keeps the top
    // visible even at low opacity.
    fill(upper, t, upper_height, percent(std::max<int64_t>(20, a1), kWhite),
         percent(std::max<int64_t>(0, a1 - a2), kWhite));
    return;
  }
  // Black goes down first and white over it, so the order matters. With a1 = 40 and a2 = 10 the
  // black fades from 7 % to nothing, then the white rises from 35 % to 40 %.
  fill(upper, t, upper_height, percent(std::max<int64_t>(0, a2 - 3), kBlack), 0);
  fill(upper, t, upper_height, percent(std::max<int64_t>(5, a1 - 5), kWhite),
       percent(std::max<int64_t>(10, a1), kWhite));

  Path lower;
  if (!corners) {
    lower.move_to(l, edge);
    lower.line_to(l, bt);
    lower.line_to(r, bt);
    lower.line_to(r, edge);
    // Runs from right to left like the upper part's edge, so here the two parts meet along the
    // same curve.
    lower_edge(lower, l);
  } else {
    lower.move_to(l, edge);
    lower_edge(lower, r);
    AddCornerPiece(lower, frame, plCornerBottomRight, Corners, CornerType, kClipCornerFactor);
    AddCornerPiece(lower, frame, plCornerBottomLeft, Corners, CornerType, kClipCornerFactor);
  }
  lower.close();
  // The smaller y is the higher one, so the gradient begins no lower than either the edge or the
  // curve's control height.
  const double lower_top = std::min(EdgeY, CurveY);
  // This is an alpha byte, not a percentage: a2 = 50 gives 15, or black at 15 of 255. The clamp
  // keeps it within eight bits before the shift into the top byte.
  const uint32_t bottom_alpha =
      static_cast<uint32_t>(std::clamp<int64_t>(Round(a2 / 100.0 * 30), 0, 255));
  fill(lower, lower_top, bt - lower_top, percent(std::max<int64_t>(3, a2), kBlack),
       bottom_alpha << 24);
}
