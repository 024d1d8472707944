#pragma once
// The solid objects of the 3D engine's palette, and what they share:
//   TdvShape: a visual object drawn with its own Material (a random opaque colour at creation);
//     any change of the material repaints it.
//   TdvCustomMesh: a shape drawn as its mesh Data scaled to its box; TdvMesh publishes the data.
//   TdvStrokeCube: the edges of its box, unlit.
// The built-in meshes (plane, cube, sphere, ...) are in dv_mesh_shapes.h.

#include "scene3d/dv_material.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_visual_object.h"

// The box of Size around the origin against a ray in the same space: the six face planes in the
// order +X, +Y, +Z, -X, -Y, -Z (as normals of the planes x = -Width/2, ...), each tried only when
// the ray runs into it; the first whose crossing lies ahead of the start and within the box, with
// a tolerance of a thousandth of each size, gives the local hit point.
bool dvRayCastBoxIntersect(const TdvPoint &size, const TdvVector &ray_pos, const TdvVector &ray_dir,
                           TdvVector &point);

// A material that is unlit at creation, for objects whose own colours are shown as they are
// (text, wire boxes); it publishes Lighting with that default.
class TdvUnlitMaterial : public TdvMaterial {
  TAMSEL_CLASS(TdvUnlitMaterial, TdvMaterial)
public:
  TdvUnlitMaterial() { SetLighting(false); }
};

class TdvShape : public TdvVisualObject {
  TAMSEL_CLASS(TdvShape, TdvVisualObject)
public:
  explicit TdvShape(TComponent *owner);

  // Owned; the setter copies.
  TdvMaterial *Material() const { return m_material.get(); }
  void SetMaterial(const TdvMaterial *value) { m_material->Assign(value); }

  // The material with the absolute opacity on the canvas.
  void BeforePaint() override;
  // Solid fill and Gouraud shading again, whatever the drawing set.
  void AfterPaint() override;

protected:
  // For classes whose material starts unlit.
  TdvShape(TComponent *owner, TOwned<TdvMaterial> material);
  // The box test of dvRayCastBoxIntersect over Width x Height x Depth, the hit made absolute.
  bool BoxIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir, TdvVector &intersection,
                    float scale_xy = 1);
  // Stores a changed value and repaints.
  template <class T, class V> void StoreRepaint(T &field, V value) {
    if (StoreChanged(field, value))
      Repaint();
  }

private:
  void MaterialChanged(TObject *) { Repaint(); }

  TOwned<TdvMaterial> m_material;
};

class TdvCustomMesh : public TdvShape {
  TAMSEL_CLASS(TdvCustomMesh, TdvShape)
public:
  explicit TdvCustomMesh(TComponent *owner);

  // Owned; the setter copies.
  TdvMeshData *Data() const { return m_data.get(); }
  void SetData(const TdvMeshData *value) { m_data->Assign(value); }

  // The mesh scaled to the box, with the absolute opacity.
  void Paint() override;
  // The box test first, then the mesh's triangles scaled to the box (those naming a vertex beyond
  // the array skipped); the hit nearest the ray's start. A mesh without vertices or indices is
  // never hit.
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

  // How many triangles the last RayCastIntersect tested (0 when the box test missed).
  int TrianglesTested() const { return m_triangles_tested; }

protected:
  TdvCustomMesh(TComponent *owner, TOwned<TdvMaterial> material);

private:
  void DataChanged(TObject *) { Repaint(); }

  TOwned<TdvMeshData> m_data;
  int m_triangles_tested = 0;
};

class TdvMesh : public TdvCustomMesh {
  TAMSEL_CLASS(TdvMesh, TdvCustomMesh)
public:
  using TdvCustomMesh::TdvCustomMesh;
};

class TdvStrokeCube : public TdvShape {
  TAMSEL_CLASS(TdvStrokeCube, TdvShape)
public:
  explicit TdvStrokeCube(TComponent *owner);
  void Paint() override;
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;
};
