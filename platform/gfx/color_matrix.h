#pragma once
// 5 x 5 colour matrices: a colour is the row vector (r, g, b, a, 1) multiplied from the left, so
// row i holds what input channel i (0 red, 1 green, 2 blue, 3 alpha, 4 the constant 1) adds to
// each output channel (columns 0 to 3); row 4 is the translation and column 4 is not used.
// The composing routines put the new matrix after the given one (Append: M x N) or before it
// (Prepend: N x M).

#include "platform/gfx/raster.h"

#include <array>

namespace plat::gfx {

struct ColorMatrix {
  std::array<std::array<float, 5>, 5> m{};

  static ColorMatrix identity();
  // The identity with alpha scaled by Opacity.
  static ColorMatrix opacity(float opacity);
  friend bool operator==(const ColorMatrix &, const ColorMatrix &) = default;
};

enum class MatrixOrder { Prepend = 0, Append = 1 };

// Columns 0..3 are the product over all five inner terms; column 4 stays M's.
ColorMatrix multiply(const ColorMatrix &m, const ColorMatrix &n, MatrixOrder order);
// The rotation in the plane of two colour axes: R[a][a] = R[b][b] = cos, R[b][a] = sin,
// R[a][b] = -sin.
ColorMatrix rotate(const ColorMatrix &m, int axis_a, int axis_b, MatrixOrder order, float degrees);
ColorMatrix rotate_red(const ColorMatrix &m, MatrixOrder order, float degrees);   // axes (2, 1)
ColorMatrix rotate_green(const ColorMatrix &m, MatrixOrder order, float degrees); // axes (0, 2)
ColorMatrix rotate_blue(const ColorMatrix &m, MatrixOrder order, float degrees);  // axes (1, 0)
// The identity with [row_a][column] = value_a and [row_b][column] = value_b.
ColorMatrix shear(const ColorMatrix &m, int column, int row_a, float value_a, int row_b,
                  float value_b, MatrixOrder order);
// Blue gains from_red x red + from_green x green.
ColorMatrix shear_blue(const ColorMatrix &m, MatrixOrder order, float from_red, float from_green);
ColorMatrix translate(const ColorMatrix &m, MatrixOrder order, float tr, float tg, float tb,
                      float ta);
ColorMatrix scale(const ColorMatrix &m, MatrixOrder order, float sr, float sg, float sb, float sa);
// Contrast: red, green and blue scaled by F, prepended.
ColorMatrix scale_rgb(const ColorMatrix &m, float f);
// Brightness: F added to red, green and blue, appended.
ColorMatrix translate_rgb(const ColorMatrix &m, float f);
// Saturation S (1 keeps, 0 greys) with the luminance weights 0.3086, 0.6094, 0.0820, appended.
ColorMatrix saturate(const ColorMatrix &m, float s);
// The hue turned by Degrees with the luminance kept, prepended.
ColorMatrix rotate_hue(const ColorMatrix &m, float degrees);

// Colour adjustment of a drawn picture: contrast and saturation in percent (100 keeps),
// brightness in percent of full intensity (0 keeps), hue in degrees (0 keeps), composed onto Base
// in that order.
ColorMatrix adjust_matrix(const ColorMatrix &base, int hue, int saturation, int brightness,
                          int contrast);

// Applies Matrix to every pixel: the pixel is unpremultiplied, transformed in 0..1 colour space,
// clamped, raised to the power Gamma (1 keeps; not positive counts as 1) and premultiplied again.
void apply_color_matrix(MutablePixels pixels, const ColorMatrix &matrix, float gamma = 1.0f);

} // namespace plat::gfx
