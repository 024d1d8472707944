#pragma once
// Layers: flat 3D objects that show a picture and tell where on their face the mouse is.
//
// A layer lives in one of two modes, chosen by ScreenPixel. In 3D mode it is a plane in its local
// X-Z plane (its face looks along -Y) under the scene's camera; in screen-pixel mode a rectangle
// in its local X-Y plane measured in window pixels, docked in its parent by LayerAlign.
//
// TdvCustomLayer is the bare plane: a hit box a little larger than the layer (so a pointer on
// its very edge still hits), ten times larger while the layer holds the scene's mouse capture
// (so a drag keeps reporting positions when the pointer leaves), and mouse events in layer
// coordinates (scene units from the top-left corner, truncated when they reach the handlers).
//
// TdvCustomBufferLayer draws a premultiplied TdvBitmap of its own as a textured quad. Its size
// in pixels follows the layer: Width x Height in screen-pixel mode, Resolution pixels per unit of
// Width x Depth in 3D mode, each rounded; a side of 0 (or a size that is not a number) leaves the
// layer without pixels, drawing nothing and failing nothing. Its mouse coordinates are buffer
// pixels. The layer lends its bitmap to materials by its Name (dv_named_bitmaps.h).

#include "forms/control.h"
#include "scene3d/dv_named_bitmaps.h"
#include "scene3d/dv_visual_object.h"

class TdvBitmap;
class TdvMaterial;
class TdvMeshData;

class TdvCustomLayer : public TdvVisualObject {
  TAMSEL_CLASS(TdvCustomLayer, TdvVisualObject)
public:
  // Two-sided, 4 x 1 x 3.
  explicit TdvCustomLayer(TComponent *owner);

  bool IsLayer() const override { return true; }
  TdvLayerAlign LayerAlign() const override { return m_layer_align; }
  // A change realigns the visual parent.
  void SetLayerAlign(TdvLayerAlign value);

  // The parent's handling first (the object's own mouse events, focus, capture), then the layer
  // events at the point the ray hits. A press or move that hits nothing reports nothing; a
  // release always reports, at the scene's local point when the ray misses.
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y, const TdvVector &ray_pos,
                 const TdvVector &ray_dir) override;
  void MouseMove(TShiftState shift, float x, float y, float offset_x, float offset_y,
                 const TdvVector &ray_pos, const TdvVector &ray_dir) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y, const TdvVector &ray_pos,
               const TdvVector &ray_dir) override;
  // The layer's box, each half extent 0.503 of the size; the ray enters through the first face
  // (in the order +X, +Y, +Z, -X, -Y, -Z) that looks against it and contains the point. Ten
  // times the box for the scene's captured object.
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

  // Layer coordinates: fire the events with X and Y cut toward zero. Object layers route them.
  virtual void LayerMouseMove(TShiftState shift, float x, float y);
  virtual void LayerMouseDown(TMouseButton button, TShiftState shift, float x, float y);
  virtual void LayerMouseUp(TMouseButton button, TShiftState shift, float x, float y);

  TMouseMoveEvent OnLayerMouseMove;
  TMouseEvent OnLayerMouseDown, OnLayerMouseUp;

protected:
  // The size of the box the hit test searches (before Scale): the layer's size here; a layer
  // whose parts stick out of it widens it.
  virtual TdvPoint HitSize() const { return {Width(), Height(), Depth()}; }
  // The face search over a box of Scale times HitSize; Local gets the point in local
  // coordinates.
  bool BoxHit(const TdvVector &ray_pos, const TdvVector &ray_dir, float scale, TdvVector &local);
  // Whether the point on the face the search found counts, and where: the plain layer takes it
  // as it is; the buffer layer intersects its quad (of Scale times its size) instead.
  virtual bool FacePoint(const TdvVector &ray_pos, const TdvVector &ray_dir, float scale,
                         TdvVector &local);
  // The point the ray hits in layer coordinates; false on a miss.
  virtual bool LayerPoint(const TdvVector &ray_pos, const TdvVector &ray_dir, TdvPoint &point);
  // The layer's local point as layer coordinates: scene units from the top-left corner.
  TdvPoint LocalToLayer(const TdvVector &local) const;

private:
  TdvLayerAlign m_layer_align = dvLayerNone;
};

class TdvCustomBufferLayer : public TdvCustomLayer, public IdvNamedBitmap {
  TAMSEL_CLASS(TdvCustomBufferLayer, TdvCustomLayer)
public:
  // Resolution 60, no pixels until the first paint (240 x 180 then, for the 4 x 3 units).
  explicit TdvCustomBufferLayer(TComponent *owner);
  ~TdvCustomBufferLayer() override;
  void BeforeDestruction() override;
  bool SetName(const std::string &name) override;

  // Pixels per unit in 3D mode; a change repaints.
  int Resolution() const { return m_resolution; }
  void SetResolution(int value);
  // "#AARRGGBB", multiplying the picture (dvStrToColor reads it).
  std::string ModulationColor() const;
  void SetModulationColor(const std::string &value);
  TdvColor ModulationColorValue() const { return m_modulation; }

  // The buffer's size the layer asks for now (0 for a side that is 0 or not a number, at most
  // the largest side a canvas takes).
  int BufferWidth() const;
  int BufferHeight() const;
  // The buffer, sized at the next paint: empty before it, or while a side is 0.
  TdvBitmap *GetBitmap() const { return m_buffer.get(); }
  TdvBitmap *NamedBitmap() override { return m_buffer.get(); }

  // The buffer follows the size, then OnBeforePaint.
  void BeforePaint() override;
  // OnUpdateBuffer while the buffer has pixels, then the picture as a textured quad (placed on
  // whole pixels in screen-pixel mode).
  void Paint() override;
  TNotifyEvent OnUpdateBuffer;

protected:
  // The quad's two triangles at the face found.
  bool FacePoint(const TdvVector &ray_pos, const TdvVector &ray_dir, float scale,
                 TdvVector &local) override;
  // Buffer pixels from the top-left corner.
  bool LayerPoint(const TdvVector &ray_pos, const TdvVector &ray_dir, TdvPoint &point) override;
  // Brings the buffer to the asked size; false when it has no pixels then.
  bool SizeBuffer();

private:
  const TdvMeshData &Quad() const;

  TOwned<TdvBitmap> m_buffer;
  TOwned<TdvMeshData> m_quad_3d, m_quad_screen;
  TOwned<TdvMaterial> m_material;
  TdvColor m_modulation = 0xFFFFFFFF;
  int m_resolution = 60;
};

// The buffer layer as streams and scripts see it.
class TdvBufferLayer : public TdvCustomBufferLayer {
  TAMSEL_CLASS(TdvBufferLayer, TdvCustomBufferLayer)
public:
  using TdvCustomBufferLayer::TdvCustomBufferLayer;
};
