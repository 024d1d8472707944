/*
 * Paints the ellipse, circle, pie and arc and tests whether a point hits them. Each Paint gives up
 * without a canvas or a usable size, then fills before it strokes, so the outline lies on top. The
 * ellipse supplies the shared size check, and its hit test serves the pie when there is no canvas.
 * The pie builds one path for both painting and hit testing, so the two agree.
 */
#include "vector/controls/kp_ellipses.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_path_data.h"

#include <algorithm>
#include <cmath>

namespace {

template <class C> void PublishFillAndStroke(ClassInfoBuilder<C> &b) {
  b.Object("Fill", &C::Fill, &C::SetFill);
  b.Object("Stroke", &C::Stroke, &C::SetStroke);
  b.Enum("StrokeCap", &C::StrokeCap, &C::SetStrokeCap).Default(plCapFlat);
  b.Enum("StrokeDash", &C::StrokeDash, &C::SetStrokeDash).Default(plDashSolid);
  b.Enum("StrokeJoin", &C::StrokeJoin, &C::SetStrokeJoin).Default(plJoinMiter);
  b.Float("StrokeThickness", &C::StrokeThickness, &C::SetStrokeThickness).Default(1.0f);
}

// The radii of the arcs: half the size less half the stroke thickness.
TkpPoint ArcRadius(float width, float height, float thickness) {
  // A 100 by 60 shape with a stroke of 4 gets radii 48 and 28. The stroke reaches 2 further out,
  // to 50 and 30, and so just touches the bounds.
  return {(width - thickness) / 2, (height - thickness) / 2};
}

} // namespace

// --- ellipse -------------------------------------------------------------------------------------

bool TkpEllipse::HasArea() const {
  // Zero, negative and NaN sizes fail the comparisons; isfinite turns away infinity. PointInObject
  // divides by both sizes and relies on this.
  return Width() > 0 && Height() > 0 && std::isfinite(Width()) && std::isfinite(Height());
}

void TkpEllipse::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || !HasArea())
    return;
  const float opacity = GetAbsoluteOpacity();
  const TkpRect r = ShapeRect();
  canvas->FillEllipse(r, opacity);
  canvas->DrawEllipse(r, opacity);
}

bool TkpEllipse::PointInObject(float x, float y) {
  // A singular matrix has no inverse, so the point could not be brought into local coordinates.
  if (!HasArea() || AbsoluteMatrixSingular())
    return false;
  const TkpPoint p = AbsoluteToLocal({x, y});
  const double w = Width(), h = Height();
  // Scales the ellipse to a unit circle around its centre. At 100 by 50, the point (75, 25) gives
  // u 0.5 and v 0 and is inside; (95, 45) gives 0.9 and 0.8, a sum of 1.45, and is outside though
  // within the bounds. The edge itself counts as a hit.
  const double u = (2 * p.X - w) / w, v = (2 * p.Y - h) / h;
  return u * u + v * v <= 1;
}

TAMSEL_PUBLISH(TkpEllipse, b) { PublishFillAndStroke(b); }

// --- circle --------------------------------------------------------------------------------------

void TkpCircle::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || !HasArea())
    return;
  const TkpRect bounds = ShapeRect();
  // Starting from the longer side, fitting the square into the bounds can only shrink it.
  const float side = std::max(Width(), Height());
  TkpRect square{0, 0, side, side};
  plFitRect(square, bounds);
  const float opacity = GetAbsoluteOpacity();
  canvas->FillEllipse(square, opacity);
  canvas->DrawEllipse(square, opacity);
}

TAMSEL_PUBLISH(TkpCircle, b) {}

// --- pie -----------------------------------------------------------------------------------------

void TkpPie::BuildPath(TkpPathData &path) const {
  const TkpPoint center{Width() / 2, Height() / 2};
  path.MoveTo(center);
  // The last argument is the sweep, not the end angle: from 30 to -60 it is -90.
  path.AddArc(center, ArcRadius(Width(), Height(), StrokeThickness()), m_start_angle,
              m_end_angle - m_start_angle);
  path.LineTo(center);
  path.ClosePath();
}

// The slice is drawn where its outline lies (into its own bounds), so that it covers the same
// quarter as an arc of the same angles.
void TkpPie::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || !HasArea())
    return;
  TLocal<TkpPathData> path;
  BuildPath(path);
  const TkpRect bounds = path.GetBounds();
  const float opacity = GetAbsoluteOpacity();
  canvas->FillPath(&path, bounds, opacity);
  canvas->DrawPath(&path, bounds, opacity);
}

bool TkpPie::PointInObject(float x, float y) {
  // The path test needs a canvas. Without one the whole ellipse answers, so points outside the
  // slice can hit too.
  TkpCanvas *canvas = Canvas();
  if (!canvas)
    return TkpEllipse::PointInObject(x, y);
  if (!HasArea() || AbsoluteMatrixSingular())
    return false;
  TLocal<TkpPathData> path;
  BuildPath(path);
  return canvas->PtInPath(AbsoluteToLocal({x, y}), path.GetBounds(), &path);
}

TAMSEL_PUBLISH(TkpPie, b) {
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(0.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(-90.0f);
}

// --- arc -----------------------------------------------------------------------------------------

TkpArc::TkpArc(TComponent *owner) : TkpEllipse(owner) {
  // An arc starts unfilled. The default is changed along with the style, so that no fill counts as
  // the arc's normal state.
  Fill()->SetDefaultStyle(plBrushNone);
  Fill()->SetStyle(plBrushNone);
}

void TkpArc::Paint() {
  TkpCanvas *canvas = Canvas();
  if (!canvas || !HasArea())
    return;
  const TkpPoint center{Width() / 2, Height() / 2};
  const TkpPoint radius = ArcRadius(Width(), Height(), StrokeThickness());
  const float opacity = GetAbsoluteOpacity();
  canvas->FillArc(center, radius, m_start_angle, m_end_angle, opacity);
  canvas->DrawArc(center, radius, m_start_angle, m_end_angle, opacity);
}

TAMSEL_PUBLISH(TkpArc, b) {
  b.Float("StartAngle", &Self::StartAngle, &Self::SetStartAngle).Default(0.0f);
  b.Float("EndAngle", &Self::EndAngle, &Self::SetEndAngle).Default(-90.0f);
}
