// Picking: the ray through a window pixel, tested against the visible branch from the last
// child to the first and then against the object itself.

#include "scene3d/dv_canvas.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_visual_object.h"

#include <cmath>

namespace {
// The scene's own camera rig and design grid carry this tag; picking passes them by.
constexpr int32_t kSceneRigTag = 65534;
} // namespace

bool TdvVisualObject::RayCastIntersect(const TdvVector &, const TdvVector &,
                                       TdvVector &intersection) {
  intersection = AbsolutePosition();
  return true;
}

void TdvVisualObject::DragOver(const TdvDragObject *data, const TdvPoint &point, bool &accept) {
  if (OnDragOver.Assigned()) {
    TdvPoint p = point;
    OnDragOver(this, data, p, accept);
  }
}

TdvVisualObject *TdvVisualObject::FindObjectAt(float x, float y, bool screen_mode,
                                               float &distance) {
  return Find(x, y, screen_mode, distance, nullptr, false);
}

TdvVisualObject *TdvVisualObject::FindDropTargetAt(const TdvPoint &point, bool screen_mode,
                                                   float &distance, const TdvDragObject *data) {
  return Find(point.X, point.Y, screen_mode, distance, data, true);
}

TdvVisualObject *TdvVisualObject::Find(float x, float y, bool screen_mode, float &distance,
                                       const TdvDragObject *data, bool drop) {
  if (!m_visible || Tag() == kSceneRigTag)
    return nullptr;
  TdvVisualObject *found = nullptr;
  for (int i = GetChildrenCount(); i-- > 0;) {
    TdvObject *object = GetChild(i);
    if (!object || !object->IsVisual())
      continue;
    auto *child = static_cast<TdvVisualObject *>(object);
    if (!child->m_visible)
      continue;
    if (TdvVisualObject *hit = child->Find(x, y, screen_mode, distance, data, drop))
      found = hit; // a later answer comes only with a smaller distance
  }
  if (found)
    return found;
  TdvCanvas *canvas = Canvas();
  if (!canvas || !m_hit_test || m_screen_pixel != screen_mode)
    return nullptr;
  // A singular matrix (a scale of 0) has no inside to hit.
  if (AbsoluteSingular())
    return nullptr;
  TdvVector ray_pos, ray_dir;
  canvas->Pick(m_screen_pixel, x, y, ray_pos, ray_dir);
  ray_pos.W = 1;
  ray_dir.W = 0;
  const TdvMatrix inverse = GetInverseAbsoluteMatrix();
  const TdvVector local_dir = dvVectorNormalize(dvVectorTransform(ray_dir, inverse));
  const TdvVector local_pos = dvVectorTransform(ray_pos, inverse);
  TdvVector intersection;
  if (!RayCastIntersect(local_pos, local_dir, intersection))
    return nullptr;
  float d;
  if (m_screen_pixel) {
    d = dvVectorLength(dvVectorSubtract(intersection, ray_pos));
  } else if (auto *camera = dynamic_cast<IdvCanvasObject *>(canvas->Camera())) {
    const TdvMatrix eye = camera->GetAbsoluteMatrix();
    d = dvVectorLength(dvVectorSubtract(intersection, {eye.m[3][0], eye.m[3][1], eye.m[3][2], 1}));
  } else {
    // Without a camera the ray starts at the eye.
    d = dvVectorLength(dvVectorSubtract(intersection, ray_pos));
  }
  if (!(d < distance))
    return nullptr;
  distance = d;
  if (!drop)
    return this;
  bool accept = false;
  const TdvPoint local = AbsoluteToLocal({x, y, 0});
  DragOver(data, local, accept);
  return accept ? this : nullptr;
}
