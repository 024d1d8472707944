#include "vector/graphics/kp_transform.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"

TkpTransform::TkpTransform()
    : m_position(new TkpPosition({0, 0})), m_scale(new TkpPosition({1, 1})),
      m_projection(new TkpPosition({0, 0})), m_rotate_center(new TkpPosition({0.5f, 0.5f})) {
  for (TkpPosition *p : {m_position, m_scale, m_projection, m_rotate_center})
    p->OnChange = TNotifyEvent::Bind<&TkpTransform::PositionChanged>(this);
}

TkpTransform::~TkpTransform() {
  for (TkpPosition *p : {m_position, m_scale, m_projection, m_rotate_center})
    p->Free();
}

void TkpTransform::SetRotateAngle(float value) {
  if (value == m_rotate_angle)
    return;
  m_rotate_angle = value;
  MatrixChanged();
}

bool TkpTransform::Assign(const TPersistent *source) {
  const auto *transform = dynamic_cast<const TkpTransform *>(source);
  if (!transform)
    return TPersistent::Assign(source);
  if (transform == this)
    return true;
  auto copy = [](TkpPosition *to, const TkpPosition *from) {
    to->m_x = from->m_x;
    to->m_y = from->m_y;
  };
  copy(m_position, transform->m_position);
  copy(m_scale, transform->m_scale);
  copy(m_projection, transform->m_projection);
  copy(m_rotate_center, transform->m_rotate_center);
  m_rotate_angle = transform->m_rotate_angle;
  MatrixChanged();
  return true;
}

void TkpTransform::PositionChanged(TObject *) { MatrixChanged(); }

void TkpTransform::MatrixChanged() {
  TkpMatrix m;
  m.m11 = m_scale->X();
  m.m22 = m_scale->Y();
  m.m31 = m_position->X();
  m.m32 = m_position->Y();
  m.m13 = m_projection->X();
  m.m23 = m_projection->Y();
  if (m_rotate_angle != 0)
    plMatrixMultiply(plCreateRotationMatrix(plDegToRad(m_rotate_angle)), m, m);
  m_matrix = m;
  OnChange(this);
}

TAMSEL_PUBLISH(TkpTransform, b) {
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Scale", &Self::Scale, &Self::SetScale);
  b.Object("RotateCenter", &Self::RotateCenter, &Self::SetRotateCenter);
  b.Float("RotateAngle", &Self::RotateAngle, &Self::SetRotateAngle).Default(0.0f);
}
