/*
 * Gives each built-in shape its geometry, hit test and physics body. A constructor copies a shared
 * table into the object's own mesh data, so editing one object leaves the table alone. Shapes that
 * override RayCastIntersect replace the inherited test with a box or an ellipsoid, and those that
 * override MakeBody choose the matching body; the rest is inherited.
 */
#include "scene3d/dv_mesh_shapes.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_mesh_shapes_tables.h"
#include "scene3d/dv_physics.h"
#include "scene3d/dv_scene.h"

namespace {

constexpr float kPlaneDepth = 0.01f;
// How much larger a captured plane's box is on X and Y.
constexpr float kCapturedReach = 10;

// Flags the data for update but does not call Changed.
void Fill(TdvMeshData &data, TdvBuiltInMesh kind) {
  const TdvMeshTable &table = dvBuiltInMeshTable(kind);
  data.Vertices().assign(table.vertices.begin(), table.vertices.end());
  data.Indices().assign(table.indices.begin(), table.indices.end());
  data.SetNeedUpdate(true);
}

} // namespace

TdvPlane::TdvPlane(TComponent *owner) : TdvCustomMesh(owner) {
  Fill(*Data(), TdvBuiltInMesh::Plane);
  SetDepth(kPlaneDepth);
}

// The argument is ignored, so the depth stays fixed whoever sets it.
void TdvPlane::SetDepth(float) { Super::SetDepth(kPlaneDepth); }

bool TdvPlane::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                TdvVector &intersection) {
  if (BoxIntersect(ray_pos, ray_dir, intersection))
    return true;
  // Only reached when the plane's own box is missed. A plane outside a scene has no capture to
  // look up.
  const IdvScene *scene = Scene();
  return scene && scene->Captured() == this &&
         BoxIntersect(ray_pos, ray_dir, intersection, kCapturedReach);
}

TdvCube::TdvCube(TComponent *owner) : TdvCustomMesh(owner) { Fill(*Data(), TdvBuiltInMesh::Cube); }

bool TdvCube::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                               TdvVector &intersection) {
  return BoxIntersect(ray_pos, ray_dir, intersection);
}

TdvSphere::TdvSphere(TComponent *owner) : TdvCustomMesh(owner) {
  Fill(*Data(), TdvBuiltInMesh::Sphere);
}

bool TdvSphere::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                 TdvVector &intersection) {
  const float w = Width(), h = Height(), d = Depth();
  // The sizes are divisors below.
  if (w == 0 || h == 0 || d == 0)
    return false;
  // In the space where the ellipsoid is the unit sphere.
  const TdvVector pos{2 * ray_pos.X / w, 2 * ray_pos.Y / h, 2 * ray_pos.Z / d, 1};
  // The factor 2 used for the position is dropped, as normalising removes any common scale.
  // Lengths along the ray change, but the order of the hits does not.
  const TdvVector dir = dvVectorNormalize({ray_dir.X / w, ray_dir.Y / h, ray_dir.Z / d, 0});
  TdvVector near, far;
  if (dvRayCastSphereIntersect(pos, dir, {0, 0, 0, 1}, 1, near, far) < 1)
    return false;
  // Undoes the scaling by half sizes: with a width of 4, x = 1 on the unit sphere becomes 2 in
  // local space.
  intersection = LocalToAbsoluteVector({near.X * w / 2, near.Y * h / 2, near.Z * d / 2, 1});
  return true;
}

// The round cube has no such override and keeps the inherited body.
TdvPhysicsHandle TdvSphere::MakeBody(TdvPhysics &physics, const TdvVector &size) {
  return physics.CreateSphereBody(this, size);
}

TdvCylinder::TdvCylinder(TComponent *owner) : TdvCustomMesh(owner) {
  Fill(*Data(), TdvBuiltInMesh::Cylinder);
}

TdvPhysicsHandle TdvCylinder::MakeBody(TdvPhysics &physics, const TdvVector &size) {
  return physics.CreateCylinderBody(this, size);
}

TdvRoundCube::TdvRoundCube(TComponent *owner) : TdvCustomMesh(owner) {
  Fill(*Data(), TdvBuiltInMesh::RoundCube);
}

TdvCone::TdvCone(TComponent *owner) : TdvCustomMesh(owner) { Fill(*Data(), TdvBuiltInMesh::Cone); }

TdvPhysicsHandle TdvCone::MakeBody(TdvPhysics &physics, const TdvVector &size) {
  return physics.CreateConeBody(this, size);
}

// The published default is the same constant the constructor sets.
TAMSEL_PUBLISH(TdvPlane, b) {
  b.Float("Depth", &Self::Depth, &Self::SetDepth).Default(kPlaneDepth);
}
TAMSEL_PUBLISH(TdvCube, b) {}
TAMSEL_PUBLISH(TdvSphere, b) {}
TAMSEL_PUBLISH(TdvCylinder, b) {}
TAMSEL_PUBLISH(TdvRoundCube, b) {}
TAMSEL_PUBLISH(TdvCone, b) {}
