#pragma once
// The vector primitives of a 2D scene: lines, rectangles (with radii, corner shapes and chosen
// sides), round rectangles (pills), blurred round rectangles (drawn once into a cached bitmap,
// then copied), custom paths in four wrap modes, and paint boxes drawn by a handler. Each draws
// in its Paint, in local coordinates, at the object's absolute opacity.

#include "vector/core/kp_blur_cache.h"
#include "vector/core/kp_shape.h"

#include <memory>

class TkpBitmap;
class TkpPathData;

TAMSEL_ENUM(TkpLineType, plLineNormal, plLineHorizontal, plLineVertical);
TAMSEL_ENUM(TkpPathWrap, plPathOriginal, plPathFit, plPathStretch, plPathTile);

using TkpPaintEvent = TDelegate<void(TObject *Sender, TkpCanvas *Canvas)>;

// A stroke from corner to corner of ShapeRect, along its top edge or along its left edge.
class TkpLine : public TkpShape {
  TAMSEL_CLASS(TkpLine, TkpShape)
public:
  using TkpShape::TkpShape;
  void Paint() override;
  TkpLineType LineType() const { return m_line_type; }
  void SetLineType(TkpLineType value) { StoreRepaint(m_line_type, value); }

private:
  TkpLineType m_line_type = plLineNormal;
};

// Filled and stroked ShapeRect with radii, corners and corner shape; without every side, only the
// chosen sides are stroked and the fill reaches the outer edge of each missing side's line.
class TkpRectangle : public TkpShape {
  TAMSEL_CLASS(TkpRectangle, TkpShape)
public:
  using TkpShape::TkpShape;
  void Paint() override;
  float xRadius() const { return m_x_radius; }
  virtual void SetxRadius(float value) { StoreReshape(m_x_radius, value); }
  float yRadius() const { return m_y_radius; }
  virtual void SetyRadius(float value) { StoreReshape(m_y_radius, value); }
  TkpCorners Corners() const { return m_corners; }
  virtual void SetCorners(TkpCorners value) { StoreRepaint(m_corners, value & AllCorners); }
  TkpCornerType CornerType() const { return m_corner_type; }
  virtual void SetCornerType(TkpCornerType value) { StoreReshape(m_corner_type, value); }
  TkpSides Sides() const { return m_sides; }
  virtual void SetSides(TkpSides value) { StoreReshape(m_sides, value & AllSides); }

private:
  float m_y_radius = 0, m_x_radius = 0;
  TkpCornerType m_corner_type = plCornerRound;
  TkpCorners m_corners = AllCorners;
  TkpSides m_sides = AllSides;
};

// ShapeRect with round ends: the radius is half the smaller side.
class TkpRoundRect : public TkpShape {
  TAMSEL_CLASS(TkpRoundRect, TkpShape)
public:
  using TkpShape::TkpShape;
  void Paint() override;
  TkpCorners Corners() const { return m_corners; }
  virtual void SetCorners(TkpCorners value) { StoreRepaint(m_corners, value & AllCorners); }

private:
  TkpCorners m_corners = AllCorners;
};

// A round rectangle inset by the blur radius (Softness x 15) and blurred once into a cached
// bitmap of the object's size, rebuilt when the size, Softness, Corners, Fill or the absolute
// opacity change (kp_blur_cache.h). It has no stroke when made.
class TkpBlurRoundRect : public TkpRoundRect {
  TAMSEL_CLASS(TkpBlurRoundRect, TkpRoundRect)
public:
  explicit TkpBlurRoundRect(TComponent *owner);
  ~TkpBlurRoundRect() override;
  void Paint() override;
  void SetCorners(TkpCorners value) override;
  float Softness() const { return m_softness; }
  void SetSoftness(float value) {
    if (StoreRepaint(m_softness, value))
      m_cache.Invalidate();
  }
  // The cached picture; null before the first paint.
  TkpBitmap *Cache() const { return m_cache.Bitmap(); }
  int Rebuilds() const { return m_cache.Renders(); }

protected:
  void FillChanged() override;

private:
  void Render(TkpCanvas *target, int radius);

  TkpBlurCache m_cache;
  float m_softness = 0.3f;
};

// A path drawn into the object: at its own size clipped to the object (Original), fitted
// (shrunk, keeping its proportions, and centred), stretched over ShapeRect, or tiled. A path
// that names a path resource draws the resource's path.
class TkpCustomPath : public TkpShape {
  TAMSEL_CLASS(TkpCustomPath, TkpShape)
public:
  explicit TkpCustomPath(TComponent *owner);
  ~TkpCustomPath() override;
  void Paint() override;
  // With a canvas and a path of more than one point, the outline stretched over ShapeRect
  // decides, whatever WrapMode says.
  bool PointInObject(float x, float y) override;

  TkpPathData *Data() const { return m_data.get(); }
  using TkpShape::SetData; // the object's script data, a different call
  void SetData(const TkpPathData *value);
  TkpPathWrap WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpPathWrap value) { StoreRepaint(m_wrap_mode, value); }

private:
  void DataNotify(TObject *) { Repaint(); }
  const TkpPathData *DrawnPath() const;

  TOwned<TkpPathData> m_data;
  TkpPathWrap m_wrap_mode = plPathStretch;
};

// The published custom path.
class TkpPath : public TkpCustomPath {
  TAMSEL_CLASS(TkpPath, TkpCustomPath)
public:
  using TkpCustomPath::TkpCustomPath;
};

// Drawn by its OnPaint handler, in local coordinates.
class TkpPaintBox : public TkpVisualObject {
  TAMSEL_CLASS(TkpPaintBox, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  void Paint() override;
  TkpPaintEvent OnPaint;
};

// The part of Local that the canvas can show: Local cut to the canvas's surface mapped back
// through its matrix (the whole of Local when that cannot be worked out). Tile loops draw only
// the tiles meeting it.
TkpRect VisibleLocalRect(TkpCanvas *canvas, const TkpRect &local);
