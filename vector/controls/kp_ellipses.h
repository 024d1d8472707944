#pragma once
// The round shapes of the controls: an ellipse filling ShapeRect, a circle centred in it, a pie
// slice and an elliptic arc. Shapes without a positive width and height draw nothing and are
// never hit.

#include "vector/core/kp_shape.h"

// Filled and stroked in ShapeRect; hit inside the ellipse inscribed in the local rectangle.
class TkpEllipse : public TkpShape {
  TAMSEL_CLASS(TkpEllipse, TkpShape)
public:
  using TkpShape::TkpShape;
  void Paint() override;
  bool PointInObject(float x, float y) override;

protected:
  // Width and height both positive numbers.
  bool HasArea() const;
};

// The ellipse in the largest square centred in ShapeRect.
class TkpCircle : public TkpEllipse {
  TAMSEL_CLASS(TkpCircle, TkpEllipse)
public:
  using TkpEllipse::TkpEllipse;
  void Paint() override;
};

// The slice from the centre along the arc from StartAngle to EndAngle (degrees, clockwise on
// screen for positive sweeps), filled and stroked where its outline lies.
class TkpPie : public TkpEllipse {
  TAMSEL_CLASS(TkpPie, TkpEllipse)
public:
  using TkpEllipse::TkpEllipse;
  void Paint() override;
  // With a canvas, the slice's outline decides; else the ellipse.
  bool PointInObject(float x, float y) override;
  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value) { StoreRepaint(m_start_angle, value); }
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value) { StoreRepaint(m_end_angle, value); }

private:
  void BuildPath(TkpPathData &path) const;
  float m_start_angle = 0, m_end_angle = -90;
};

// The elliptic arc from StartAngle sweeping EndAngle degrees (EndAngle is the sweep itself),
// unfilled when made.
class TkpArc : public TkpEllipse {
  TAMSEL_CLASS(TkpArc, TkpEllipse)
public:
  explicit TkpArc(TComponent *owner);
  void Paint() override;
  float StartAngle() const { return m_start_angle; }
  void SetStartAngle(float value) { StoreRepaint(m_start_angle, value); }
  float EndAngle() const { return m_end_angle; }
  void SetEndAngle(float value) { StoreRepaint(m_end_angle, value); }

private:
  float m_start_angle = 0, m_end_angle = -90;
};
