/*
 * Keeps one bitmap with a shape already drawn and blurred, and copies it on each paint. A paint
 * checks the size, makes or resizes the bitmap, redraws it when it is out of date, then draws it
 * over the local rectangle.
 */
#include "vector/core/kp_blur_cache.h"

#include "rtl/numbers.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_matrix.h"

#include <algorithm>
#include <cmath>

TkpBlurCache::TkpBlurCache() = default;
TkpBlurCache::~TkpBlurCache() = default;

int32_t TkpBlurCache::Radius(float softness) {
  const double scaled = static_cast<double>(softness) * 15;
  // The negated test also catches NaN, which fails every comparison. Softness 0.5 gives 7.5 and so
  // radius 7; softness 100 gives 1500, held to 1000 before the conversion.
  if (!(scaled > 0))
    return 0;
  return static_cast<int32_t>(Trunc(std::min(scaled, 1000.0)));
}

void TkpBlurCache::Paint(TkpCanvas *canvas, const TkpRect &local, float opacity, int32_t radius,
                         const std::function<void(TkpCanvas *)> &render) {
  const float width = local.Right - local.Left, height = local.Bottom - local.Top;
  if (!canvas || !(width > 0) || !(height > 0) || !(width < 1e9f) || !(height < 1e9f))
    return;
  const int64_t w = Round(width), h = Round(height);
  if (w < 1 || h < 1 || !BitmapSizeAllowed(w, h))
    return;
  if (!m_bitmap) {
    m_bitmap = MakeOwned<TkpBitmap>(static_cast<int>(w), static_cast<int>(h));
    m_dirty = true;
  } else if (m_bitmap->Width() != w || m_bitmap->Height() != h) {
    m_bitmap->SetSize(static_cast<int>(w), static_cast<int>(h));
    m_dirty = true;
  }
  if (m_bitmap->IsEmpty())
    return;
  // A changed radius or render function is not noticed here; the owner has to call Invalidate for
  // those.
  if (m_dirty || opacity != m_opacity) {
    m_dirty = false;
    m_opacity = opacity;
    ++m_renders;
    m_bitmap->Clear(0);
    if (TkpCanvas *target = m_bitmap->Canvas()) {
      const uint32_t state = target->SaveCanvas();
      target->BeginScene();
      target->SetMatrix(TkpMatrix{});
      render(target);
      target->EndScene();
      target->RestoreCanvas(state);
      Blur(target, m_bitmap.get(), radius);
    }
  }
  canvas->DrawBitmap(m_bitmap.get(), local, local, opacity, true);
}
