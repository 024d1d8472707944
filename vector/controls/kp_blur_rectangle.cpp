/*
 * Draws a rectangle through a blur cache: Paint hands the cache the current bounds, opacity and
 * radius together with a callback to Render, which draws the sharp shape. Changes to the shape or
 * the fill invalidate the cached picture.
 */
#include "vector/controls/kp_blur_rectangle.h"

#include "rtl/class_builder.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

TkpBlurRectangle::TkpBlurRectangle(TComponent *owner) : TkpRectangle(owner) {
  Stroke()->SetDefaultStyle(plBrushNone);
  Stroke()->SetStyle(plBrushNone);
}

void TkpBlurRectangle::SetxRadius(float value) {
  // The property is read back after the base setter instead of being compared with the argument,
  // so the picture is kept whenever the base leaves the radius as it was.
  const float before = xRadius();
  TkpRectangle::SetxRadius(value);
  if (xRadius() != before)
    m_cache.Invalidate();
}

void TkpBlurRectangle::SetyRadius(float value) {
  const float before = yRadius();
  TkpRectangle::SetyRadius(value);
  if (yRadius() != before)
    m_cache.Invalidate();
}

void TkpBlurRectangle::SetCorners(TkpCorners value) {
  const TkpCorners before = Corners();
  TkpRectangle::SetCorners(value);
  if (Corners() != before)
    m_cache.Invalidate();
}

void TkpBlurRectangle::SetCornerType(TkpCornerType value) {
  const TkpCornerType before = CornerType();
  TkpRectangle::SetCornerType(value);
  if (CornerType() != before)
    m_cache.Invalidate();
}

void TkpBlurRectangle::FillChanged() {
  TkpRectangle::FillChanged();
  m_cache.Invalidate();
}

void TkpBlurRectangle::Paint() {
  const int32_t radius = TkpBlurCache::Radius(m_softness);
  m_cache.Paint(Canvas(), GetLocalRect(), GetAbsoluteOpacity(), radius,
                [&](TkpCanvas *target) { Render(target, radius); });
}

void TkpBlurRectangle::Render(TkpCanvas *target, int radius) {
  const float a = static_cast<float>(radius);
  // Softness 0.3 gives a radius of 4 (4.5 cut), so a 100 x 50 object draws from 4,4 to 96,46 and
  // leaves a margin for the blur to spread into.
  const TkpRect r{a, a, Width() - a, Height() - a};
  const float opacity = GetAbsoluteOpacity();
  target->Fill()->Assign(Fill());
  target->FillRect(r, xRadius(), yRadius(), Corners(), opacity, CornerType());
  target->Stroke()->Assign(Stroke());
  target->SetStrokeThickness(StrokeThickness());
  target->DrawRect(r, xRadius(), yRadius(), Corners(), opacity, CornerType());
}

TAMSEL_PUBLISH(TkpBlurRectangle, b) {
  b.Float("Softness", &Self::Softness, &Self::SetSoftness).AlwaysStored();
}

TAMSEL_PUBLISH(TkpSidesRectangle, b) {}
