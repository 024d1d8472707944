#pragma once
// Colour matrices of the picture colour adjustment (contrast, brightness, saturation, hue): 5 x 5
// floats, a colour being the row vector (r, g, b, a, 1) multiplied from the left. The composing
// routines work on a copy of M and write Result; Order 1 appends the new matrix (M x N), any
// other value prepends it (N x M).

#include "platform/gfx/color_matrix.h"

using TkpColorMatrix = plat::gfx::ColorMatrix;

constexpr int MatrixOrderPrepend = 0;
constexpr int MatrixOrderAppend = 1;

// Columns 0..3 of the product over all five inner terms; column 4 stays M's.
void MultiplyColorMatrix(const TkpColorMatrix &m, const TkpColorMatrix &n, int order,
                         TkpColorMatrix &result);
// The rotation in the plane of two colour axes (0 red, 1 green, 2 blue, 3 alpha).
void RotateColorMatrix(const TkpColorMatrix &m, int axis_a, int axis_b, int order, float degrees,
                       TkpColorMatrix &result);
void RotateColorMatrixRed(const TkpColorMatrix &m, int order, float degrees,
                          TkpColorMatrix &result);
void RotateColorMatrixGreen(const TkpColorMatrix &m, int order, float degrees,
                            TkpColorMatrix &result);
void RotateColorMatrixBlue(const TkpColorMatrix &m, int order, float degrees,
                           TkpColorMatrix &result);
// The identity with [RowA][Column] = ValueA and [RowB][Column] = ValueB; rows and columns outside
// 0..4 leave M as it is.
void ShearColorMatrix(const TkpColorMatrix &m, int column, int row_a, float value_a, int row_b,
                      float value_b, int order, TkpColorMatrix &result);
void ShearColorMatrixBlue(const TkpColorMatrix &m, int order, float from_red, float from_green,
                          TkpColorMatrix &result);
// Row outside 0..4: nothing.
void SetColorMatrixRow(TkpColorMatrix &m, int row, float c0, float c1, float c2, float c3,
                       float c4);
void TranslateColorMatrix(const TkpColorMatrix &m, int order, float tr, float tg, float tb,
                          float ta, TkpColorMatrix &result);
void ScaleColorMatrix(const TkpColorMatrix &m, int order, float sr, float sg, float sb, float sa,
                      TkpColorMatrix &result);
// Contrast: red, green and blue scaled by F, prepended.
void ScaleColorMatrixRGB(const TkpColorMatrix &m, float f, TkpColorMatrix &result);
// Brightness: F added to red, green and blue, appended.
void TranslateColorMatrixRGB(const TkpColorMatrix &m, float f, TkpColorMatrix &result);
// Saturation S (1 keeps, 0 greys), appended.
void SaturateColorMatrix(const TkpColorMatrix &m, float s, TkpColorMatrix &result);
// The hue turned by Degrees, luminance kept, prepended.
void RotateColorMatrixHue(const TkpColorMatrix &m, float degrees, TkpColorMatrix &result);
