// Fill brushes and stroke pens of TkpCanvasGdiPlus.

#include "vector/graphics/kp_canvas_gdiplus.h"

bool TkpCanvasGdiPlus::FillIsNone() const { return !m_fill; }
bool TkpCanvasGdiPlus::StrokeIsNone() const { return !m_stroke; }

void TkpCanvasGdiPlus::PrepareFillBrush(const TkpRect &, float) { m_fill_brush.reset(); }

void TkpCanvasGdiPlus::PrepareStrokePen(const TkpRect &, float) { m_stroke_brush.reset(); }

void TkpCanvasGdiPlus::FillRectangleArea(const TkpRect &Rect, float Opacity) {
  PrepareFillBrush(Rect, Opacity);
}

void TkpCanvasGdiPlus::FillPathArea(const plat::gfx::Path &, const TkpRect &Rect, float Opacity) {
  PrepareFillBrush(Rect, Opacity);
}
