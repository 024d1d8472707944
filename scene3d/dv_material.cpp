/*
 * Holds the settings a 3D object is drawn with. The setters filter or convert their input and pass
 * it to Store, while Assign writes the fields directly under a single notification guard. The
 * texture comes from a weak direct reference or from a name looked up at each call, so a bitmap
 * registered later is still found.
 */
#include "scene3d/dv_material.h"

#include "rtl/class_builder.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_color.h"
#include "scene3d/dv_named_bitmaps.h"

#include <algorithm>
#include <cmath>

TdvMaterial::TdvMaterial() : m_bitmap_rect(MakeOwned<TdvBitmapRect>()) {}

void TdvMaterial::SetDiffuse(const std::string &value) { SetDiffuseColor(dvStrToColor(value)); }
void TdvMaterial::SetAmbient(const std::string &value) { SetAmbientColor(dvStrToColor(value)); }

std::string TdvMaterial::Diffuse() const { return dvColorToStr(m_diffuse); }
std::string TdvMaterial::Ambient() const { return dvColorToStr(m_ambient); }

void TdvMaterial::SetBitmapMode(TdvTexMode value) {
  // A number past the last enumerator is ignored and the old mode stays. The test relies on
  // dvTexReplace remaining last; the two setters below work alike.
  if (value <= dvTexReplace)
    Store(m_bitmap_mode, value);
}

void TdvMaterial::SetFillMode(TdvFillMode value) {
  if (value <= dvWireframe)
    Store(m_fill_mode, value);
}

void TdvMaterial::SetShadeMode(TdvShadeMode value) {
  if (value <= dvGouraud)
    Store(m_shade_mode, value);
}

// NaN is no value.
void TdvMaterial::SetTile(float &field, float value) {
  // NaN has to be stopped here because clamp would pass it through. 0 becomes 0.01 and 50 becomes
  // 10.
  if (!std::isnan(value))
    Store(field, std::clamp(value, 0.01f, 10.0f));
}

void TdvMaterial::SetBitmapRect(const TdvBitmapRect *value) {
  // Null is ignored, so the material keeps its own rectangle and its values.
  if (value)
    m_bitmap_rect->Assign(value);
}

TdvBitmap *TdvMaterial::Texture() const {
  if (TdvBitmap *direct = m_texture.Get())
    return direct;
  return dvFindNamedBitmap(m_bitmap);
}

void TdvMaterial::SetTexture(TdvBitmap *value) { Store(m_texture, TWeakRef<TdvBitmap>(value)); }

bool TdvMaterial::Assign(const TPersistent *source) {
  const auto *material = dynamic_cast<const TdvMaterial *>(source);
  if (!material)
    return Super::Assign(source);
  if (material == this)
    return true;
  // The writes below bypass Store, so this guard announces them. A direct bitmap already set on
  // this material stays and still wins over the copied name.
  TNotifyOnce once(*this);
  m_diffuse = material->m_diffuse;
  m_ambient = material->m_ambient;
  m_bitmap = material->m_bitmap;
  m_tile_x = material->m_tile_x;
  m_tile_y = material->m_tile_y;
  m_bitmap_rect->Assign(material->m_bitmap_rect.get());
  m_lighting = material->m_lighting;
  m_bitmap_mode = material->m_bitmap_mode;
  m_shade_mode = material->m_shade_mode;
  m_fill_mode = material->m_fill_mode;
  return true;
}

TAMSEL_PUBLISH(TdvMaterial, b) {
  b.String("Diffuse", &Self::Diffuse, &Self::SetDiffuse);
  b.String("Ambient", &Self::Ambient, &Self::SetAmbient);
  b.Bool("Lighting", &Self::Lighting, &Self::SetLighting).Default(true);
  b.String("Bitmap", &Self::Bitmap, &Self::SetBitmap);
  b.Enum("BitmapMode", &Self::BitmapMode, &Self::SetBitmapMode);
  b.Float("BitmapTileX", &Self::BitmapTileX, &Self::SetBitmapTileX);
  b.Float("BitmapTileY", &Self::BitmapTileY, &Self::SetBitmapTileY);
  b.Object("BitmapRect", &Self::BitmapRect, &Self::SetBitmapRect);
  b.Enum("FillMode", &Self::FillMode, &Self::SetFillMode);
  b.Enum("ShadeMode", &Self::ShadeMode, &Self::SetShadeMode).Default(dvGouraud);
}
