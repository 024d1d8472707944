#pragma once
// TdvDummy: an invisible node that groups and moves its children; never picked.
// TdvProxyObject: draws another object (SourceObject, held weakly) in its own place and size.
// The source's branch is drawn with matrices made from the proxy's own, so the source's caches
// are never touched and its children follow the proxy; the source's size is the proxy's for
// the length of the drawing and its own again after. The source's Visible is not consulted:
// one hidden object can be shown at many places. Picking tests the proxy's own box.

#include "scene3d/dv_visual_object.h"

class TdvDummy : public TdvVisualObject {
  TAMSEL_CLASS(TdvDummy, TdvVisualObject)
public:
  explicit TdvDummy(TComponent *owner);
  void Paint() override {}
  bool RayCastIntersect(const TdvVector &, const TdvVector &, TdvVector &) override {
    return false;
  }
};

class TdvProxyObject : public TdvVisualObject {
  TAMSEL_CLASS(TdvProxyObject, TdvVisualObject)
public:
  explicit TdvProxyObject(TComponent *owner);
  void Notification(TComponent *component, TOperation operation) override;

  TdvVisualObject *SourceObject() const { return m_source.Get(); }
  void SetSourceObject(TdvVisualObject *value);

  void Paint() override;
  // The box Width x Height x Depth around the origin, entered from outside; a point on a face
  // counts within 0.2 % beyond its edges.
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

private:
  void PaintBranch(TdvVisualObject &object, const TdvMatrix &absolute);

  TWeakRef<TdvVisualObject> m_source;
  bool m_painting = false;
};
