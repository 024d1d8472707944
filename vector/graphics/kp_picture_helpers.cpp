/*
 * Does the geometry and masking needed before a picture is drawn. Both fitting functions take one
 * divisor from FitRatio and leave the rectangle at the origin, from where AlignRectInRect can
 * place it in a container. Masking works on pixels and changes the target in place.
 */
#include "vector/graphics/kp_picture_helpers.h"

#include "platform/gfx/resample.h"
#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/file_utils.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

// The divisor that fits R into Box; 0 when there is none.
float FitRatio(const TkpRect &r, const TkpRect &box) {
  // Written as a negated test so that a NaN side is refused too.
  const float bw = plRectWidth(box), bh = plRectHeight(box);
  if (!(bw > 0 && bh > 0))
    return 0;
  // The larger ratio wins, so that both sides fit: 200 x 100 in 50 x 50 gives 4 and 2, and
  // dividing by 4 makes 50 x 25.
  const float ratio = std::max(plRectWidth(r) / bw, plRectHeight(r) / bh);
  return std::isfinite(ratio) && ratio > 0 ? ratio : 0;
}

float AlignOffset(int align, float room, float size) {
  if (align == 1)
    return static_cast<float>(Trunc((room - size) / 2));
  if (align == 2)
    return room - size;
  return 0;
}

} // namespace

float ShrinkRectToFit(TkpRect &r, const TkpRect &box) {
  const float ratio = FitRatio(r, box);
  if (ratio == 0)
    return 1;
  const float w = plRectWidth(r), h = plRectHeight(r);
  // A rectangle that already fits keeps its size, but the ratio below 1 is still returned: 20 x 10
  // in 100 x 100 stays as it is and returns 0.2.
  r = ratio >= 1 ? TkpRect{0, 0, w / ratio, h / ratio} : TkpRect{0, 0, w, h};
  return ratio;
}

float ScaleRectToFit(TkpRect &r, const TkpRect &box) {
  const float ratio = FitRatio(r, box);
  if (ratio == 0)
    return 1;
  r = {0, 0, plRectWidth(r) / ratio, plRectHeight(r) / ratio};
  return ratio;
}

void AlignRectInRect(TkpRect &r, const TkpRect &container, int h_align, int v_align,
                     TkpRect &result) {
  const float w = plRectWidth(r), h = plRectHeight(r);
  const float x = AlignOffset(h_align, plRectWidth(container), w) + container.Left;
  const float y = AlignOffset(v_align, plRectHeight(container), h) + container.Top;
  r = {x, y, x + w, y + h};
  result = r;
}

void MaskBitmapAlpha(TkpBitmap *target, const TkpBitmap *mask, bool invert, int x, int y,
                     bool stretch) {
  if (!target || !mask || target->IsEmpty() || mask->IsEmpty())
    return;
  // The mask is first drawn into a picture of the target's size, so that the two can be combined
  // pixel by pixel. x and y count only without stretching.
  TLocal<TkpBitmap> drawn(target->Width(), target->Height());
  if (drawn.IsEmpty())
    return;
  const auto place =
      stretch ? plat::gfx::Affine::scaling(static_cast<double>(target->Width()) / mask->Width(),
                                           static_cast<double>(target->Height()) / mask->Height())
              : plat::gfx::Affine::translation(x, y);
  plat::gfx::draw_pixels(drawn.MutableView(), mask->View(), place, plat::gfx::Filter::Good, 1.0f,
                         stretch ? plat::gfx::Edge::Pad : plat::gfx::Edge::None);
  plat::gfx::mask_alpha(target->MutableView(), drawn.View(), invert);
  target->SetNeedUpdate(true);
}

bool IsBitmapUsable(const TkpBitmap *bitmap) {
  return bitmap && (bitmap->Width() >= 2 || bitmap->Height() >= 2);
}

WideString ExpandRelativePath(WideStringView root, WideStringView path) {
  if (TrimView(path).empty() || TrimView(root).empty())
    return WideString(path);
  return MakeAbsolutePath(root, path);
}
