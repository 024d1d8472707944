#include "vector/graphics/kp_transform.h"

#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"

TkpTransform::TkpTransform() {
  for (TkpPosition *p : {&m_position, &m_scale, &m_projection, &m_rotate_center})
    p->OnChange = [this](void *) { MatrixChanged(); };
}

void TkpTransform::SetRotateAngle(float value) {
  if (value == m_rotate_angle)
    return;
  m_rotate_angle = value;
  MatrixChanged();
}

void TkpTransform::Assign(const TkpTransform &source) {
  if (&source == this)
    return;
  auto copy = [](TkpPosition &to, const TkpPosition &from) {
    to.m_x = from.m_x;
    to.m_y = from.m_y;
  };
  copy(m_position, source.m_position);
  copy(m_scale, source.m_scale);
  copy(m_projection, source.m_projection);
  copy(m_rotate_center, source.m_rotate_center);
  m_rotate_angle = source.m_rotate_angle;
  MatrixChanged();
}

void TkpTransform::MatrixChanged() {
  TkpMatrix m;
  m.m11 = m_scale.X();
  m.m22 = m_scale.Y();
  m.m31 = m_position.X();
  m.m32 = m_position.Y();
  m.m13 = m_projection.X();
  m.m23 = m_projection.Y();
  if (m_rotate_angle != 0)
    plMatrixMultiply(plCreateRotationMatrix(plDegToRad(m_rotate_angle)), m, m);
  m_matrix = m;
  if (OnChange)
    OnChange(this);
}
