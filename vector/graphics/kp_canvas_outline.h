#pragma once
// Internal to the canvas: the outline of a rectangle with shaped corners as a surface path.
// Each corner runs from its point A on the side before it to its point B on the side after it
// around the corner point K; a round corner's control points lie at Factor of the way from K
// towards A and B (0.4477152502 for the drawn shapes, a quarter circle; 0.5 for the clip and
// the inset outline).

#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_types.h"

#include "platform/gfx/painter_path.h"

inline constexpr double kShapeCornerFactor = 0.4477152502;
inline constexpr double kClipCornerFactor = 0.5;

struct TkpCornerFrame {
  double left, top, right, bottom; // the rectangle
  double x_radius, y_radius;       // after clamping to half the width and height
};

// Radii held to half the width and height.
TkpCornerFrame CornerFrame(const TkpRect &rect, float x_radius, float y_radius);

// One corner piece, joined to the figure by a line from its current point (or starting it).
void AddCornerPiece(plat::gfx::Path &path, const TkpCornerFrame &frame, TkpCorner corner,
                    TkpCorners corners, TkpCornerType type, double factor);

// The closed outline: the four corner pieces from the top left, clockwise.
void AddCornerOutline(plat::gfx::Path &path, const TkpRect &rect, float x_radius, float y_radius,
                      TkpCorners corners, TkpCornerType type, double factor);
