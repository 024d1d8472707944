#pragma once
// Blur: the one blur of the toolkit, in place on a bitmap's premultiplied pixels. The effects,
// the blurred shapes, the blurred rectangle of the controls and the launcher's background use it.
//
// A tent kernel of 2r + 1 taps (weights r + 1 - |k|) runs along the rows, then along the
// columns, each pass dividing by (r + 1)^2 with truncation; taps beyond the picture take the
// nearest edge pixel. The cost per pixel does not depend on the radius. A radius below 1 does
// nothing; radii come from settings files and streams, so any value is safe: larger ones than
// plat::gfx::kMaxBlurRadius blur with that one, and a radius larger than the picture gives the
// picture's tent average with clamped edges.

#include <cstdint>

class TkpBitmap;
class TkpCanvas;

// Canvas is not used (callers hand over the bitmap's canvas). Without WithAlpha the alpha
// bytes stay and each colour byte is held at or below its pixel's alpha. Nothing for a null or
// empty bitmap. Notifies the bitmap's holder when pixels changed.
void Blur(TkpCanvas *Canvas, TkpBitmap *Bitmap, int32_t Radius, bool WithAlpha = true);
