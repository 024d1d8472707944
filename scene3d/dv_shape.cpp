/*
 * Gives scene shapes their material handling, drawing and picking. Around a shape's own drawing,
 * the material with its absolute opacity goes onto the canvas first, and solid Gouraud state is
 * restored afterwards. Picking takes a ray in the shape's local space, tests it against a box
 * centred on the origin and turns the hit into absolute coordinates. For a mesh that box is a
 * cheap filter before the triangles, which are scaled by the same width, height and depth. Changes
 * inside an owned material or mesh come back through OnChange and cause a repaint.
 */
#include "scene3d/dv_shape.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_random.h"
#include "scene3d/dv_scene.h"

#include <cmath>
#include <limits>

// Just the plane through which the ray can enter is tried on an axis, so a ray that starts inside
// the box finds no crossing ahead of it and misses. The point is written on a hit and left alone
// otherwise.
bool dvRayCastBoxIntersect(const TdvPoint &size, const TdvVector &ray_pos, const TdvVector &ray_dir,
                           TdvVector &point) {
  const float sizes[3] = {size.X, size.Y, size.Z};
  const float pos[3] = {ray_pos.X, ray_pos.Y, ray_pos.Z};
  const float dir[3] = {ray_dir.X, ray_dir.Y, ray_dir.Z};
  for (int face = 0; face < 6; ++face) {
    const int axis = face % 3;
    const float sign = face < 3 ? 1.0f : -1.0f;
    const float along = sign * dir[axis];
    // Written as a negation so that a NaN direction is rejected along with zero and negative ones;
    // zero would otherwise be a divisor below.
    if (!(along > 0))
      continue; // the ray does not run into this face
    // For size 2, a start at X = -5 and direction +1, this is -(-5 + 1) / 1 = 4, which lands on
    // the plane X = -1.
    const float t = -(sign * pos[axis] + sizes[axis] / 2) / along;
    if (!(t > 0))
      continue;
    const float p[3] = {pos[0] + t * dir[0], pos[1] + t * dir[1], pos[2] + t * dir[2]};
    bool inside = true;
    // Half a size and a thousandth of it: a crossing at an edge still hits after rounding.
    for (int a = 0; a < 3 && inside; ++a)
      inside = a == axis || std::fabs(p[a]) <= 0.501f * std::fabs(sizes[a]);
    if (!inside)
      continue;
    point = {p[0], p[1], p[2], 1};
    return true;
  }
  return false;
}

// --- TdvShape ------------------------------------------------------------------------------------

TdvShape::TdvShape(TComponent *owner) : TdvShape(owner, MakeOwned<TdvMaterial>()) {}

TdvShape::TdvShape(TComponent *owner, TOwned<TdvMaterial> material)
    : TdvVisualObject(owner), m_material(std::move(material)) {
  // The colour is set before OnChange is bound, so this first change does not reach
  // MaterialChanged.
  m_material->SetDiffuseColor(dvRandomOpaqueColor());
  m_material->OnChange = TNotifyEvent::Bind<&TdvShape::MaterialChanged>(this);
}

void TdvShape::BeforePaint() {
  Super::BeforePaint();
  if (TdvCanvas *canvas = Canvas())
    canvas->SetMaterialOpacity(m_material.get(), GetAbsoluteOpacity());
}

void TdvShape::AfterPaint() {
  if (TdvCanvas *canvas = Canvas()) {
    canvas->SetState(dvStateSolid);
    canvas->SetState(dvStateGouraud);
  }
}

bool TdvShape::BoxIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                            TdvVector &intersection, float scale_xy) {
  TdvVector point;
  if (!dvRayCastBoxIntersect({Width() * scale_xy, Height() * scale_xy, Depth()}, ray_pos, ray_dir,
                             point))
    return false;
  intersection = LocalToAbsoluteVector(point);
  return true;
}

TAMSEL_PUBLISH(TdvShape, b) { b.Object("Material", &Self::Material, &Self::SetMaterial); }

// --- TdvCustomMesh -------------------------------------------------------------------------------

TdvCustomMesh::TdvCustomMesh(TComponent *owner) : TdvCustomMesh(owner, MakeOwned<TdvMaterial>()) {}

TdvCustomMesh::TdvCustomMesh(TComponent *owner, TOwned<TdvMaterial> material)
    : TdvShape(owner, std::move(material)), m_data(MakeOwned<TdvMeshData>()) {
  m_data->OnChange = TNotifyEvent::Bind<&TdvCustomMesh::DataChanged>(this);
}

void TdvCustomMesh::Paint() {
  if (TdvCanvas *canvas = Canvas())
    canvas->FillMesh({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity(), *m_data);
}

// A ray that misses the box ends here, so parts of a mesh reaching outside it can be hit only by
// rays that also cross the box.
bool TdvCustomMesh::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                     TdvVector &intersection) {
  // Reset before the box test, so that an early miss reports 0 instead of the previous call's
  // count.
  m_triangles_tested = 0;
  TdvVector box_hit;
  if (!dvRayCastBoxIntersect({Width(), Height(), Depth()}, ray_pos, ray_dir, box_hit))
    return false;
  const TdvMeshVertices &vertices = m_data->Vertices();
  const TdvMeshIndices &indices = m_data->Indices();
  const size_t count = vertices.size();
  auto at = [&](uint16_t i) {
    const TdvMeshVertex &v = vertices[i];
    return TdvVector{v.X * Width(), v.Y * Height(), v.Z * Depth(), 1};
  };
  // The nearest crossing: a closed mesh is crossed twice, and the far side is not what the ray
  // meets first.
  float best = std::numeric_limits<float>::infinity();
  TdvVector nearest;
  // One or two indices left over at the end do not form a triangle and are ignored.
  for (size_t t = 0; t + 3 <= indices.size(); t += 3) {
    const uint16_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
    if (a >= count || b >= count || c >= count)
      continue;
    ++m_triangles_tested;
    TdvVector point;
    if (!dvRayCastTriangleIntersect(ray_pos, ray_dir, at(a), at(b), at(c), &point))
      continue;
    const float d = dvVectorDistance2(point, ray_pos);
    if (d < best) {
      best = d;
      nearest = point;
    }
  }
  // Still infinite means that no triangle gave a usable distance; a NaN distance fails the
  // comparison above and counts as no hit.
  if (!(best < std::numeric_limits<float>::infinity()))
    return false;
  intersection = LocalToAbsoluteVector({nearest.X, nearest.Y, nearest.Z, 1});
  return true;
}

TAMSEL_PUBLISH(TdvCustomMesh, b) {}
TAMSEL_PUBLISH(TdvMesh, b) { b.Object("Data", &Self::Data, &Self::SetData); }

// --- TdvStrokeCube -------------------------------------------------------------------------------

TdvStrokeCube::TdvStrokeCube(TComponent *owner) : TdvShape(owner, MakeOwned<TdvUnlitMaterial>()) {}

void TdvStrokeCube::Paint() {
  if (TdvCanvas *canvas = Canvas())
    canvas->DrawCube({0, 0, 0}, {Width(), Height(), Depth()}, GetAbsoluteOpacity());
}

// The whole box is the target: a ray through the empty middle of a face hits, although edges are
// what is drawn.
bool TdvStrokeCube::RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                                     TdvVector &intersection) {
  return BoxIntersect(ray_pos, ray_dir, intersection);
}

TAMSEL_PUBLISH(TdvStrokeCube, b) {}

// The default has to agree with the value the constructor sets.
TAMSEL_PUBLISH(TdvUnlitMaterial, b) {
  b.Bool("Lighting", &Self::Lighting, &Self::SetLighting).Default(false);
}
