#pragma once
// Small ready-made layers for a flat user interface in window pixels: an empty grouping layer,
// a coloured plane and a picture. Each lives in screen-pixel mode (measured in window pixels,
// docked by LayerAlign) and writes no depth; each is 256 x 256 when made.
//
// TdvGUILayout draws nothing: it groups pages, tiles and panels, and passes the mouse on.
// TdvGUIPlane fills its rectangle with its own material; a new plane takes a random opaque
// colour from the engine's one generator (dv_random.h).
// TdvGUIImage shows its own bitmap by WrapMode, with the texture replacing the colour: the
// layer's Opacity has no effect on it. In tile mode only the tiles that meet the window are
// drawn, so a huge layer with a tiny picture costs what the window shows.
//
// TdvScreenDummy and TdvScreenImage are older names that streams still use.

#include "scene3d/dv_layer.h"
#include "vector/core/kp_image.h"

class TdvBitmap;
class TdvMaterial;
class TdvMeshData;

class TdvGUILayout : public TdvCustomLayer {
  TAMSEL_CLASS(TdvGUILayout, TdvCustomLayer)
public:
  explicit TdvGUILayout(TComponent *owner);
  void Paint() override {}
};

class TdvGUIPlane : public TdvCustomLayer {
  TAMSEL_CLASS(TdvGUIPlane, TdvCustomLayer)
public:
  explicit TdvGUIPlane(TComponent *owner);
  ~TdvGUIPlane() override;

  // Owned; the setter copies, and every change of the material repaints.
  TdvMaterial *Material() const { return m_material.get(); }
  void SetMaterial(const TdvMaterial *value);

  // The material into the canvas.
  void BeforePaint() override;
  // The unit quad scaled to the layer's size, at its centre.
  void Paint() override;
  // The canvas back to solid filling and Gouraud shading.
  void AfterPaint() override;

private:
  void MaterialChanged(TObject *) { Repaint(); }

  TOwned<TdvMaterial> m_material;
  TOwned<TdvMeshData> m_quad;
};

class TdvGUIImage : public TdvCustomLayer {
  TAMSEL_CLASS(TdvGUIImage, TdvCustomLayer)
public:
  // HitTest off; a 1 x 1 bitmap.
  explicit TdvGUIImage(TComponent *owner);
  ~TdvGUIImage() override;

  // Owned; the setter copies, and every change of the bitmap repaints.
  TdvBitmap *Bitmap() const { return m_bitmap.get(); }
  void SetBitmap(const TdvBitmap *value);
  TkpImageWrap WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpImageWrap value);

  // The picture by WrapMode; nothing for an empty bitmap.
  void Paint() override;

  // How many quads the last Paint drew (the tiles that met the window in tile mode).
  int LastQuadCount() const { return m_last_quads; }

private:
  void BitmapChanged(TObject *) { Repaint(); }
  // The tiles of tile mode that meet the canvas, each a quad of the picture's size.
  void PaintTiles(TdvCanvas &canvas, float bw, float bh, float opacity);

  TOwned<TdvBitmap> m_bitmap;
  TOwned<TdvMeshData> m_quad;
  TkpImageWrap m_wrap_mode = plImageStretch;
  int m_last_quads = 0;
};

class TdvScreenImage : public TdvGUIImage {
  TAMSEL_CLASS(TdvScreenImage, TdvGUIImage)
public:
  using TdvGUIImage::TdvGUIImage;
};

class TdvScreenDummy : public TdvGUILayout {
  TAMSEL_CLASS(TdvScreenDummy, TdvGUILayout)
public:
  using TdvGUILayout::TdvGUILayout;
};

// A unit quad in the X-Y plane: corners at (+-0.5, +-0.5, 0) facing +Z, texture coordinates 0 or
// 1 matching the corners, triangles (0, 1, 2) and (2, 1, 3).
void dvBuildScreenQuad(TdvMeshData &mesh);
