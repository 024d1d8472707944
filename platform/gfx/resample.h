#pragma once
// Scaling, turning and drawing pictures into pictures, with the sampling filter chosen by the
// caller. Everything works on premultiplied pixels and is safe to call from any thread as long
// as the buffers involved are not shared.

#include "platform/gfx/affine.h"
#include "platform/gfx/raster.h"

namespace plat::gfx {

enum class Filter {
  Nearest,  // the fast choice (no blending between source pixels)
  Bilinear, // low quality
  Good,     // high quality; averages whole areas when shrinking
  Best,
};

// How the source continues beyond its edges while sampling: transparent (None) or its edge
// pixels repeated (Pad, which keeps scaled pictures free of soft transparent borders).
enum class Edge { None, Pad };

// Draws Source over Target (source-over blending) through Transform, which maps source pixel
// coordinates to target coordinates, with its alpha scaled by Opacity (0..1).
void draw_pixels(MutablePixels target, PixelsView source, const Affine &transform,
                 Filter filter = Filter::Good, float opacity = 1.0f, Edge edge = Edge::None);

// Source scaled to Width x Height (the whole picture into the whole target). Empty when a size
// is not positive or memory runs out.
PixelBuffer resize_pixels(PixelsView source, int width, int height, Filter filter = Filter::Good);

// Source turned clockwise by Degrees about its centre, in a new buffer just large enough for the
// turned picture (whole parts of the turned bounds); the corners outside it are transparent.
PixelBuffer rotate_pixels(PixelsView source, double degrees, Filter filter = Filter::Good);

// Source turned clockwise by Degrees as pictures are turned on loading: whole multiples of 90
// (negative ones too, so -90 is a quarter turn anticlockwise) move pixels exactly, any other
// angle goes through rotate_pixels.
PixelBuffer turn_pixels(PixelsView source, double degrees, Filter filter = Filter::Good);

// Shrinks Width x Height to fit Box (keeping the aspect ratio, never enlarging); the scaled
// sides are rounded (halves to even) and kept at least 1. Nothing changes for a box without area.
void fit_size(int &width, int &height, int box_width, int box_height);

} // namespace plat::gfx
