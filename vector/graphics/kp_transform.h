#pragma once
// TkpTransform: a 3x3 matrix built from a position, a scale and an angle (a radial gradient's
// transform). The owned positions are never replaced, only copied into.

#include "vector/graphics/kp_notify.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_types.h"

class TkpTransform {
public:
  TkpTransform();
  TkpTransform(const TkpTransform &) = delete;
  TkpTransform &operator=(const TkpTransform &) = delete;

  // Scale on the diagonal, Position in the translation row, rotated first when the angle is
  // not 0.
  const TkpMatrix &Matrix() const { return m_matrix; }

  float RotateAngle() const { return m_rotate_angle; }
  void SetRotateAngle(float value);
  TkpPosition &Position() { return m_position; }
  const TkpPosition &Position() const { return m_position; }
  void SetPosition(const TkpPosition &value) { m_position.Assign(value); }
  TkpPosition &Scale() { return m_scale; }
  const TkpPosition &Scale() const { return m_scale; }
  void SetScale(const TkpPosition &value) { m_scale.Assign(value); }
  // Streamed, but no part of the matrix.
  TkpPosition &RotateCenter() { return m_rotate_center; }
  const TkpPosition &RotateCenter() const { return m_rotate_center; }
  void SetRotateCenter(const TkpPosition &value) { m_rotate_center.Assign(value); }
  // Not streamed: its X and Y become m13 and m23.
  TkpPosition &Projection() { return m_projection; }

  // Copies the four positions and the angle without their notifications, then recomputes the
  // matrix and notifies once.
  void Assign(const TkpTransform &source);

  bool RotateAngleStored() const { return m_rotate_angle != 0; }

  TkpNotifyEvent OnChange;

private:
  void MatrixChanged();

  TkpMatrix m_matrix;
  float m_rotate_angle = 0;
  TkpPosition m_position{{0, 0}};
  TkpPosition m_scale{{1, 1}};
  TkpPosition m_projection{{0, 0}};
  TkpPosition m_rotate_center{{0.5f, 0.5f}};
};
