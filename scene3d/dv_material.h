#pragma once
// TdvMaterial: what a 3D object is drawn with: diffuse and ambient colours, lighting, a texture
// (a bitmap given directly, or one found by name in the named-bitmap registry) with its mode,
// tiling and sub-rectangle, and the fill and shade modes.

#include "rtl/enum_info.h"
#include "rtl/value_object.h"
#include "scene3d/dv_bounds.h"
#include "scene3d/dv_types.h"

#include <string>

class TdvBitmap;

TAMSEL_ENUM_OF(TdvTexMode, uint8_t, dvTexModulate, dvTexReplace);
TAMSEL_ENUM_OF(TdvShadeMode, uint8_t, dvFlat, dvGouraud);
TAMSEL_ENUM_OF(TdvFillMode, uint8_t, dvSolid, dvWireframe);

class TdvMaterial : public TValueObject {
  TAMSEL_CLASS(TdvMaterial, TValueObject)
public:
  TdvMaterial();

  // Colour texts "#AARRGGBB" (dvColorToStr); set through dvStrToColor.
  std::string Diffuse() const;
  void SetDiffuse(const std::string &value);
  std::string Ambient() const;
  void SetAmbient(const std::string &value);
  TdvColor DiffuseColor() const { return m_diffuse; }
  void SetDiffuseColor(TdvColor value) { Store(m_diffuse, value); }
  TdvColor AmbientColor() const { return m_ambient; }
  void SetAmbientColor(TdvColor value) { Store(m_ambient, value); }

  bool Lighting() const { return m_lighting; }
  void SetLighting(bool value) { Store(m_lighting, value); }
  // The name of a registered bitmap.
  const std::string &Bitmap() const { return m_bitmap; }
  void SetBitmap(const std::string &value) { Store(m_bitmap, value); }
  TdvTexMode BitmapMode() const { return m_bitmap_mode; }
  void SetBitmapMode(TdvTexMode value);
  // Clamped to 0.01 .. 10.
  float BitmapTileX() const { return m_tile_x; }
  void SetBitmapTileX(float value) { SetTile(m_tile_x, value); }
  float BitmapTileY() const { return m_tile_y; }
  void SetBitmapTileY(float value) { SetTile(m_tile_y, value); }
  // Owned; the setter copies. Changes of the rectangle itself do not notify the material.
  TdvBitmapRect *BitmapRect() const { return m_bitmap_rect.get(); }
  void SetBitmapRect(const TdvBitmapRect *value);
  TdvFillMode FillMode() const { return m_fill_mode; }
  void SetFillMode(TdvFillMode value);
  TdvShadeMode ShadeMode() const { return m_shade_mode; }
  void SetShadeMode(TdvShadeMode value);

  // The bitmap given directly (held weakly) while it lives; else the registered bitmap named by
  // Bitmap; else null.
  TdvBitmap *Texture() const;
  void SetTexture(TdvBitmap *value);

  // From another material: every published value (not the Texture reference), one
  // notification. False for other sources.
  bool Assign(const TPersistent *source) override;

  // For the canvas, which resets and dims its own material without notifications.
  void SetColorsNoChange(TdvColor diffuse, TdvColor ambient) {
    m_diffuse = diffuse;
    m_ambient = ambient;
  }
  void SetBitmapNoChange(const std::string &value) { m_bitmap = value; }

private:
  void SetTile(float &field, float value);

  TdvColor m_diffuse = 0xFF707070;
  TdvColor m_ambient = 0xFF303030;
  bool m_lighting = true;
  std::string m_bitmap;
  TdvTexMode m_bitmap_mode = dvTexModulate;
  float m_tile_x = 1, m_tile_y = 1;
  TOwned<TdvBitmapRect> m_bitmap_rect;
  TdvFillMode m_fill_mode = dvSolid;
  TdvShadeMode m_shade_mode = dvGouraud;
  TWeakRef<TdvBitmap> m_texture;
};
