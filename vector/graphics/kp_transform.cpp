/*
 * Combines position, scale, projection and rotation into one cached matrix. All but the angle are
 * child objects whose change events are bound to PositionChanged, and DoChange rebuilds the matrix
 * before it passes the notification on, so listeners find it current.
 */
#include "vector/graphics/kp_transform.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"

TkpTransform::TkpTransform()
    : m_position(MakeOwned<TkpPosition>(TkpPoint{0, 0})),
      m_scale(MakeOwned<TkpPosition>(TkpPoint{1, 1})),
      m_projection(MakeOwned<TkpPosition>(TkpPoint{0, 0})),
      m_rotate_center(MakeOwned<TkpPosition>(TkpPoint{0.5f, 0.5f})) {
  for (TkpPosition *p : {Position(), Scale(), Projection(), RotateCenter()})
    p->OnChange = TNotifyEvent::Bind<&TkpTransform::PositionChanged>(this);
}

bool TkpTransform::Assign(const TPersistent *source) {
  const auto *transform = dynamic_cast<const TkpTransform *>(source);
  if (!transform)
    return TPersistent::Assign(source);
  if (transform == this)
    return true;
  // Holds back the notifications of the four child assignments, so the matrix is rebuilt from
  // complete values. The angle can be written directly for the same reason.
  TNotifyOnce once(*this);
  m_position->Assign(transform->Position());
  m_scale->Assign(transform->Scale());
  m_projection->Assign(transform->Projection());
  m_rotate_center->Assign(transform->RotateCenter());
  m_rotate_angle = transform->m_rotate_angle;
  return true;
}

void TkpTransform::DoChange() {
  TkpMatrix m;
  m.m11 = m_scale->X();
  m.m22 = m_scale->Y();
  // The shift sits in the third row, as for row vectors: without rotation or projection, scale 2
  // and position 10 take x = 3 to 16.
  m.m31 = m_position->X();
  m.m32 = m_position->Y();
  m.m13 = m_projection->X();
  m.m23 = m_projection->Y();
  // RotateCenter does not enter the matrix; only the angle does.
  if (m_rotate_angle != 0)
    plMatrixMultiply(plCreateRotationMatrix(plDegToRad(m_rotate_angle)), m, m);
  m_matrix = m;
  Super::DoChange();
}

TAMSEL_PUBLISH(TkpTransform, b) {
  b.Object("Position", &Self::Position, &Self::SetPosition);
  b.Object("Scale", &Self::Scale, &Self::SetScale);
  b.Object("RotateCenter", &Self::RotateCenter, &Self::SetRotateCenter);
  b.Float("RotateAngle", &Self::RotateAngle, &Self::SetRotateAngle).Default(0.0f);
}
