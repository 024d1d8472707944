#pragma once
// Helpers of the picture drawing and the image widgets: fitting and aligning picture
// rectangles, masking a bitmap's alpha with another bitmap, whether a bitmap is worth drawing,
// and picture paths relative to a root folder.

#include "rtl/wide_string.h"
#include "vector/graphics/kp_types.h"

class TkpBitmap;

// Fits R's size into Box keeping its proportions, shrinking only, at the origin (no rounding,
// no centring); returns the divisor. A box without area (or a result that is not a number)
// returns 1 and leaves R.
float ShrinkRectToFit(TkpRect &r, const TkpRect &box);
// The same, also growing R until it touches the box.
float ScaleRectToFit(TkpRect &r, const TkpRect &box);
// Moves R to the origin, then by HAlign (0 left, 1 centre, 2 right) and VAlign (0 top,
// 1 centre, 2 bottom) inside Container (centring by the whole part of half the difference),
// then by Container's top-left. Result = R.
void AlignRectInRect(TkpRect &r, const TkpRect &container, int h_align, int v_align,
                     TkpRect &result);

// Where both the target's alpha and the mask's (drawn into a target-sized picture, stretched
// over it or at its own size with its top-left at (X, Y)) are non-zero, the target's alpha t
// becomes max(0, m + t - 255), or max(0, t - m) with Invert, m being the mask's red byte.
void MaskBitmapAlpha(TkpBitmap *target, const TkpBitmap *mask, bool invert, int x, int y,
                     bool stretch);
// A bitmap that exists and is at least 2 pixels wide or high.
bool IsBitmapUsable(const TkpBitmap *bitmap);
// Path joined to Root (see MakeAbsolutePath); unchanged when either is blank.
WideString ExpandRelativePath(WideStringView root, WideStringView path);
