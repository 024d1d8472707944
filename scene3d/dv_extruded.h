#pragma once
// Extruded shapes: a flat 2D outline made solid, Depth deep, with a front face, a back face and
// side walls, each in its own material, drawn through the canvas's stencil polygon fill.
//   TdvShape3D: the base. It draws in a space whose origin is the lower left corner of its front
//     face (x 0 .. Width, y 0 .. Height), and maps mouse hits to surface points of its X-Z
//     extent (X = Width/2 + local x, Y = Depth/2 - local z) for its subclasses' hooks.
//   TdvRectangle3D (rounded or cut corners), TdvEllipse3D, TdvPath3D (any path, in four wrap
//   modes), TdvText3D (the glyph outlines of a text laid out at ten path units per unit).
// Empty paths and texts draw nothing.

#include "rtl/enum_info.h"
#include "rtl/wide_string.h"
#include "scene3d/dv_shape.h"
#include "vector/core/kp_shape.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_path_data.h"

#include <string>

class TdvFont;

TAMSEL_ENUM(TdvShape3DSide, dvShape3DFront, dvShape3DBack, dvShape3DLeft);
using TdvShape3DSides = uint32_t; // bit N: the side of value N
inline constexpr TdvShape3DSides dvShape3DAllSides = 0x7;

// A 1 x 1 canvas of the 2D toolkit's canvas class with Font's family, style and size, for
// measuring and laying out text; freed with the holder. Get() is null when none can be made.
class TdvTextCanvas {
public:
  explicit TdvTextCanvas(const TdvFont &font);
  ~TdvTextCanvas();
  TdvTextCanvas(const TdvTextCanvas &) = delete;
  TdvTextCanvas &operator=(const TdvTextCanvas &) = delete;
  TkpCanvas *Get() const { return m_canvas; }

private:
  TkpCanvas *m_canvas = nullptr;
  void (*m_free)(TkpCanvas *) = nullptr;
};

class TdvShape3D : public TdvShape {
  TAMSEL_CLASS(TdvShape3D, TdvShape)
public:
  explicit TdvShape3D(TComponent *owner);

  // The curve tolerance of the outline; a changed value below 0.05 becomes 0.05.
  float Flatness() const { return m_flatness; }
  void SetFlatness(float value);
  TdvShape3DSides Sides() const { return m_sides; }
  void SetSides(TdvShape3DSides value);
  // Owned; the setters copy; every change repaints.
  TdvMaterial *MaterialBack() const { return m_material_back.get(); }
  void SetMaterialBack(const TdvMaterial *value) { m_material_back->Assign(value); }
  TdvMaterial *MaterialLeft() const { return m_material_left.get(); }
  void SetMaterialLeft(const TdvMaterial *value) { m_material_left->Assign(value); }

  // The front material, then the drawing space: origin at the front face's lower left corner.
  void BeforePaint() override;
  void Paint() override {}
  bool RayCastIntersect(const TdvVector &ray_pos, const TdvVector &ray_dir,
                        TdvVector &intersection) override;

  // The inherited handling, then the surface hooks: down and move only on a hit; up always,
  // with the incoming point when the ray misses.
  void MouseDown(TMouseButton button, TShiftState shift, float x, float y, const TdvVector &ray_pos,
                 const TdvVector &ray_dir) override;
  void MouseMove(TShiftState shift, float x, float y, float offset_x, float offset_y,
                 const TdvVector &ray_pos, const TdvVector &ray_dir) override;
  void MouseUp(TMouseButton button, TShiftState shift, float x, float y, const TdvVector &ray_pos,
               const TdvVector &ray_dir) override;
  virtual void ShapeMouseMove(TShiftState, float, float) {}
  virtual void ShapeMouseDown(TMouseButton, TShiftState, float, float) {}
  virtual void ShapeMouseUp(TMouseButton, TShiftState, float, float) {}

protected:
  // The outline in the chosen sides' materials: Polygon (in path units) fills the box of Size
  // around Center; Rect, when not empty, widens the polygon's own bounds first.
  void DrawOutline(const TkpPolygon &polygon, const TkpRect &rect, const TdvPoint &size,
                   const TdvPoint &center);
  // Centered on the box's centre in the drawing space.
  void DrawOutline(const TkpPolygon &polygon, const TkpRect &rect, const TdvPoint &size) {
    DrawOutline(polygon, rect, size, {Width() / 2, Height() / 2, 0});
  }
  // The outline of Path with Size (pw, ph, Depth) from its own bounds: nothing unless both are
  // above 0.
  void DrawPath(const TkpPathData &path);

private:
  // The surface point of the ray's hit; false on a miss.
  bool SurfacePoint(const TdvVector &ray_pos, const TdvVector &ray_dir, TkpPoint &point);
  void MaterialsChanged(TObject *) { Repaint(); }

  float m_flatness = 1;
  TdvShape3DSides m_sides = dvShape3DAllSides;
  TOwned<TdvMaterial> m_material_back, m_material_left;
};

class TdvRectangle3D : public TdvShape3D {
  TAMSEL_CLASS(TdvRectangle3D, TdvShape3D)
public:
  using TdvShape3D::TdvShape3D;
  float xRadius() const { return m_x_radius; }
  void SetxRadius(float value) { StoreRepaint(m_x_radius, value); }
  float yRadius() const { return m_y_radius; }
  void SetyRadius(float value) { StoreRepaint(m_y_radius, value); }
  TkpCorners Corners() const { return m_corners; }
  void SetCorners(TkpCorners value) { StoreRepaint(m_corners, value & AllCorners); }
  TkpCornerType CornerType() const { return m_corner_type; }
  void SetCornerType(TkpCornerType value) { StoreRepaint(m_corner_type, value); }
  void Paint() override;

private:
  float m_x_radius = 0, m_y_radius = 0;
  TkpCorners m_corners = AllCorners;
  TkpCornerType m_corner_type = plCornerRound;
};

class TdvEllipse3D : public TdvShape3D {
  TAMSEL_CLASS(TdvEllipse3D, TdvShape3D)
public:
  using TdvShape3D::TdvShape3D;
  void Paint() override;
};

// plPathTile lays the path's own size out from the face's top left corner, row by row, each
// tile at its own place; at most kMaxTiles tiles, so a tiny path stays a bounded frame.
class TdvPath3D : public TdvShape3D {
  TAMSEL_CLASS(TdvPath3D, TdvShape3D)
public:
  explicit TdvPath3D(TComponent *owner);
  // Owned; the setter copies; every change repaints.
  TkpPathData *Path() const { return m_path.get(); }
  void SetPath(const TkpPathData *value) { m_path->Assign(value); }
  TkpPathWrap WrapMode() const { return m_wrap_mode; }
  void SetWrapMode(TkpPathWrap value);
  void Paint() override;

  static constexpr int kMaxTiles = 1024;

private:
  void PathChanged(TObject *) { Repaint(); }
  TOwned<TkpPathData> m_path;
  TkpPathWrap m_wrap_mode = plPathStretch;
};

// The flattened outline is kept while the text, the font, the box's size, the layout settings
// and Flatness stay as they were: the picture is the same.
class TdvText3D : public TdvShape3D {
  TAMSEL_CLASS(TdvText3D, TdvShape3D)
public:
  explicit TdvText3D(TComponent *owner);
  ~TdvText3D() override;

  // Owned; the setter copies; every change repaints.
  TdvFont *Font() const { return m_font.get(); }
  void SetFont(const TdvFont *value);
  const WideString &Text() const { return m_text; }
  void SetText(const WideString &value) { StoreRepaint(m_text, value); }
  TkpTextAlign HorzTextAlign() const { return m_horz; }
  void SetHorzTextAlign(TkpTextAlign value) { StoreRepaint(m_horz, value); }
  TkpTextAlign VertTextAlign() const { return m_vert; }
  void SetVertTextAlign(TkpTextAlign value) { StoreRepaint(m_vert, value); }
  bool Stretch() const { return m_stretch; }
  void SetStretch(bool value) { StoreRepaint(m_stretch, value); }
  // Only stored: the next frame that is drawn for another reason shows it.
  bool WordWrap() const { return m_word_wrap; }
  void SetWordWrap(bool value) { m_word_wrap = value; }

  void Paint() override;
  // Drops the kept outline, so that the next frame lays the text out again.
  void ForgetOutline();

private:
  struct Outline;
  void FontChanged(TObject *) { Repaint(); }
  // Lays the text out when anything it depends on changed; false when there is nothing to draw.
  bool UpdateOutline();

  TOwned<TdvFont> m_font;
  WideString m_text;
  TkpTextAlign m_horz = plTextAlignCenter, m_vert = plTextAlignCenter;
  bool m_stretch = false, m_word_wrap = true;
  std::unique_ptr<Outline> m_outline;
};
