#pragma once
// TkpTransform: a 3x3 matrix built from a position, a scale and an angle (a radial gradient's
// transform). It owns its positions and never replaces them, only copies into them.

#include "rtl/value_object.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_types.h"

class TkpTransform : public TValueObject {
  TAMSEL_CLASS(TkpTransform, TValueObject)
public:
  TkpTransform();

  // Scale on the diagonal, Position in the translation row, rotated first when the angle is
  // not 0.
  const TkpMatrix &Matrix() const { return m_matrix; }

  float RotateAngle() const { return m_rotate_angle; }
  void SetRotateAngle(float value) { Store(m_rotate_angle, value); }
  TkpPosition *Position() const { return m_position.get(); }
  void SetPosition(const TkpPosition *value) { m_position->Assign(value); }
  TkpPosition *Scale() const { return m_scale.get(); }
  void SetScale(const TkpPosition *value) { m_scale->Assign(value); }
  // Streamed, but no part of the matrix.
  TkpPosition *RotateCenter() const { return m_rotate_center.get(); }
  void SetRotateCenter(const TkpPosition *value) { m_rotate_center->Assign(value); }
  // Not streamed: its X and Y become m13 and m23.
  TkpPosition *Projection() const { return m_projection.get(); }

  // From another transform: the four positions and the angle, then the matrix is recomputed and
  // the change notified once.
  bool Assign(const TPersistent *source) override;

protected:
  // Recomputes the matrix before the owner hears of the change.
  void DoChange() override;

private:
  void PositionChanged(TObject *) { Changed(); }

  TkpMatrix m_matrix;
  float m_rotate_angle = 0;
  TOwned<TkpPosition> m_position;
  TOwned<TkpPosition> m_scale;
  TOwned<TkpPosition> m_projection;
  TOwned<TkpPosition> m_rotate_center;
};
