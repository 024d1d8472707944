/*
 * Builds 5 x 5 colour matrices and runs them over pixels. The composing functions mostly start
 * from the identity, fill a few cells and leave the ordering to multiply. adjust_matrix chains
 * contrast, brightness, saturation and hue into one matrix, and apply_color_matrix then transforms
 * a buffer in place. Matrices are returned by value, so the one passed in stays unchanged.
 */
#include "platform/gfx/color_matrix.h"

#include "platform/gfx/color.h"

#include <algorithm>
#include <cmath>

namespace plat::gfx {
namespace {

constexpr float kLumRed = 0.3086f, kLumGreen = 0.6094f, kLumBlue = 0.0820f;

bool valid_axis(int axis) { return axis >= 0 && axis < 5; }

} // namespace

ColorMatrix ColorMatrix::identity() {
  ColorMatrix r;
  for (int i = 0; i < 5; ++i)
    r.m[i][i] = 1;
  return r;
}

ColorMatrix ColorMatrix::opacity(float opacity) {
  ColorMatrix r = identity();
  r.m[3][3] = opacity;
  return r;
}

ColorMatrix multiply(const ColorMatrix &m, const ColorMatrix &n, MatrixOrder order) {
  // Colours are row vectors, so the left factor acts first: Append lets m act before n, Prepend n
  // before m.
  const ColorMatrix &a = order == MatrixOrder::Append ? m : n;
  const ColorMatrix &b = order == MatrixOrder::Append ? n : m;
  // The loop writes columns 0 to 3 only. Starting from a copy keeps [4][4], which a later multiply
  // needs to carry this matrix's translation row through.
  ColorMatrix r = m;
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 4; ++j) {
      float sum = 0;
      for (int k = 0; k < 5; ++k)
        sum += a.m[i][k] * b.m[k][j];
      r.m[i][j] = sum;
    }
  return r;
}

ColorMatrix rotate(const ColorMatrix &m, int axis_a, int axis_b, MatrixOrder order, float degrees) {
  if (!valid_axis(axis_a) || !valid_axis(axis_b))
    return m;
  const float theta = degrees * static_cast<float>(M_PI) / 180.0f;
  ColorMatrix r = ColorMatrix::identity();
  // Swapping the two axes swaps the signs of the sines and so reverses the turn.
  r.m[axis_a][axis_a] = r.m[axis_b][axis_b] = std::cos(theta);
  r.m[axis_b][axis_a] = std::sin(theta);
  r.m[axis_a][axis_b] = -std::sin(theta);
  return multiply(m, r, order);
}

ColorMatrix rotate_red(const ColorMatrix &m, MatrixOrder order, float degrees) {
  return rotate(m, 2, 1, order, degrees);
}
ColorMatrix rotate_green(const ColorMatrix &m, MatrixOrder order, float degrees) {
  return rotate(m, 0, 2, order, degrees);
}
ColorMatrix rotate_blue(const ColorMatrix &m, MatrixOrder order, float degrees) {
  return rotate(m, 1, 0, order, degrees);
}

ColorMatrix shear(const ColorMatrix &m, int column, int row_a, float value_a, int row_b,
                  float value_b, MatrixOrder order) {
  if (!valid_axis(column) || !valid_axis(row_a) || !valid_axis(row_b))
    return m;
  ColorMatrix r = ColorMatrix::identity();
  r.m[row_a][column] = value_a;
  r.m[row_b][column] = value_b;
  return multiply(m, r, order);
}

ColorMatrix shear_blue(const ColorMatrix &m, MatrixOrder order, float from_red, float from_green) {
  return shear(m, 2, 0, from_red, 1, from_green, order);
}

ColorMatrix translate(const ColorMatrix &m, MatrixOrder order, float tr, float tg, float tb,
                      float ta) {
  ColorMatrix r = ColorMatrix::identity();
  // Offsets are fractions of full intensity: apply_color_matrix multiplies this row by 255, so 0.2
  // adds 51.
  r.m[4] = {tr, tg, tb, ta, 1};
  return multiply(m, r, order);
}

ColorMatrix scale(const ColorMatrix &m, MatrixOrder order, float sr, float sg, float sb, float sa) {
  ColorMatrix r = ColorMatrix::identity();
  r.m[0][0] = sr, r.m[1][1] = sg, r.m[2][2] = sb, r.m[3][3] = sa;
  return multiply(m, r, order);
}

ColorMatrix scale_rgb(const ColorMatrix &m, float f) {
  return scale(m, MatrixOrder::Prepend, f, f, f, 1);
}

ColorMatrix translate_rgb(const ColorMatrix &m, float f) {
  return translate(m, MatrixOrder::Append, f, f, f, 0);
}

ColorMatrix saturate(const ColorMatrix &m, float s) {
  // The weights sum to 1, so each colour column also sums to 1 and greys keep their value for any
  // s. With s = 0.5, red keeps 0.6543 of itself and gives 0.1543 to green and blue.
  const float a = (1 - s) * kLumRed, b = (1 - s) * kLumGreen, c = (1 - s) * kLumBlue;
  ColorMatrix r;
  r.m[0] = {a + s, a, a, 0, 0};
  r.m[1] = {b, b + s, b, 0, 0};
  r.m[2] = {c, c, c + s, 0, 0};
  r.m[3] = {0, 0, 0, 1, 0};
  r.m[4] = {0, 0, 0, 0, 1};
  return multiply(m, r, MatrixOrder::Append);
}

ColorMatrix rotate_hue(const ColorMatrix &m, float degrees) {
  // Turn the grey axis onto blue (by the fixed angles 45 and 35 degrees), shear so that the
  // luminance stays, turn about blue, then undo both.
  ColorMatrix pre = rotate_red(ColorMatrix::identity(), MatrixOrder::Prepend, 45);
  pre = rotate_green(pre, MatrixOrder::Append, -35);
  const std::array<float, 4> lum = {kLumRed, kLumGreen, kLumBlue, 1};
  float l[3] = {0, 0, 0};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 4; ++k)
      l[j] += lum[k] * pre.m[k][j];
  // While pre is still a pure rotation, l holds the luminance weights in the turned axes. Adding
  // zx x red and zy x green makes blue equal to luminance / l[2], and the turn about blue leaves
  // that channel alone.
  const float zx = l[0] / l[2], zy = l[1] / l[2];
  pre = shear_blue(pre, MatrixOrder::Append, zx, zy);
  // The inverse steps run in reverse order: shear first, then green, then red. At 0 degrees the
  // product is the identity apart from rounding.
  ColorMatrix post = shear_blue(ColorMatrix::identity(), MatrixOrder::Prepend, -zx, -zy);
  post = rotate_green(post, MatrixOrder::Append, 35);
  post = rotate_red(post, MatrixOrder::Append, -45);
  ColorMatrix h = rotate_blue(pre, MatrixOrder::Append, degrees);
  h = multiply(h, post, MatrixOrder::Append);
  return multiply(m, h, MatrixOrder::Prepend);
}

ColorMatrix adjust_matrix(const ColorMatrix &base, int hue, int saturation, int brightness,
                          int contrast) {
  // Neutral settings skip their step, so base comes back untouched when all four are neutral. As
  // contrast and hue are prepended and the other two appended, a pixel meets hue, contrast, base,
  // brightness, saturation in that order.
  ColorMatrix m = base;
  if (contrast != 100)
    m = scale_rgb(m, contrast / 100.0f);
  if (brightness != 0)
    m = translate_rgb(m, brightness / 100.0f);
  if (saturation != 100)
    m = saturate(m, saturation / 100.0f);
  if (hue != 0)
    m = rotate_hue(m, static_cast<float>(hue));
  return m;
}

void apply_color_matrix(MutablePixels pixels, const ColorMatrix &matrix, float gamma) {
  if (pixels.empty())
    return;
  // The negated comparison also catches NaN.
  if (!(gamma > 0) || !std::isfinite(gamma))
    gamma = 1;
  // One table avoids a pow call per channel. With gamma 2, entry 128 is 128 x 128 / 255 = 64.25,
  // stored as 64.
  std::array<uint8_t, 256> gamma_table;
  for (int i = 0; i < 256; ++i)
    gamma_table[i] = static_cast<uint8_t>(
        gamma == 1 ? i : std::clamp(std::pow(i / 255.0, gamma) * 255.0 + 1e-3, 0.0, 255.0));
  // Work in 0..255: an input channel c contributes c x M[k][j], the constant row 255 x M[4][j].
  auto channel = [&](const float in[4], int j) {
    float sum = matrix.m[4][j] * 255.0f;
    for (int k = 0; k < 4; ++k)
      sum += in[k] * matrix.m[k][j];
    // Truncating like the rest of the colour arithmetic; the small bias keeps exact results
    // exact despite float noise (1.0 x 200 must stay 200).
    if (!(sum > 0))
      return uint32_t{0};
    // Zero, negative and NaN sums have already returned 0, so the result lies in 0..255 and is a
    // valid index into gamma_table.
    return static_cast<uint32_t>(std::min(sum + 1e-3f, 255.0f));
  };
  for (int y = 0; y < pixels.height; ++y) {
    uint32_t *row = pixels.row(y);
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t c = unpremultiply(row[x]);
      const float in[4] = {static_cast<float>(red_of(c)), static_cast<float>(green_of(c)),
                           static_cast<float>(blue_of(c)), static_cast<float>(alpha_of(c))};
      const uint32_t r = gamma_table[channel(in, 0)], g = gamma_table[channel(in, 1)],
                     b = gamma_table[channel(in, 2)];
      // Alpha comes straight from the matrix and bypasses the gamma table.
      row[x] = premultiply(make_argb(channel(in, 3), r, g, b));
    }
  }
}

} // namespace plat::gfx
