#pragma once
// TkpShape: the base of the vector shapes of a 2D scene. It owns a fill brush and a stroke brush
// with line attributes and hands them to the canvas before each paint (BeforePaint), putting the
// dash and thickness back after (AfterPaint). Concrete shapes (kp_shapes.h, kp_text.h) draw in
// local coordinates and publish the part of these they use.
//
// Setters store a changed value, mark the effect bitmaps of the object and its ancestors for
// rebuilding and repaint; a brush's change does the same (FillChanged, StrokeChanged), without
// the repaint while the object is inside BeginUpdate.

#include "rtl/enum_info.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_path_data.h"
#include "vector/graphics/kp_pen.h"

class TkpBrush;

// The value names of the corner shapes and of the elements of the corner and side sets, whose
// values the canvas and path data declare (plCornerRound .., plCornerTopLeft .., plSideTop ..).
inline const TEnumInfo &TamselEnumInfo(TkpCornerType) {
  static const TEnumInfo info(
      "TkpCornerType", "plCornerRound, plCornerBevel, plCornerInnerRound, plCornerInnerLine");
  return info;
}
TAMSEL_SCOPED_ENUM(TkpCornerElement, plCornerTopLeft, plCornerTopRight, plCornerBottomLeft,
                   plCornerBottomRight);
TAMSEL_SCOPED_ENUM(TkpSideElement, plSideTop, plSideLeft, plSideBottom, plSideRight);

class TkpShape : public TkpVisualObject {
  TAMSEL_CLASS(TkpShape, TkpVisualObject)
public:
  explicit TkpShape(TComponent *owner);
  ~TkpShape() override;

  // The interior: solid #FFE0E0E0 when made. The setter copies into the own brush.
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  // The outline: solid #FF000000 when made.
  TkpBrush *Stroke() const { return m_stroke.get(); }
  void SetStroke(const TkpBrush *value);
  float StrokeThickness() const { return m_stroke_thickness; }
  void SetStrokeThickness(float value) { StoreReshape(m_stroke_thickness, value); }
  TkpStrokeCap StrokeCap() const { return m_stroke_cap; }
  void SetStrokeCap(TkpStrokeCap value) { StoreReshape(m_stroke_cap, value); }
  TkpStrokeJoin StrokeJoin() const { return m_stroke_join; }
  void SetStrokeJoin(TkpStrokeJoin value) { StoreReshape(m_stroke_join, value); }
  TkpStrokeDash StrokeDash() const { return m_stroke_dash; }
  void SetStrokeDash(TkpStrokeDash value) { StoreReshape(m_stroke_dash, value); }

  // The local rectangle, inset by half the stroke thickness on every side when there is a
  // stroke, so that the outline stays inside the object.
  TkpRect ShapeRect() const;

  void BeforePaint() override;
  void AfterPaint() override;

protected:
  virtual void FillChanged();
  virtual void StrokeChanged();

private:
  void FillNotify(TObject *) { FillChanged(); }
  void StrokeNotify(TObject *) { StrokeChanged(); }

  TOwned<TkpBrush> m_fill;
  float m_stroke_thickness = 1;
  TOwned<TkpBrush> m_stroke;
  TkpStrokeCap m_stroke_cap = plCapFlat;
  TkpStrokeJoin m_stroke_join = plJoinMiter;
  TkpStrokeDash m_stroke_dash = plDashSolid;
};
