#pragma once
// TkpTransform: a 3x3 matrix built from a position, a scale and an angle (a radial gradient's
// transform). It owns its positions and never replaces them, only copies into them.

#include "rtl/class_info.h"
#include "rtl/event.h"
#include "rtl/persistent.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_types.h"

class TkpTransform : public TPersistent {
  TAMSEL_CLASS(TkpTransform, TPersistent)
public:
  TkpTransform();
  ~TkpTransform() override;

  // Scale on the diagonal, Position in the translation row, rotated first when the angle is
  // not 0.
  const TkpMatrix &Matrix() const { return m_matrix; }

  float RotateAngle() const { return m_rotate_angle; }
  void SetRotateAngle(float value);
  TkpPosition *Position() const { return m_position; }
  void SetPosition(const TkpPosition *value) { m_position->Assign(value); }
  TkpPosition *Scale() const { return m_scale; }
  void SetScale(const TkpPosition *value) { m_scale->Assign(value); }
  // Streamed, but no part of the matrix.
  TkpPosition *RotateCenter() const { return m_rotate_center; }
  void SetRotateCenter(const TkpPosition *value) { m_rotate_center->Assign(value); }
  // Not streamed: its X and Y become m13 and m23.
  TkpPosition *Projection() const { return m_projection; }

  // From another transform: the four positions and the angle are copied without their
  // notifications, then the matrix is recomputed and the change notified once.
  bool Assign(const TPersistent *source) override;

  TNotifyEvent OnChange;

private:
  void PositionChanged(TObject *sender);
  void MatrixChanged();

  TkpMatrix m_matrix;
  float m_rotate_angle = 0;
  TkpPosition *m_position;
  TkpPosition *m_scale;
  TkpPosition *m_projection;
  TkpPosition *m_rotate_center;
};
