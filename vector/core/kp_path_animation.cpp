// Movement along a path, and the path switcher.

#include "vector/core/kp_animations.h"

#include "rtl/class_builder.h"
#include "rtl/failure.h"

#include "vector/core/kp_scene.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_spline.h"

TkpPathAnimation::TkpPathAnimation(TComponent *owner)
    : TkpAnimation(owner), m_path(MakeOwned<TkpPathData>()) {}

TkpPathAnimation::~TkpPathAnimation() = default;

void TkpPathAnimation::SetPath(const TkpPathData *value) { m_path->Assign(value); }

void TkpPathAnimation::Start() {
  const TWeakRef<TkpPathAnimation> self(this);
  TkpAnimation::Start(); // a step taken now finds no path yet and moves nothing
  if (!self.Get())
    return; // finished at once, and its finish handler freed it
  try {
    m_spline.reset();
    m_polygon.clear();
    m_moved.Reset();
    m_position = m_rotate_angle = nullptr;
    if (Scene() && Scene()->GetCanvas()) {
      TkpPoint size;
      m_polygon = m_path->MakePolygon(0.25f, size);
      // Figures are joined: a break repeats the point before it.
      for (size_t i = 1; i < m_polygon.size(); ++i)
        if (m_polygon[i].X == kpPolygonBreak && m_polygon[i].Y == kpPolygonBreak)
          m_polygon[i] = m_polygon[i - 1];
      m_spline = MakeOwned<TkpSpline>(m_polygon);
    }
    TkpObject *parent = Parent();
    if (parent && parent->IsVisual()) {
      m_moved = TWeakRef<TkpObject>(parent);
      m_position = parent->ClassInfo().FindProperty("Position");
      m_rotate_angle = parent->ClassInfo().FindProperty("RotateAngle");
      auto *position = m_position && m_position->Kind() == TTypeKind::Class
                           ? dynamic_cast<TkpPosition *>(m_position->GetObject(parent))
                           : nullptr;
      m_start_position = position ? position->Point() : TkpPoint{};
    }
  } catch (...) {
    ReportCurrentFailure(this);
  }
}

void TkpPathAnimation::ProcessAnimation() {
  TkpObject *moved = m_moved.Get();
  if (m_polygon.empty() || !m_spline || !moved || !m_position ||
      m_position->Kind() != TTypeKind::Class)
    return;
  auto *position = dynamic_cast<TkpPosition *>(m_position->GetObject(moved));
  if (!position)
    return;
  const float t = GetNormalizedTime();
  const TkpPoint old = position->Point();
  float x, y;
  // The spline's parameter counts points from 0, so the pass ends on the path's last point.
  m_spline->SplineXY(t * static_cast<float>(m_polygon.size() - 1), x, y);
  position->SetX(m_start_position.X + x);
  position->SetY(m_start_position.Y + y);
  const TkpPoint now = position->Point();
  if (!m_rotate || t == 0 || t == 1 || now.X == old.X || now.Y == old.Y || !m_rotate_angle ||
      m_rotate_angle->Kind() != TTypeKind::Float)
    return;
  // The angle of the step against straight down, negated when the step goes right.
  const float angle = plVectorAngle({now.X - old.X, now.Y - old.Y, 0}, {0, 1, 0});
  m_rotate_angle->SetFloat(moved, Inverse() ? 180 + angle : angle);
}

TAMSEL_PUBLISH(TkpPathAnimation, b) {
  b.Object("Path", &Self::Path, &Self::SetPath);
  b.Bool("Rotate", &Self::Rotate, &Self::SetRotate).Default(false);
}

TkpPathSwitcher::TkpPathSwitcher(TComponent *owner) : TkpAnimation(owner) { SetDuration(0.001f); }

TAMSEL_PUBLISH(TkpPathSwitcher, b) {
  b.String("PathTrue", &Self::PathTrue, &Self::SetPathTrue);
  b.String("PathFalse", &Self::PathFalse, &Self::SetPathFalse);
  b.String("PropertyName", &Self::PropertyName, &Self::SetPropertyName);
}
