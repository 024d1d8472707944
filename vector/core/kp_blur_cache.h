#pragma once
// TkpBlurCache: the cached picture of a softly drawn shape (the blurred round rectangle here,
// the blurred rectangle of the controls). The shape draws itself into the cache once and blurs
// it; later paints copy the cache. It is drawn again when the size changes, when the shape marks
// it (a setting the picture shows changed), or when the absolute opacity differs from the one it
// was drawn at: a cache first drawn during a fade-in from 0 would otherwise stay nearly
// invisible once the fade ends. (The opacity is applied when drawing the cache and again when
// copying it.)

#include "rtl/object.h"
#include "vector/graphics/kp_types.h"

#include <functional>

class TkpBitmap;
class TkpCanvas;

class TkpBlurCache {
public:
  TkpBlurCache();
  ~TkpBlurCache();
  TkpBlurCache(const TkpBlurCache &) = delete;
  TkpBlurCache &operator=(const TkpBlurCache &) = delete;

  // The blur radius of a Softness: Trunc(Softness x 15), with NaN, negative and huge values
  // clamped first (0 and 1000).
  static int32_t Radius(float softness);

  void Invalidate() { m_dirty = true; }
  // Copies the cache over Local (the shape's local rectangle) at Opacity, drawing it first
  // through Render (given the cache's canvas, which has the identity matrix) and blurring it by
  // Radius when it is out of date. Nothing for a size that is not positive, not a number or
  // beyond the bitmap limit.
  void Paint(TkpCanvas *canvas, const TkpRect &local, float opacity, int32_t radius,
             const std::function<void(TkpCanvas *)> &render);

  // The cached picture; null before the first paint.
  TkpBitmap *Bitmap() const { return m_bitmap.get(); }
  int Renders() const { return m_renders; }

private:
  TOwned<TkpBitmap> m_bitmap;
  bool m_dirty = true;
  float m_opacity = 0;
  int m_renders = 0;
};
