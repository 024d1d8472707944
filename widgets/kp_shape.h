#pragma once
// TkeShape: the base of the vector-shape widgets, which draw with its Fill brush and Pen in
// their PaintControl. A change of either rebuilds the effects and repaints (not between
// BeginUpdate and EndUpdate). The derived shapes publish Fill and Pen themselves.

#include "widgets/kp_control_base.h"

class TkpBrush;
class TkpPen;

class TkeShape : public TkpControlAdv {
  TAMSEL_CLASS(TkeShape, TkpControlAdv)
public:
  explicit TkeShape(TComponent *owner);
  ~TkeShape() override;

  // Solid, #FFE0E0E0. The setter copies the given brush.
  TkpBrush *Fill() const { return m_fill.get(); }
  void SetFill(const TkpBrush *value);
  // Solid, #FF000000, size 1. The setter copies the given pen.
  TkpPen *Pen() const { return m_pen.get(); }
  void SetPen(const TkpPen *value);

  virtual void FillChanged();
  virtual void PenChanged();
  // The border and highlight, then the canvas's stroke back to a solid line of 1, so the pen
  // does not carry over to whatever is drawn next.
  void AfterPaint() override;

private:
  void FillNotify(TObject *) { FillChanged(); }
  void PenNotify(TObject *) { PenChanged(); }
  void ShapeChanged();

  TOwned<TkpBrush> m_fill;
  TOwned<TkpPen> m_pen;
};
