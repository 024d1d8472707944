#pragma once
// Rectangles of the controls: one drawn softly blurred through a cached picture, and the
// rectangle the built-in style uses for bars with only some sides drawn.

#include "vector/core/kp_blur_cache.h"
#include "vector/core/kp_shapes.h"

// The rectangle (radii, corners, corner shape) inset by the blur radius Trunc(Softness x 15) and
// blurred by it into a cached bitmap of the object's size (kp_blur_cache.h). No stroke when made.
class TkpBlurRectangle : public TkpRectangle {
  TAMSEL_CLASS(TkpBlurRectangle, TkpRectangle)
public:
  explicit TkpBlurRectangle(TComponent *owner);
  void Paint() override;
  void SetxRadius(float value) override;
  void SetyRadius(float value) override;
  void SetCorners(TkpCorners value) override;
  void SetCornerType(TkpCornerType value) override;
  float Softness() const { return m_softness; }
  void SetSoftness(float value) {
    if (StoreRepaint(m_softness, value))
      m_cache.Invalidate();
  }
  // The cached picture; null before the first paint.
  TkpBitmap *Cache() const { return m_cache.Bitmap(); }
  int Renders() const { return m_cache.Renders(); }

protected:
  void FillChanged() override;

private:
  void Render(TkpCanvas *target, int radius);

  TkpBlurCache m_cache;
  float m_softness = 0.3f;
};

// A rectangle under a class name of its own, for style parts with Sides set.
class TkpSidesRectangle : public TkpRectangle {
  TAMSEL_CLASS(TkpSidesRectangle, TkpRectangle)
public:
  using TkpRectangle::TkpRectangle;
};
