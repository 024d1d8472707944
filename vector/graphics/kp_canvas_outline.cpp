/*
 * Traces a rectangle's outline with square, bevelled, rounded or notched corners. The radii are
 * first held to half the sides, then the path starts where the left side meets the top left corner
 * and takes the four corner pieces clockwise. Each piece first draws the side leading up to it, so
 * the sides have no step of their own, and closing the path supplies the left one.
 */
#include "vector/graphics/kp_canvas_outline.h"

namespace {

using plat::gfx::PointF;

PointF Toward(const PointF &from, const PointF &to, double f) {
  return {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f};
}

} // namespace

TkpCornerFrame CornerFrame(const TkpRect &rect, float x_radius, float y_radius) {
  const float w = rect.Right - rect.Left, h = rect.Bottom - rect.Top;
  // Each axis is held on its own: a rectangle 10 wide and 40 high with radii 8 gets 5 across and
  // keeps 8 down.
  if (w < 2 * x_radius)
    x_radius = w / 2;
  if (h < 2 * y_radius)
    y_radius = h / 2;
  return {rect.Left, rect.Top, rect.Right, rect.Bottom, x_radius, y_radius};
}

void AddCornerPiece(plat::gfx::Path &path, const TkpCornerFrame &f, TkpCorner corner,
                    TkpCorners corners, TkpCornerType type, double factor) {
  const double xr = f.x_radius, yr = f.y_radius;
  PointF a, k, b;
  switch (corner) {
  case plCornerTopLeft:
    a = {f.left, f.top + yr}, k = {f.left, f.top}, b = {f.left + xr, f.top};
    break;
  case plCornerTopRight:
    a = {f.right - xr, f.top}, k = {f.right, f.top}, b = {f.right, f.top + yr};
    break;
  case plCornerBottomRight:
    a = {f.right, f.bottom - yr}, k = {f.right, f.bottom}, b = {f.right - xr, f.bottom};
    break;
  case plCornerBottomLeft:
  default:
    a = {f.left + xr, f.bottom}, k = {f.left, f.bottom}, b = {f.left, f.bottom - yr};
    break;
  }
  // Where the radii use up a whole side, the previous piece already ended on this A, and a line
  // would have no length.
  if (!path.has_current_point() || !(path.current_point() == a))
    path.line_to(a.x, a.y);
  if (!(corners & CornerBit(corner))) {
    path.line_to(k.x, k.y);
    path.line_to(b.x, b.y);
    return;
  }
  const PointF i{a.x + b.x - k.x, a.y + b.y - k.y};
  switch (type) {
  case plCornerBevel:
    path.line_to(b.x, b.y);
    break;
  case plCornerInnerRound: {
    const PointF c1 = Toward(a, i, factor), c2 = Toward(b, i, factor);
    path.cubic_to(c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    break;
  }
  case plCornerInnerLine: {
    const PointF p1 = Toward(a, i, factor), p2 = Toward(b, i, factor);
    path.line_to(p1.x, p1.y);
    path.line_to(p2.x, p2.y);
    path.line_to(b.x, b.y);
    break;
  }
  // Here the factor counts from K, in the inner shapes from A and B, so a larger one flattens this
  // curve but deepens those.
  default: {
    const PointF c1 = Toward(k, a, factor), c2 = Toward(k, b, factor);
    path.cubic_to(c1.x, c1.y, c2.x, c2.y, b.x, b.y);
    break;
  }
  }
}

void AddCornerOutline(plat::gfx::Path &path, const TkpRect &rect, float x_radius, float y_radius,
                      TkpCorners corners, TkpCornerType type, double factor) {
  const TkpCornerFrame frame = CornerFrame(rect, x_radius, y_radius);
  path.move_to(frame.left, frame.top + frame.y_radius);
  for (TkpCorner corner :
       {plCornerTopLeft, plCornerTopRight, plCornerBottomRight, plCornerBottomLeft})
    AddCornerPiece(path, frame, corner, corners, type, factor);
  path.close();
}
