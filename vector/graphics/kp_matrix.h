#pragma once
// 3x3 matrix algebra and homogeneous 2D vectors (row vectors, multiplied from the left).

#include "vector/graphics/kp_types.h"

// R = M1 x M2.
void plMatrixMultiply(const TkpMatrix &m1, const TkpMatrix &m2, TkpMatrix &r);
float plMatrixDeterminant(const TkpMatrix &m);
// M becomes its adjugate (the transposed cofactor matrix).
void plAdjointMatrix(TkpMatrix &m);
void plScaleMatrix(TkpMatrix &m, float factor);
// M becomes its inverse; a (nearly) singular matrix becomes the identity.
void plInvertMatrix(TkpMatrix &m);
// Rows (cos, sin, 0), (-sin, cos, 0), (0, 0, 1).
TkpMatrix plCreateRotationMatrix(float angle);

TkpVector plVector(float x, float y, float w = 1);
TkpVector plVectorFromPoint(const TkpPoint &p, float w = 1);
// (X, Y, W) x M with the result's W set to 1.
TkpVector plVectorTransform(const TkpVector &v, const TkpMatrix &m);
TkpVector plVectorAdd(const TkpVector &v1, const TkpVector &v2);
TkpVector plVectorSubtract(const TkpVector &v1, const TkpVector &v2);
TkpVector plVectorScale(const TkpVector &v, float factor);
// V1 x F1 + V2 x F2; W = 1.
TkpVector plVectorCombine2(const TkpVector &v1, const TkpVector &v2, float f1, float f2);
float plVectorNorm(const TkpVector &v); // X² + Y²
float plVectorLength(const TkpVector &v);
// Unit direction (W = 0); a zero vector stays zero.
TkpVector plVectorNormalize(const TkpVector &v);
float plVectorDotProduct(const TkpVector &v1, const TkpVector &v2);
float plVectorCrossProductZ(const TkpVector &v1, const TkpVector &v2);
// The cosine of the angle between them, at most 1; 0 when either has no length.
float plVectorAngleCosine(const TkpVector &v1, const TkpVector &v2);
// V - 2 (V . N) N.
TkpVector plVectorReflect(const TkpVector &v, const TkpVector &n);
// The angle between them in degrees, negated when the Z cross product is >= 0.
float plVectorAngle(const TkpVector &v1, const TkpVector &v2);
