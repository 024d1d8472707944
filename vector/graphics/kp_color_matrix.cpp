/*
 * Adjusts 5 x 5 colour matrices by handing the arithmetic to the platform's gfx routines and
 * assigning what they return to result. Functions with an order argument first turn that integer
 * into the platform's enumeration through one helper. Setting a row is the exception, because it
 * edits the matrix in place. Nothing is remembered between calls.
 */
#include "vector/graphics/kp_color_matrix.h"

namespace {

namespace gfx = plat::gfx;

// Only exactly 1 appends, so 0, 2 and -1 all prepend and a wrong number raises no error.
gfx::MatrixOrder Order(int order) {
  return order == MatrixOrderAppend ? gfx::MatrixOrder::Append : gfx::MatrixOrder::Prepend;
}

} // namespace

void MultiplyColorMatrix(const TkpColorMatrix &m, const TkpColorMatrix &n, int order,
                         TkpColorMatrix &result) {
  result = gfx::multiply(m, n, Order(order));
}

void RotateColorMatrix(const TkpColorMatrix &m, int axis_a, int axis_b, int order, float degrees,
                       TkpColorMatrix &result) {
  result = gfx::rotate(m, axis_a, axis_b, Order(order), degrees);
}

void RotateColorMatrixRed(const TkpColorMatrix &m, int order, float degrees,
                          TkpColorMatrix &result) {
  result = gfx::rotate_red(m, Order(order), degrees);
}

void RotateColorMatrixGreen(const TkpColorMatrix &m, int order, float degrees,
                            TkpColorMatrix &result) {
  result = gfx::rotate_green(m, Order(order), degrees);
}

void RotateColorMatrixBlue(const TkpColorMatrix &m, int order, float degrees,
                           TkpColorMatrix &result) {
  result = gfx::rotate_blue(m, Order(order), degrees);
}

void ShearColorMatrix(const TkpColorMatrix &m, int column, int row_a, float value_a, int row_b,
                      float value_b, int order, TkpColorMatrix &result) {
  result = gfx::shear(m, column, row_a, value_a, row_b, value_b, Order(order));
}

void ShearColorMatrixBlue(const TkpColorMatrix &m, int order, float from_red, float from_green,
                          TkpColorMatrix &result) {
  result = gfx::shear_blue(m, Order(order), from_red, from_green);
}

void SetColorMatrixRow(TkpColorMatrix &m, int row, float c0, float c1, float c2, float c3,
                       float c4) {
  // The range test has to precede the cast, since -1 as size_t would be a huge index. Row 4 meets
  // the constant 1 of the colour vector, so {0.1, 0, 0, 0, 1} there adds 0.1 to red.
  if (row >= 0 && row < 5)
    m.m[static_cast<size_t>(row)] = {c0, c1, c2, c3, c4};
}

void TranslateColorMatrix(const TkpColorMatrix &m, int order, float tr, float tg, float tb,
                          float ta, TkpColorMatrix &result) {
  result = gfx::translate(m, Order(order), tr, tg, tb, ta);
}

void ScaleColorMatrix(const TkpColorMatrix &m, int order, float sr, float sg, float sb, float sa,
                      TkpColorMatrix &result) {
  result = gfx::scale(m, Order(order), sr, sg, sb, sa);
}

// Colours are row vectors, so a prepended contrast acts before M and an appended brightness after
// it: from the identity, 2 and 0.1 turn 0.3 into 0.7 whichever is called first.
void ScaleColorMatrixRGB(const TkpColorMatrix &m, float f, TkpColorMatrix &result) {
  result = gfx::scale_rgb(m, f);
}

void TranslateColorMatrixRGB(const TkpColorMatrix &m, float f, TkpColorMatrix &result) {
  result = gfx::translate_rgb(m, f);
}

void SaturateColorMatrix(const TkpColorMatrix &m, float s, TkpColorMatrix &result) {
  result = gfx::saturate(m, s);
}

void RotateColorMatrixHue(const TkpColorMatrix &m, float degrees, TkpColorMatrix &result) {
  result = gfx::rotate_hue(m, degrees);
}
