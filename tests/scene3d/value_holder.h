/*
 * Gives a streaming test one component that owns its value objects for its whole life. The getters
 * hand out the held pointers, and the setters pass the new value to Assign on the held object
 * instead of replacing it, so a pointer taken from a getter stays good as long as the holder
 * lives.
 */
#pragma once
// A component holding one of each 3D value object as published properties, for streaming
// tests: a position created at (0, 0, 0), a scale created at (1, 1, 1), bounds, a material, a
// font, mesh data and a bitmap.

#include "rtl/component.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_material.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_position.h"

class TdvValueHolder : public TComponent {
  TAMSEL_CLASS(TdvValueHolder, TComponent)
public:
  explicit TdvValueHolder(TComponent *owner = nullptr);

  // The getter is const but the object behind it can be changed, so a test may edit a value in
  // place without the setter.
  TdvPosition *Position() const { return m_position.get(); }
  void SetPosition(const TdvPosition *value) { m_position->Assign(value); }
  TdvPosition *Scale() const { return m_scale.get(); }
  void SetScale(const TdvPosition *value) { m_scale->Assign(value); }
  TdvBounds *Margins() const { return m_margins.get(); }
  void SetMargins(const TdvBounds *value) { m_margins->Assign(value); }
  TdvMaterial *Material() const { return m_material.get(); }
  void SetMaterial(const TdvMaterial *value) { m_material->Assign(value); }
  TdvFont *Font() const { return m_font.get(); }
  void SetFont(const TdvFont *value) { m_font->Assign(value); }
  TdvMeshData *Mesh() const { return m_mesh.get(); }
  void SetMesh(const TdvMeshData *value) { m_mesh->Assign(value); }
  TdvBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TdvBitmap *value) { m_bitmap->Assign(value); }

private:
  TOwned<TdvPosition> m_position = MakeOwned<TdvPosition>();
  // Without the point given here the scale would start at (0, 0, 0), as m_position does.
  TOwned<TdvPosition> m_scale = MakeOwned<TdvPosition>(TdvPoint{1, 1, 1});
  TOwned<TdvBounds> m_margins = MakeOwned<TdvBounds>();
  TOwned<TdvMaterial> m_material = MakeOwned<TdvMaterial>();
  TOwned<TdvFont> m_font = MakeOwned<TdvFont>();
  TOwned<TdvMeshData> m_mesh = MakeOwned<TdvMeshData>();
  TOwned<TdvBitmap> m_bitmap = MakeOwned<TdvBitmap>();
};
