#pragma once
// Turning a widget's background into pixels: the four layers, and bitmaps (or GIF frames) drawn
// in nine pieces whose corners keep their size.

#include "vector/graphics/kp_enums.h"
#include "vector/graphics/kp_types.h"
#include "widgets/kp_appearance.h"

#include <cstdint>

class TkpBitmap;
class TkpCanvas;

// Draws the layers of Background into Rect with the shape of Corner: solid colour, texture,
// gradient, pattern, in that order. Opacity scales every layer; BorderSize becomes the canvas's
// stroke thickness for the texture. Nothing without a canvas or a background; a failure is
// reported and ends the fill.
void FillBackground(TkpCanvas *canvas, const XBackGround *background, const XCorner *corner,
                    float opacity, int32_t border_size, const TkpRect &rect);

// Draws Bitmap into DstRect in nine pieces: the corners unscaled (Margins are the left, top,
// right and bottom margin widths in bitmap pixels), edges and centre stretched or tiled by Mode.
// A destination narrower (lower) than its two margins shows the right (bottom) column's
// right-hand (lower) part of its margin.
void DrawStretchMargins(TkpCanvas *canvas, const TkpRect &margins, TkpBitmap *bitmap,
                        const TkpRect &dst_rect, float opacity, const TkpColorizeParams &colorize,
                        TkpStretchMarginMode mode);
// The same for the current frame of the canvas's GIF image Image; its left and right edges are
// always stretched.
void DrawGifStretchMargins(TkpCanvas *canvas, const TkpRect &margins, int32_t image,
                           const TkpRect &dst_rect, float opacity,
                           const TkpColorizeParams &colorize, TkpStretchMarginMode mode);
