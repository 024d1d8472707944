/*
 * Blurs a bitmap's pixels in place with the platform's stack blur, then marks the bitmap as
 * changed.
 */
#include "vector/core/kp_blur.h"

#include "platform/gfx/blur.h"
#include "vector/graphics/kp_bitmap.h"

void Blur(TkpCanvas *, TkpBitmap *Bitmap, int32_t Radius, bool WithAlpha) {
  if (!Bitmap || Bitmap->IsEmpty() || Radius < 1)
    return;
  plat::gfx::stack_blur(Bitmap->MutableView(), Radius, WithAlpha);
  Bitmap->SetNeedUpdate(true);
  Bitmap->BitmapChanged();
}
