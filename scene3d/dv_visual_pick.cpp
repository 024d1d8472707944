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
  if (const TdvDragOverEvent handler = AssignedEvents().OnDragOver; handler.Assigned()) {
    TdvPoint p = point;
    handler(this, data, p, accept);
  }
}

// One search: the point, the mode, the best distance so far, and the pick ray of the canvas last
// asked (the same for every object drawn on that canvas in this mode).
struct TdvPickQuery {
  float x, y;
  bool screen_mode;
  float &distance;
  const TdvDragObject *data;
  bool drop;
  const TdvCanvas *ray_canvas = nullptr;
  TdvVector ray_pos, ray_dir;

  void Ray(const TdvCanvas &canvas) {
    if (ray_canvas == &canvas)
      return;
    canvas.Pick(screen_mode, x, y, ray_pos, ray_dir);
    ray_pos.W = 1;
    ray_dir.W = 0;
    ray_canvas = &canvas;
  }
};

TdvVisualObject *TdvVisualObject::FindObjectAt(float x, float y, bool screen_mode,
                                               float &distance) {
  TdvPickQuery query{x, y, screen_mode, distance, nullptr, false, nullptr, {}, {}};
  return Find(query);
}

TdvVisualObject *TdvVisualObject::FindDropTargetAt(const TdvPoint &point, bool screen_mode,
                                                   float &distance, const TdvDragObject *data) {
  TdvPickQuery query{point.X, point.Y, screen_mode, distance, data, true, nullptr, {}, {}};
  return Find(query);
}

TdvVisualObject *TdvVisualObject::Find(TdvPickQuery &query) {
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
    if (TdvVisualObject *hit = child->Find(query))
      found = hit; // a later answer comes only with a smaller distance
  }
  if (found)
    return found;
  TdvCanvas *canvas = Canvas();
  if (!canvas || !m_hit_test || m_screen_pixel != query.screen_mode)
    return nullptr;
  // A singular matrix (a scale of 0) has no inside to hit: its inverse reads as the identity
  // although the matrix is not.
  const TdvMatrix absolute = GetAbsoluteMatrix();
  TdvMatrix inverse = absolute;
  dvInvertMatrix(inverse);
  if (inverse == dvIdentityMatrix && absolute != dvIdentityMatrix)
    return nullptr;
  query.Ray(*canvas);
  const TdvVector local_dir = dvVectorNormalize(dvVectorTransform(query.ray_dir, inverse));
  const TdvVector local_pos = dvVectorTransform(query.ray_pos, inverse);
  TdvVector intersection;
  if (!RayCastIntersect(local_pos, local_dir, intersection))
    return nullptr;
  float d;
  if (m_screen_pixel) {
    d = dvVectorLength(dvVectorSubtract(intersection, query.ray_pos));
  } else if (auto *camera = dynamic_cast<IdvCanvasObject *>(canvas->Camera())) {
    const TdvMatrix eye = camera->GetAbsoluteMatrix();
    d = dvVectorLength(dvVectorSubtract(intersection, {eye.m[3][0], eye.m[3][1], eye.m[3][2], 1}));
  } else {
    // Without a camera the ray starts at the eye.
    d = dvVectorLength(dvVectorSubtract(intersection, query.ray_pos));
  }
  if (!(d < query.distance))
    return nullptr;
  query.distance = d;
  if (!query.drop)
    return this;
  bool accept = false;
  const TdvPoint local = AbsoluteToLocal({query.x, query.y, 0});
  DragOver(query.data, local, accept);
  return accept ? this : nullptr;
}
