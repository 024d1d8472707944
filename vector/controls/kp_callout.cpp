/*
 * Draws a rectangle with a triangular pointer on one side. BuildPath reads the pointer settings
 * and the inherited sides, corners and radii, and writes the outline into m_path; Paint calls it
 * and then fills and strokes that path. The pointer's setters in the header also rebuild the path
 * when a value changes, so m_path has to exist before a setter runs. Its contents are replaced on
 * every build, so whoever reads Path() sees the latest outline.
 */
#include "vector/controls/kp_callout.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_path_data.h"

#include <cmath>

namespace {

// The radius of a corner along a side of length Side: the radius, but at most half the side
// (Side / (2 x Radius) x Radius). A side without positive length has no corner to round (the
// reduction would divide 0 by 0 there).
float CornerRadius(float radius, float side) {
  // Written as a negated test so that a NaN side also gives 0, which a plain side <= 0 would let
  // through.
  if (!(side > 0))
    return 0;
  // With radius 10 on a side of 12, 12 - 20 is negative and the result is 12 / 20 x 10 = 6, so the
  // two corners of that side just meet.
  if (side - 2 * radius < 0)
    return side / (2 * radius) * radius;
  return radius;
}

} // namespace

TkpCalloutRectangle::TkpCalloutRectangle(TComponent *owner)
    : TkpRectangle(owner), m_path(MakeOwned<TkpPathData>()) {}

// Defined here, where kp_path_data.h is included, so that TkpPathData is complete when m_path is
// destroyed.
TkpCalloutRectangle::~TkpCalloutRectangle() = default;

// Walks the outline clockwise as alternating corner and side sections. Every section relies on the
// pen standing where the previous one ended: a corner starts and ends one radius away from the
// corner point, and a side runs between two such points. Keep those end points when changing a
// section, or the next curve starts from the wrong place.
void TkpCalloutRectangle::BuildPath() {
  TkpPathData &p = *m_path;
  const float W = m_callout_width, L = m_callout_length, Off = m_callout_offset;
  const TkpCalloutPosition at = m_callout_position;
  const TkpSides sides = Sides();
  const TkpCorners corners = Corners();
  const TkpCornerType type = CornerType();
  const bool top = sides & SideBit(plSideTop), left = sides & SideBit(plSideLeft),
             bottom = sides & SideBit(plSideBottom), right = sides & SideBit(plSideRight);
  auto corner = [&](TkpCorner c) { return (corners & CornerBit(c)) != 0; };
  auto line = [&](float x, float y) { p.LineTo({x, y}); };
  auto move = [&](float x, float y) { p.MoveTo({x, y}); };
  // A move brings the pen to the same point as the line would but leaves a gap, so an undrawn side
  // does not disturb the sections after it.
  auto line_or_move = [&](bool drawn, float x, float y) { drawn ? line(x, y) : move(x, y); };
  auto curve = [&](TkpPoint c1, TkpPoint c2, TkpPoint e) { p.CurveTo(c1, c2, e); };

  // 1. The pointer's side gives up its length to the pointer.
  TkpRect R = ShapeRect();
  // With a top pointer of length 11 and a ShapeRect starting at 0, R.Top becomes 11 and the tip,
  // drawn at R.Top - L, lands back on 0. The room is given up even if that side is not drawn,
  // although the pointer itself is then left out.
  switch (at) {
  case plCalloutTop:
    R.Top += L;
    break;
  case plCalloutLeft:
    R.Left += L;
    break;
  case plCalloutBottom:
    R.Bottom -= L;
    break;
  case plCalloutRight:
    R.Right -= L;
    break;
  }
  // 2. Sides not drawn are pushed out by R.Left, so that their stroke falls outside.
  if (sides != AllSides) {
    // Kept in a variable because the step for the left side changes R.Left before the bottom and
    // right steps use the distance.
    const float D = R.Left;
    if (!top)
      R.Top -= D;
    if (!left)
      R.Left -= D;
    if (!bottom)
      R.Bottom += D;
    if (!right)
      R.Right += D;
  }
  // 3. Radii.
  const float x1 = CornerRadius(xRadius(), R.Right - R.Left), x2 = x1 / 2;
  // Both radii are measured on the rectangle as steps 1 and 2 left it, so they must come after
  // those steps. The halves x2 and y2 place the control points of curves and the notches of the
  // inner line corners.
  const float y1 = CornerRadius(yRadius(), R.Bottom - R.Top), y2 = y1 / 2;

  // 4.
  p.Clear();
  move(R.Left, R.Top + y1);
  // 5. Top-left corner.
  if (corner(plCornerTopLeft)) {
    switch (type) {
    case plCornerRound:
      // For a corner at (0, 0) with both radii 10 the curve leaves (0, 10), is drawn towards the
      // corner by (0, 5) and (5, 0), and ends at (10, 0).
      curve({R.Left, R.Top + y2}, {R.Left + x2, R.Top}, {R.Left + x1, R.Top});
      break;
    case plCornerInnerRound:
      // The same end points as the round corner, but the control points (5, 10) and (10, 5) lie on
      // the inner side, so the curve bows into the rectangle.
      curve({R.Left + x2, R.Top + y1}, {R.Left + x1, R.Top + y2}, {R.Left + x1, R.Top});
      break;
    case plCornerInnerLine:
      line(R.Left + x2, R.Top + y1);
      line(R.Left + x1, R.Top + y2);
      line(R.Left + x1, R.Top);
      break;
    case plCornerBevel:
      line(R.Left + x1, R.Top);
      break;
    }
  } else {
    // A corner that is not selected is square. Its two legs belong to different sides, so the left
    // flag decides the upright one and the top flag the level one.
    line_or_move(left, R.Left, R.Top);
    line_or_move(top, R.Left + x1, R.Top);
  }
  // 6. Top side.
  if (top) {
    if (at == plCalloutTop) {
      if (Off > 0) {
        // A positive offset runs from the left edge to the near end of the pointer's base. With
        // R.Left 0, offset 20 and width 23 the base spans 20 to 43 and the tip is at 31.5.
        line(R.Left + Off, R.Top);
        line(R.Left + Off + W / 2, R.Top - L);
        line(R.Left + Off + W, R.Top);
      } else if (Off < 0) {
        // A negative offset runs from the right edge to the far end of the base. With R.Right 200,
        // offset -20 and width 23 the points are 157, 168.5 and 180, still from left to right.
        line(R.Right - std::fabs(Off) - W, R.Top);
        line(R.Right - std::fabs(Off) - W / 2, R.Top - L);
        line(R.Right - std::fabs(Off), R.Top);
      } else {
        const float c = (R.Right - R.Left) / 2;
        line(c - W / 2, R.Top);
        line(c, R.Top - L);
        line(c + W / 2, R.Top);
      }
    }
    line(R.Right - x1, R.Top);
  } else {
    // Nothing is drawn, but the pen must still reach the start of the top-right corner, since a
    // curve begins at the current point.
    move(R.Right - x1, R.Top);
  }
  // 7. Top-right corner.
  if (corner(plCornerTopRight)) {
    switch (type) {
    case plCornerRound:
      curve({R.Right - x2, R.Top}, {R.Right, R.Top + y2}, {R.Right, R.Top + y1});
      break;
    case plCornerInnerRound:
      curve({R.Right - x1, R.Top + y2}, {R.Right - x2, R.Top + y1}, {R.Right, R.Top + y1});
      break;
    case plCornerInnerLine:
      line(R.Right - x1, R.Top + y2);
      line(R.Right - x2, R.Top + y1);
      line(R.Right, R.Top + y1);
      break;
    case plCornerBevel:
      line(R.Right, R.Top + y1);
      break;
    }
  } else {
    line_or_move(top, R.Right, R.Top);
    line_or_move(right, R.Right, R.Top + y1);
  }
  // 8. Right side.
  if (right) {
    if (at == plCalloutRight) {
      if (Off != 0) {
        const float b = Off > 0 ? R.Top : R.Bottom;
        line(R.Right, b + Off);
        line(R.Right + L, b + Off + W / 2);
        line(R.Right, b + Off + W);
      } else {
        const float c = (R.Bottom - R.Top) / 2;
        line(R.Right, c - W / 2);
        line(R.Right + L, c);
        line(R.Right, c + W / 2);
      }
    }
    line(R.Right, R.Bottom - y1);
  } else {
    move(R.Right, R.Bottom - y1);
  }
  // 9. Bottom-right corner.
  if (corner(plCornerBottomRight)) {
    switch (type) {
    case plCornerRound:
      curve({R.Right, R.Bottom - y2}, {R.Right - x2, R.Bottom}, {R.Right - x1, R.Bottom});
      break;
    case plCornerInnerRound:
      curve({R.Right - x2, R.Bottom - y1}, {R.Right - x1, R.Bottom - y2}, {R.Right - x1, R.Bottom});
      break;
    case plCornerInnerLine:
      line(R.Right - x2, R.Bottom - y1);
      line(R.Right - x1, R.Bottom - y2);
      line(R.Right - x1, R.Bottom);
      break;
    case plCornerBevel:
      line(R.Right - x1, R.Bottom);
      break;
    }
  } else {
    line_or_move(right, R.Right, R.Bottom);
    line_or_move(bottom, R.Right - x1, R.Bottom);
  }
  // 10. Bottom side.
  if (bottom) {
    if (at == plCalloutBottom) {
      if (Off > 0) {
        // The bottom side is walked from right to left, so the base's right end comes first: with
        // R.Left 0, offset 20 and width 23 the order is 43, 31.5, 20.
        line(R.Left + Off + W, R.Bottom);
        line(R.Left + Off + W / 2, R.Bottom + L);
        line(R.Left + Off, R.Bottom);
      } else if (Off < 0) {
        line(R.Right - std::fabs(Off), R.Bottom);
        line(R.Right - std::fabs(Off) - W / 2, R.Bottom + L);
        line(R.Right - std::fabs(Off) - W, R.Bottom);
      } else {
        const float c = (R.Right - R.Left) / 2;
        line(c + W / 2, R.Bottom);
        line(c, R.Bottom + L);
        line(c - W / 2, R.Bottom);
      }
    }
    line(R.Left + x1, R.Bottom);
  } else {
    move(R.Left + x1, R.Bottom);
  }
  // 11. Bottom-left corner.
  if (corner(plCornerBottomLeft)) {
    switch (type) {
    case plCornerRound:
      curve({R.Left + x2, R.Bottom}, {R.Left, R.Bottom - y2}, {R.Left, R.Bottom - y1});
      break;
    case plCornerInnerRound:
      curve({R.Left + x1, R.Bottom - y2}, {R.Left + x2, R.Bottom - y1}, {R.Left, R.Bottom - y1});
      break;
    case plCornerInnerLine:
      line(R.Left + x1, R.Bottom - y2);
      line(R.Left + x2, R.Bottom - y1);
      line(R.Left, R.Bottom - y1);
      break;
    case plCornerBevel:
      line(R.Left, R.Bottom - y1);
      break;
    }
  } else {
    line_or_move(bottom, R.Left, R.Bottom);
    line_or_move(left, R.Left, R.Bottom - y1);
  }
  // 12. Left side; the outline is left open.
  if (left) {
    if (at == plCalloutLeft) {
      if (Off != 0) {
        const float b = Off > 0 ? R.Top : R.Bottom;
        line(R.Left, b + Off + W);
        line(R.Left - L, b + Off + W / 2);
        line(R.Left, b + Off);
      } else {
        const float c = (R.Bottom - R.Top) / 2;
        line(R.Left, c + W / 2);
        line(R.Left - L, c);
        line(R.Left, c - W / 2);
      }
    }
    // Ends on the point the first move set, so the outline meets itself without a close. An
    // undrawn left side needs no move here because no section follows.
    line(R.Left, R.Top + y1);
  }
}

// Rebuilds on every paint because the outline also depends on ShapeRect and the inherited sides,
// corners and radii, which the pointer's setters do not watch.
void TkpCalloutRectangle::Paint() {
  TkpCanvas *canvas = Canvas();
  // The negated test also turns away a NaN width or height.
  if (!canvas || !(Width() > 0 && Height() > 0))
    return;
  BuildPath();
  // The bounds are taken after the build so that they include the pointer; fill and stroke get the
  // same rectangle.
  const TkpRect bounds = m_path->GetBounds();
  const float opacity = GetAbsoluteOpacity();
  canvas->FillPath(m_path.get(), bounds, opacity);
  canvas->DrawPath(m_path.get(), bounds, opacity);
}

// The defaults repeat the member initialisers in the header and must be changed together with
// them.
TAMSEL_PUBLISH(TkpCalloutRectangle, b) {
  b.Float("CalloutWidth", &Self::CalloutWidth, &Self::SetCalloutWidth).Default(23.0f);
  b.Float("CalloutLength", &Self::CalloutLength, &Self::SetCalloutLength).Default(11.0f);
  b.Enum("CalloutPosition", &Self::CalloutPosition, &Self::SetCalloutPosition)
      .Default(plCalloutTop);
  b.Float("CalloutOffset", &Self::CalloutOffset, &Self::SetCalloutOffset).Default(0.0f);
}
