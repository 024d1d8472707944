/*
 * Does 3x3 matrix and 2D vector arithmetic in single precision, with no state kept between calls.
 * Vectors are rows to the left of the matrix, so a translation sits in m31 and m32, and in a
 * product M1 x M2 the effect of M1 comes first. Inversion chains the determinant, the adjugate and
 * the scaling, while the angle functions build on the dot product, length and cross product.
 */
#include "vector/graphics/kp_matrix.h"

#include "vector/graphics/kp_geometry.h"

#include <algorithm>
#include <cmath>

namespace {

using Elements = float[3][3];

void ToElements(const TkpMatrix &m, Elements &e) {
  e[0][0] = m.m11, e[0][1] = m.m12, e[0][2] = m.m13;
  e[1][0] = m.m21, e[1][1] = m.m22, e[1][2] = m.m23;
  e[2][0] = m.m31, e[2][1] = m.m32, e[2][2] = m.m33;
}

TkpMatrix FromElements(const Elements &e) {
  return {e[0][0], e[0][1], e[0][2], e[1][0], e[1][1], e[1][2], e[2][0], e[2][1], e[2][2]};
}

float Det2(float a, float b, float c, float d) { return a * d - b * c; }

} // namespace

void plMatrixMultiply(const TkpMatrix &m1, const TkpMatrix &m2, TkpMatrix &r) {
  // Both inputs are copied and the result is gathered in out, so R may be the same object as M1 or
  // M2.
  Elements a, b, out;
  ToElements(m1, a);
  ToElements(m2, b);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  r = FromElements(out);
}

float plMatrixDeterminant(const TkpMatrix &m) {
  return m.m11 * Det2(m.m22, m.m23, m.m32, m.m33) - m.m12 * Det2(m.m21, m.m23, m.m31, m.m33) +
         m.m13 * Det2(m.m21, m.m22, m.m31, m.m32);
}

void plAdjointMatrix(TkpMatrix &m) {
  // The copy keeps the old elements readable while M is overwritten in place.
  const TkpMatrix a = m;
  m.m11 = Det2(a.m22, a.m23, a.m32, a.m33);
  m.m12 = -Det2(a.m12, a.m13, a.m32, a.m33);
  m.m13 = Det2(a.m12, a.m13, a.m22, a.m23);
  m.m21 = -Det2(a.m21, a.m23, a.m31, a.m33);
  m.m22 = Det2(a.m11, a.m13, a.m31, a.m33);
  m.m23 = -Det2(a.m11, a.m13, a.m21, a.m23);
  m.m31 = Det2(a.m21, a.m22, a.m31, a.m32);
  m.m32 = -Det2(a.m11, a.m12, a.m31, a.m32);
  m.m33 = Det2(a.m11, a.m12, a.m21, a.m22);
}

void plScaleMatrix(TkpMatrix &m, float factor) {
  Elements e;
  ToElements(m, e);
  for (auto &row : e)
    for (float &v : row)
      v *= factor;
  m = FromElements(e);
}

void plInvertMatrix(TkpMatrix &m) {
  // The determinant must be taken before the adjugate replaces M. For a scale by 2 and 4 it is 8,
  // the adjugate's diagonal is (4, 2, 8), and multiplying by 1/8 gives (0.5, 0.25, 1).
  const float det = plMatrixDeterminant(m);
  // The threshold is the single nearest to 1e-40; NaN fails the test too.
  if (!(std::fabs(det) >= 1e-40f)) {
    m = TkpMatrix{};
    return;
  }
  plAdjointMatrix(m);
  plScaleMatrix(m, 1.0f / det);
}

TkpMatrix plCreateRotationMatrix(float angle) {
  float s, c;
  plSinCos(angle, s, c);
  TkpMatrix m;
  m.m11 = c;
  m.m12 = s;
  m.m21 = -s;
  m.m22 = c;
  return m;
}

TkpVector plVector(float x, float y, float w) { return {x, y, w}; }
TkpVector plVectorFromPoint(const TkpPoint &p, float w) { return {p.X, p.Y, w}; }

// The third column is not used, so there is no perspective divide. An input W of 0 leaves out the
// translation in m31 and m32.
TkpVector plVectorTransform(const TkpVector &v, const TkpMatrix &m) {
  return {v.X * m.m11 + v.Y * m.m21 + v.W * m.m31, v.X * m.m12 + v.Y * m.m22 + v.W * m.m32, 1};
}

TkpVector plVectorAdd(const TkpVector &v1, const TkpVector &v2) {
  return {v1.X + v2.X, v1.Y + v2.Y, 1};
}

TkpVector plVectorSubtract(const TkpVector &v1, const TkpVector &v2) {
  return {v1.X - v2.X, v1.Y - v2.Y, 1};
}

TkpVector plVectorScale(const TkpVector &v, float factor) {
  return {v.X * factor, v.Y * factor, 1};
}

TkpVector plVectorCombine2(const TkpVector &v1, const TkpVector &v2, float f1, float f2) {
  return {v1.X * f1 + v2.X * f2, v1.Y * f1 + v2.Y * f2, 1};
}

float plVectorNorm(const TkpVector &v) { return v.X * v.X + v.Y * v.Y; }
float plVectorLength(const TkpVector &v) { return std::sqrt(plVectorNorm(v)); }

TkpVector plVectorNormalize(const TkpVector &v) {
  const float norm = plVectorNorm(v);
  // Written as a negated test so that a NaN norm also gives the zero vector.
  if (!(norm > 0))
    return {0, 0, 0};
  const float inv = 1.0f / std::sqrt(norm);
  return {v.X * inv, v.Y * inv, 0};
}

float plVectorDotProduct(const TkpVector &v1, const TkpVector &v2) {
  return v1.X * v2.X + v1.Y * v2.Y;
}

float plVectorCrossProductZ(const TkpVector &v1, const TkpVector &v2) {
  return v1.X * v2.Y - v1.Y * v2.X;
}

float plVectorAngleCosine(const TkpVector &v1, const TkpVector &v2) {
  const float l1 = plVectorLength(v1), l2 = plVectorLength(v2);
  if (!(l1 > 0) || !(l2 > 0))
    return 0;
  return std::min(plVectorDotProduct(v1, v2) / (l1 * l2), 1.0f);
}

// N must have unit length: (1, -1) reflected with N = (0, 1) gives (1, 1), but N = (0, 2) would
// give (1, 7).
TkpVector plVectorReflect(const TkpVector &v, const TkpVector &n) {
  return plVectorCombine2(v, n, 1, -2 * plVectorDotProduct(v, n));
}

float plVectorAngle(const TkpVector &v1, const TkpVector &v2) {
  // plVectorAngleCosine caps only the upper end; rounding below -1 is caught here, since acos
  // gives NaN outside -1..1. From (1, 0) to (0, 1) the cross product is 1 and the result -90;
  // swapped, it is 90.
  const float cosine = std::max(plVectorAngleCosine(v1, v2), -1.0f);
  const float degrees = plRadToDeg(std::acos(cosine));
  return plVectorCrossProductZ(v1, v2) >= 0 ? -degrees : degrees;
}
