#pragma once
// The built-in meshes as palette objects, each its table (dv_mesh_shapes_tables.h) scaled to its
// box:
//   TdvPlane: always 0.01 deep; while it holds the scene's mouse capture, a ray still hits it
//     within ten times its width and height, so that a drag goes on past its edges.
//   TdvCube: hit by its box.
//   TdvSphere: hit on the ellipsoid of its box; a sphere body.
//   TdvCylinder, TdvCone: cylinder and cone bodies; hit by their triangles.
//   TdvRoundCube: hit by its triangles.

#include "scene3d/dv_shape.h"

class TdvPlane : public TdvCustomMesh {
  TAMSEL_CLASS(TdvPlane, TdvCustomMesh)
public:
  explicit TdvPlane(TComponent *owner);
  // Any depth becomes 0.01.
  void SetDepth(float value) override;
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;
};

class TdvCube : public TdvCustomMesh {
  TAMSEL_CLASS(TdvCube, TdvCustomMesh)
public:
  explicit TdvCube(TComponent *owner);
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;
};

class TdvSphere : public TdvCustomMesh {
  TAMSEL_CLASS(TdvSphere, TdvCustomMesh)
public:
  explicit TdvSphere(TComponent *owner);
  // A miss when a size is 0; else the nearest point of the ellipsoid ahead of the ray.
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

protected:
  TdvPhysicsHandle MakeBody(TdvPhysics &physics, const TdvVector &size) override;
};

class TdvCylinder : public TdvCustomMesh {
  TAMSEL_CLASS(TdvCylinder, TdvCustomMesh)
public:
  explicit TdvCylinder(TComponent *owner);

protected:
  TdvPhysicsHandle MakeBody(TdvPhysics &physics, const TdvVector &size) override;
};

class TdvRoundCube : public TdvCustomMesh {
  TAMSEL_CLASS(TdvRoundCube, TdvCustomMesh)
public:
  explicit TdvRoundCube(TComponent *owner);
};

class TdvCone : public TdvCustomMesh {
  TAMSEL_CLASS(TdvCone, TdvCustomMesh)
public:
  explicit TdvCone(TComponent *owner);

protected:
  TdvPhysicsHandle MakeBody(TdvPhysics &physics, const TdvVector &size) override;
};
