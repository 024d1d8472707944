/*
 * Draws the concrete shapes and publishes their properties. The line, the rectangles and the path
 * give up without a canvas, then work from the inset ShapeRect and the absolute opacity, filling
 * before stroking so that the outline lies on top. They rely on the brushes and line attributes
 * that TkpShape::BeforePaint has put into the canvas. The blurred shape instead draws through a
 * cache and sets up the target canvas itself, so a change to its picture has to invalidate that
 * cache as well as repaint.
 */
#include "vector/core/kp_shapes.h"

#include "rtl/class_builder.h"

#include "rtl/numbers.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_path_data.h"

#include <algorithm>
#include <cmath>

namespace {

// The rows every stroked shape publishes, in their order.
template <class C> void PublishStroke(ClassInfoBuilder<C> &b) {
  // The defaults repeat the initial values of the members in TkpShape; the two must change
  // together.
  b.Object("Stroke", &C::Stroke, &C::SetStroke);
  b.Enum("StrokeCap", &C::StrokeCap, &C::SetStrokeCap).Default(plCapFlat);
  b.Enum("StrokeDash", &C::StrokeDash, &C::SetStrokeDash).Default(plDashSolid);
  b.Enum("StrokeJoin", &C::StrokeJoin, &C::SetStrokeJoin).Default(plJoinMiter);
  b.Float("StrokeThickness", &C::StrokeThickness, &C::SetStrokeThickness).Default(1.0f);
}

// The offset is added in double and narrowed to float once, so a tile far from the origin takes
// one rounding instead of a growing error.
TkpRect Moved(const TkpRect &r, double dx, double dy) {
  return {static_cast<float>(r.Left + dx), static_cast<float>(r.Top + dy),
          static_cast<float>(r.Right + dx), static_cast<float>(r.Bottom + dy)};
}

} // namespace

TkpRect VisibleLocalRect(TkpCanvas *canvas, const TkpRect &local) {
  if (!canvas || canvas->Width() <= 0 || canvas->Height() <= 0)
    return local;
  // The canvas matrix leads from local coordinates to the surface, so its inverse brings the
  // surface corners back. With a plain scale of 2, a 200 x 100 surface becomes the local box 0, 0,
  // 100, 50. A zero determinant has no inverse, hence the early return.
  TkpMatrix inverse = canvas->Matrix();
  if (plMatrixDeterminant(inverse) == 0)
    return local;
  plInvertMatrix(inverse);
  const float w = static_cast<float>(canvas->Width()), h = static_cast<float>(canvas->Height());
  // The box starts inside out, so that the first corner sets all four edges.
  TkpRect box{INFINITY, INFINITY, -INFINITY, -INFINITY};
  // All four corners are needed: under a rotation or skew, two opposite ones don't bound the
  // surface.
  for (const TkpPoint &corner : {TkpPoint{0, 0}, TkpPoint{w, 0}, TkpPoint{0, h}, TkpPoint{w, h}}) {
    const TkpVector v = plVectorTransform(plVectorFromPoint(corner), inverse);
    if (!std::isfinite(v.X) || !std::isfinite(v.Y))
      return local;
    box = {std::min(box.Left, v.X), std::min(box.Top, v.Y), std::max(box.Right, v.X),
           std::max(box.Bottom, v.Y)};
  }
  // When the two rectangles don't meet, the result has Left beyond Right or Top beyond Bottom;
  // callers must expect such an empty range.
  return {std::max(local.Left, box.Left), std::max(local.Top, box.Top),
          std::min(local.Right, box.Right), std::min(local.Bottom, box.Bottom)};
}

// --- line ----------------------------------------------------------------------------------------

void TkpLine::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const TkpRect s = ShapeRect();
  // The end starts as the opposite corner, which serves plLineNormal; the other two types replace
  // it.
  TkpPoint end{s.Right, s.Bottom};
  if (m_line_type == plLineHorizontal)
    end = {s.Right, s.Top};
  else if (m_line_type == plLineVertical)
    end = {s.Left, s.Bottom};
  canvas->DrawLine({s.Left, s.Top}, end, GetAbsoluteOpacity());
}

TAMSEL_PUBLISH(TkpLine, b) {
  PublishStroke(b);
  b.Enum("LineType", &Self::LineType, &Self::SetLineType).AlwaysStored();
}

// --- rectangle -----------------------------------------------------------------------------------

void TkpRectangle::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const float opacity = GetAbsoluteOpacity();
  const TkpRect r = ShapeRect();
  if (m_sides == AllSides) {
    canvas->FillRect(r, m_x_radius, m_y_radius, m_corners, opacity, m_corner_type);
    canvas->DrawRect(r, m_x_radius, m_y_radius, m_corners, opacity, m_corner_type);
    return;
  }
  // The fill reaches the outer edge of each missing side's line.
  const float t = r.Left;
  // ShapeRect is inset equally on all sides from 0, so r.Left is half the stroke thickness, or 0
  // without a stroke. With a thickness of 4 and no top side, f.Top goes from 2 to 0. Only the fill
  // grows; the sides are still stroked along r.
  TkpRect f = r;
  if (!(m_sides & SideBit(plSideTop)))
    f.Top -= t;
  if (!(m_sides & SideBit(plSideLeft)))
    f.Left -= t;
  if (!(m_sides & SideBit(plSideBottom)))
    f.Bottom += t;
  if (!(m_sides & SideBit(plSideRight)))
    f.Right += t;
  canvas->FillRect(f, m_x_radius, m_y_radius, m_corners, opacity, m_corner_type);
  canvas->DrawRectSides(r, m_x_radius, m_y_radius, m_corners, opacity, m_sides, m_corner_type);
}

TAMSEL_PUBLISH(TkpRectangle, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  PublishStroke(b);
  b.Float("xRadius", &Self::xRadius, &Self::SetxRadius).AlwaysStored();
  b.Float("yRadius", &Self::yRadius, &Self::SetyRadius).AlwaysStored();
  b.Set<TkpCornerElement>("Corners", &Self::Corners, &Self::SetCorners).Default(AllCorners);
  b.Enum("CornerType", &Self::CornerType, &Self::SetCornerType).Default(plCornerRound);
  b.Set<TkpSideElement>("Sides", &Self::Sides, &Self::SetSides).Default(AllSides);
}

// --- round rectangle -----------------------------------------------------------------------------

void TkpRoundRect::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return;
  const TkpRect r = ShapeRect();
  // The shorter side of the object picks which inset side is halved. A 100 x 20 object with a
  // thickness of 2 has an inset height of 18, so the radius is 9.
  const float radius = Height() >= Width() ? (r.Right - r.Left) / 2 : (r.Bottom - r.Top) / 2;
  const float opacity = GetAbsoluteOpacity();
  canvas->FillRect(r, radius, radius, m_corners, opacity, plCornerRound);
  canvas->DrawRect(r, radius, radius, m_corners, opacity, plCornerRound);
}

TAMSEL_PUBLISH(TkpRoundRect, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  PublishStroke(b);
  b.Set<TkpCornerElement>("Corners", &Self::Corners, &Self::SetCorners).Default(AllCorners);
}

// --- blurred round rectangle ---------------------------------------------------------------------

TkpBlurRoundRect::TkpBlurRoundRect(TComponent *owner) : TkpRoundRect(owner) {
  Stroke()->SetDefaultStyle(plBrushNone);
  Stroke()->SetStyle(plBrushNone);
}

TkpBlurRoundRect::~TkpBlurRoundRect() = default;

void TkpBlurRoundRect::SetCorners(TkpCorners value) {
  // The value is masked before comparing, as the inherited setter masks it before storing; stray
  // bits therefore don't throw the cached picture away.
  if ((value & AllCorners) == Corners())
    return;
  TkpRoundRect::SetCorners(value);
  m_cache.Invalidate();
}

void TkpBlurRoundRect::FillChanged() {
  TkpRoundRect::FillChanged();
  // The inherited repaint alone would copy the old picture again.
  m_cache.Invalidate();
}

void TkpBlurRoundRect::Paint() {
  // The same radius goes to the cache and to Render, so the margin left free around the shape
  // matches the blur.
  const int32_t radius = TkpBlurCache::Radius(m_softness);
  m_cache.Paint(Canvas(), GetLocalRect(), GetAbsoluteOpacity(), radius,
                [&](TkpCanvas *target) { Render(target, radius); });
}

void TkpBlurRoundRect::Render(TkpCanvas *target, int radius) {
  // The shape is drawn smaller by the radius on each side, which leaves the blur room inside the
  // bitmap. A 100 x 40 object with a radius of 4 gives 4, 4, 96, 36 and a corner radius of 16.
  const float a = static_cast<float>(radius);
  const TkpRect r{a, a, Width() - a, Height() - a};
  const float corner = (r.Bottom - r.Top) / 2;
  const float opacity = GetAbsoluteOpacity();
  // The target is not the canvas BeforePaint prepared, so the brushes and the thickness are set
  // here.
  target->Fill()->Assign(Fill());
  target->FillRect(r, corner, corner, Corners(), opacity, plCornerRound);
  target->Stroke()->Assign(Stroke());
  target->SetStrokeThickness(StrokeThickness());
  target->DrawRect(r, corner, corner, Corners(), opacity, plCornerRound);
}

TAMSEL_PUBLISH(TkpBlurRoundRect, b) {
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).AlwaysStored();
}

// --- custom path ---------------------------------------------------------------------------------

TkpCustomPath::TkpCustomPath(TComponent *owner)
    : TkpShape(owner), m_data(MakeOwned<TkpPathData>()) {
  m_data->OnChange = TNotifyEvent::Bind<&TkpCustomPath::DataNotify>(this);
}

TkpCustomPath::~TkpCustomPath() = default;

void TkpCustomPath::SetData(const TkpPathData *value) {
  if (value)
    m_data->Assign(value);
}

// Doesn't return null: without a resource it falls back to the own path. The resource is looked up
// on each call, so painting and hit testing follow the same path.
const TkpPathData *TkpCustomPath::DrawnPath() const {
  if (const TkpPathData *resource = m_data->ResourcePath())
    return resource;
  return m_data.get();
}

void TkpCustomPath::Paint() {
  TkpCanvas *canvas = Canvas();
  const TkpPathData *path = DrawnPath();
  if (!canvas || path->IsEmpty())
    return;
  const float opacity = GetAbsoluteOpacity();
  const TkpRect s = ShapeRect();
  // Not const, because plFitRect changes it in place in the Fit mode.
  TkpRect bounds = path->GetBounds();
  auto draw = [&](const TkpRect &onto) {
    canvas->FillPath(path, onto, opacity);
    canvas->DrawPath(path, onto, opacity);
  };
  switch (m_wrap_mode) {
  case plPathOriginal: {
    // The clip has to end with this shape, so the canvas state is saved before it and restored
    // after drawing.
    const uint32_t state = canvas->SaveCanvas();
    canvas->IntersectClipRect(GetLocalRect());
    // The path's own offset counts: bounds starting at 10, 5 are drawn 10, 5 away from the corner
    // of ShapeRect.
    draw(Moved(bounds, s.Left, s.Top));
    canvas->RestoreCanvas(state);
    break;
  }
  case plPathFit:
    plFitRect(bounds, s);
    draw(bounds);
    break;
  case plPathStretch:
    draw(s);
    break;
  case plPathTile: {
    const double bw = bounds.Right - bounds.Left, bh = bounds.Bottom - bounds.Top;
    // A path without width or height (its bounds say 0.001) has no tile to repeat.
    if (!(bw > 0.001 && bh > 0.001))
      return;
    // These are the highest tile indexes, not counts: a width of 100 and a path 10 wide allow
    // indexes 0 to 10. The clip and the visible range cut off what lies outside.
    const double nx = static_cast<double>(Round(Width() / bw));
    const double ny = static_cast<double>(Round(Height() / bh));
    // A step is the path plus the stroke inset on both sides, so neighbouring outlines don't
    // overlap. A path 10 wide with a thickness of 2 repeats every 12.
    const double step_x = bw + 2.0 * s.Left, step_y = bh + 2.0 * s.Top;
    const double x0 = bounds.Left + s.Left, y0 = bounds.Top + s.Top;
    // Only the tiles meeting what the canvas shows of the object.
    const TkpRect visible = VisibleLocalRect(canvas, GetLocalRect());
    // Tile i covers x0 + i * step_x and the next bw units. The first index is the lowest whose
    // right edge lies beyond visible.Left, the last the highest whose left edge lies before
    // visible.Right; merely touching doesn't count. With x0 1, bw 10, step 12 and 30 to 60
    // visible, tiles 2 (25 to 35) to 4 (49 to 59) are drawn.
    const double first_i = std::max(0.0, std::floor((visible.Left - x0 - bw) / step_x) + 1);
    const double last_i = std::min(nx, std::ceil((visible.Right - x0) / step_x) - 1);
    const double first_j = std::max(0.0, std::floor((visible.Top - y0 - bh) / step_y) + 1);
    const double last_j = std::min(ny, std::ceil((visible.Bottom - y0) / step_y) - 1);
    // Catches a visible rectangle that is empty or inside out; being negated, the test also leaves
    // when a limit is not a number.
    if (!(first_i <= last_i && first_j <= last_j))
      return;
    const uint32_t state = canvas->SaveCanvas();
    canvas->IntersectClipRect(GetLocalRect());
    for (double i = first_i; i <= last_i; ++i)
      for (double j = first_j; j <= last_j; ++j)
        draw(Moved(bounds, s.Left + i * step_x, s.Top + j * step_y));
    canvas->RestoreCanvas(state);
    break;
  }
  }
}

bool TkpCustomPath::PointInObject(float x, float y) {
  TkpCanvas *canvas = Canvas();
  const TkpPathData *path = DrawnPath();
  // Without a canvas or a usable outline, the inherited test decides.
  if (!canvas || path->Count() <= 1)
    return TkpShape::PointInObject(x, y);
  // A singular matrix can't be inverted, so the point has no local position to test.
  if (AbsoluteMatrixSingular())
    return false;
  return canvas->PtInPath(AbsoluteToLocal({x, y}), ShapeRect(), path);
}

TAMSEL_PUBLISH(TkpCustomPath, b) {
  b.Object("Fill", &Self::Fill, &Self::SetFill);
  PublishStroke(b);
}

TAMSEL_PUBLISH(TkpPath, b) {
  using SetPathData = void (TkpCustomPath::*)(const TkpPathData *); // not the script data's
  b.Object("Data", &Self::Data, static_cast<SetPathData>(&Self::SetData));
  b.Enum("WrapMode", &Self::WrapMode, &Self::SetWrapMode).Default(plPathStretch);
}

// --- paint box -----------------------------------------------------------------------------------

void TkpPaintBox::Paint() {
  // The inherited painting comes first, so the handler draws over it.
  TkpVisualObject::Paint();
  if (OnPaint)
    OnPaint(this, Canvas());
}

TAMSEL_PUBLISH(TkpPaintBox, b) { b.Event("OnPaint", &Self::OnPaint); }
