/*
 * Draws one object a second time in the place and size of another, and gives the scene a node that
 * only groups children. SetSourceObject keeps a weak reference and asks for free notification, and
 * Notification clears it once the source is destroyed. Paint lends the source the proxy's size,
 * draws it, and starts PaintBranch with the proxy's matrix to walk the visible children
 * recursively.
 */
#include "scene3d/dv_dummy_proxy.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_published_rows.h"

#include <array>
#include <cmath>

TdvDummy::TdvDummy(TComponent *owner) : TdvVisualObject(owner) { SetHitTest(false); }

TAMSEL_PUBLISH(TdvDummy, b) {
  dvPublishPlacementRows(b);
  b.Bool("HitTest", &Self::HitTest, &Self::SetHitTest).Default(false);
}

TdvProxyObject::TdvProxyObject(TComponent *owner) : TdvVisualObject(owner) {}

void TdvProxyObject::SetSourceObject(TdvVisualObject *value) {
  TdvVisualObject *old = SourceObject();
  if (old == value)
    return;
  if (old)
    RemoveFreeNotification(old);
  m_source = value;
  if (value)
    FreeNotification(value);
  Repaint();
}

void TdvProxyObject::Notification(TComponent *component, TOperation operation) {
  Super::Notification(component, operation);
  // Compared by id, so the match does not need m_source.Get() to still return an object that is
  // being destroyed.
  if (operation == TOperation::opRemove && component && m_source.Id() == component->Id())
    SetSourceObject(nullptr);
}

void TdvProxyObject::Paint() {
  TdvVisualObject *source = SourceObject();
  TdvCanvas *canvas = Canvas();
  // A proxy met again inside its own drawing (its source holds it) draws nothing more.
  if (!source || !canvas || m_painting)
    return;
  m_painting = true;
  const float w = source->Width(), h = source->Height(), d = source->Depth();
  source->SetSizeNoChange(Width(), Height(), Depth());
  // The source's paint methods can run code that destroys it, so each later use of it, giving back
  // its size included, first checks this reference.
  TWeakRef<TdvVisualObject> alive(source);
  const TdvMatrix absolute = GetAbsoluteMatrix();
  source->BeforePaint();
  if (alive)
    source->Paint();
  if (alive)
    source->AfterPaint();
  if (alive)
    PaintBranch(*source, absolute);
  if (alive)
    source->SetSizeNoChange(w, h, d);
  m_painting = false;
}

void TdvProxyObject::PaintBranch(TdvVisualObject &object, const TdvMatrix &absolute) {
  TdvCanvas *canvas = Canvas();
  for (int i = 0; canvas && i < object.GetChildrenCount(); ++i) {
    TdvObject *item = object.GetChild(i);
    if (!item->IsVisual())
      continue;
    auto *child = static_cast<TdvVisualObject *>(item);
    // The negated comparisons skip a NaN scale too. A scale of 0.005 in X or Y drops the child
    // with its whole branch; Z is not tested.
    if (!child->Visible() || !(std::fabs(child->Scale()->X()) >= 0.01f) ||
        !(std::fabs(child->Scale()->Y()) >= 0.01f))
      continue;
    const TdvMatrix matrix = dvMatrixMultiply(child->LocalMatrix(), absolute);
    canvas->SetState(child->ZWrite() ? dvStateZWriteOn : dvStateZWriteOff);
    canvas->SetState(child->ScreenPixel() ? dvStateScreenMatrix : dvStateProjectionMatrix);
    canvas->SetState(child->TwoSide() ? dvStateCullNone : dvStateCullCounterClockwise);
    canvas->SetMatrix(matrix);
    TWeakRef<TdvVisualObject> alive(child);
    child->BeforePaint();
    if (alive)
      child->Paint();
    if (alive && child->AssignedEvents().OnPaint.Assigned())
      child->AssignedEvents().OnPaint(child, canvas);
    if (alive)
      child->AfterPaint();
    if (alive)
      PaintBranch(*child, matrix);
  }
}

bool TdvProxyObject::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                      TdvVector &intersection) {
  struct Face {
    TdvVector normal;
    float extent;
  };
  const float w = Width(), h = Height(), d = Depth();
  // Each normal points into the box, so {1, 0, 0, 0} stands for the face at X = -w/2. With w = 4
  // and a ray from X = -10 along +X, t = -(-10 + 2) / 1 = 8 and the hit lies at X = -2.
  const std::array<Face, 6> faces{{{{1, 0, 0, 0}, w},
                                   {{0, 1, 0, 0}, h},
                                   {{0, 0, 1, 0}, d},
                                   {{-1, 0, 0, 0}, w},
                                   {{0, -1, 0, 0}, h},
                                   {{0, 0, -1, 0}, d}}};
  for (const Face &face : faces) {
    const float along = dvVectorDotProduct(face.normal, ray_dir);
    if (!(along > 0))
      continue; // the ray does not run into this face from outside
    const float t = -(dvVectorDotProduct(face.normal, ray_pos) + face.extent / 2) / along;
    const TdvVector p = dvVectorCombine(ray_pos, ray_dir, t);
    if (!(std::fabs(p.X) <= 0.501f * w && std::fabs(p.Y) <= 0.501f * h &&
          std::fabs(p.Z) <= 0.501f * d))
      continue;
    // A negative t puts the face behind the start of the ray, as when the ray starts inside the
    // box; such hits do not count.
    if (!(dvVectorDotProduct(dvVectorSubtract(p, ray_pos), ray_dir) > 0))
      continue;
    intersection = dvVectorFromPoint(LocalToAbsolute(dvPointFromVector(p)), 1);
    return true;
  }
  return false;
}

TAMSEL_PUBLISH(TdvProxyObject, b) {
  dvPublishPlacementRows(b);
  b.Object("SourceObject", &Self::SourceObject, &Self::SetSourceObject);
}
