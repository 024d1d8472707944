#pragma once
// Paths for the painter: figures of lines and cubic curves in double coordinates, with the
// builders the toolkit's shapes need (rectangles, ellipses, elliptic arcs and pies measured the
// way the toolkit measures angles).

#include "platform/gfx/affine.h"
#include "platform/gfx/text_layout.h"

#include <cstdint>
#include <span>
#include <vector>

namespace plat::gfx {

struct PointF {
  double x = 0, y = 0;
  friend bool operator==(const PointF &, const PointF &) = default;
};

enum class FillRule { EvenOdd, Winding };

class Path {
public:
  enum class Verb : uint8_t { Move, Line, Cubic, Close };

  // Starts a new figure at (x, y).
  void move_to(double x, double y);
  // A line from the current point; without one it starts a figure at (x, y).
  void line_to(double x, double y);
  void cubic_to(double x1, double y1, double x2, double y2, double x3, double y3);
  // Closes the current figure back to its start; the next drawing starts a new figure there.
  void close();

  // Closed figures of their own, clockwise on screen.
  void add_rect(const RectF &rect);
  void add_ellipse(const RectF &box);
  // An arc of the ellipse inscribed in Box, from Start over Sweep degrees, clockwise on screen
  // from the positive x axis. Angles are those of the points as seen on the ellipse, not its
  // parameter. Joined to the current figure by a line when there is one, else starting one.
  // Nothing for an angle or a box that is not finite.
  void arc_to(const RectF &box, double start_degrees, double sweep_degrees);
  // The arc closed through the ellipse's centre, as a figure of its own.
  void add_pie(const RectF &box, double start_degrees, double sweep_degrees);

  bool empty() const { return m_verbs.empty(); }
  bool has_current_point() const { return m_has_current; }
  PointF current_point() const { return m_current; }
  std::span<const Verb> verbs() const { return m_verbs; }
  // One point for a move or a line, three for a curve, none for a close.
  std::span<const PointF> points() const { return m_points; }
  // False when a coordinate is not finite.
  bool is_finite() const;
  // The box of all points (control points included); empty for an empty path.
  RectF bounds() const;
  void transform(const Affine &m);
  // Empties the path and keeps its room, so a path reused for shape after shape stops
  // allocating.
  void clear();

private:
  std::vector<Verb> m_verbs;
  std::vector<PointF> m_points;
  PointF m_current, m_start;
  bool m_has_current = false;
  bool m_open = false; // a figure was started and not closed
};

} // namespace plat::gfx
