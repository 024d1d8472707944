#pragma once
// Vector, matrix and quaternion routines, projections, and ray tests of the 3D engine. Pure
// functions; none reports an error: singular matrices invert to the identity, zero vectors
// normalise to zero, zero quaternions to the identity. Angles are in degrees where the object
// model hands them in (quaternions, dvNormalizeAngle) and in radians in the projection builders.
// The projections and the view builder are the right-handed forms (the camera looks down its
// local -Z; projected depth runs 0..1 from the near to the far plane).

#include "scene3d/dv_types.h"

// --- constructors -----------------------------------------------------------------------------

TdvPoint dvPoint(float x, float y, float z);
TdvVector dvVector(float x, float y, float z, float w);
TdvVector dvVectorFromPoint(const TdvPoint &p, float w);
TdvPoint dvPointFromVector(const TdvVector &v);
TdvMeshVertex dvMeshVertex(float x, float y, float z, float nx, float ny, float nz, float tu,
                           float tv);
TdvColorVertex dvColorVertex(float x, float y, float z, float nx, float ny, float nz,
                             TdvColor color, float tu, float tv);

// --- scalars and angles -----------------------------------------------------------------------

// 1 / sqrt(|X|); 1 for 0.
float dvInvSqrt(float x);
float dvDegToRad(float degrees);
float dvRadToDeg(float radians);
void dvSinCos(float radians, float &sin, float &cos);
// X is clamped to -1..1 first.
float dvArcCos(float x);
// A - Int(A / 360) x 360, then +360 when below -180: the result lies in -180 .. 360.
float dvNormalizeAngle(float degrees);
float dvMaxFloat(float a, float b);
float dvInterpolateSingle(float start, float stop, float t);

// --- vectors: the result's W as each line says --------------------------------------------------

TdvVector dvVectorAdd(const TdvVector &a, const TdvVector &b);      // W = 1
TdvVector dvVectorSubtract(const TdvVector &a, const TdvVector &b); // W = 1
TdvVector dvVectorScale(const TdvVector &v, float f);               // W = 1
// V1 + F x V2; W = 1.
TdvVector dvVectorCombine(const TdvVector &v1, const TdvVector &v2, float f);
// V1 x F1 + V2 x F2 on all four components.
TdvVector dvVectorCombine2(const TdvVector &v1, const TdvVector &v2, float f1, float f2);
float dvVectorNorm(const TdvVector &v); // X² + Y² + Z²
float dvVectorLength(const TdvVector &v);
// Unit length, W = 0; a zero vector stays zero.
TdvVector dvVectorNormalize(const TdvVector &v);
float dvVectorDotProduct(const TdvVector &a, const TdvVector &b);
TdvVector dvVectorCrossProduct(const TdvVector &a, const TdvVector &b); // W = 1
// Dot / (|A| |B|); when that product is not above dvEpsilon, dot / dvEpsilon.
float dvVectorAngleCosine(const TdvVector &a, const TdvVector &b);
float dvVectorDistance2(const TdvVector &a, const TdvVector &b);
// (P - Origin) . Direction.
float dvPointProject(const TdvVector &p, const TdvVector &origin, const TdvVector &direction);
// Normalize((P2 - P1) x (P3 - P1)), W = 0.
TdvVector dvCalcPlaneNormal(const TdvVector &p1, const TdvVector &p2, const TdvVector &p3);
// X, Y, Z of V x M (V's own W used); W = 1.
TdvVector dvVectorTransform(const TdvVector &v, const TdvMatrix &m);

// --- matrices ---------------------------------------------------------------------------------

TdvMatrix dvMatrixMultiply(const TdvMatrix &a, const TdvMatrix &b);
float dvMatrixDeterminant(const TdvMatrix &m);
// M becomes its adjugate (the transposed cofactor matrix).
void dvAdjointMatrix(TdvMatrix &m);
void dvScaleMatrix(TdvMatrix &m, float f);
// M becomes its inverse, or the identity when the determinant is below dvEpsilon in magnitude
// or the inverse does not fit floats (the adjugate is scaled in double, so a tiny determinant
// whose reciprocal alone would overflow still inverts).
void dvInvertMatrix(TdvMatrix &m);
TdvMatrix dvMatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zn,
                                   float zf);
TdvMatrix dvMatrixPerspectiveFovRH(float fov_y, float aspect, float zn, float zf);
// The view of an eye at Eye looking along Dir, Up giving the upward direction.
TdvMatrix dvMatrixLookAtDirRH(const TdvVector &eye, const TdvVector &dir, const TdvVector &up);

// --- quaternions ------------------------------------------------------------------------------

// A turn of Angle degrees about Axis (ImagPart W = 0); a zero axis gives the identity.
TdvQuaternion dvQuaternionFromAngleAxis(const TdvVector &axis, float angle);
// The Hamilton product P x Q (ImagPart W = 0).
TdvQuaternion dvQuaternionMultiply(const TdvQuaternion &p, const TdvQuaternion &q);
float dvQuaternionMagnitude(const TdvQuaternion &q);
// Unit length (ImagPart W = 1); a magnitude not above dvEpsilon2 gives the identity.
void dvNormalizeQuaternion(TdvQuaternion &q);
TdvMatrix dvQuaternionToMatrix(const TdvQuaternion &q);
TdvQuaternion dvQuaternionFromMatrix(const TdvMatrix &m);

// --- ray tests: start and direction in the shape's space, the direction of unit length ---------

bool dvRayCastSphereTest(const TdvVector &start, const TdvVector &dir, const TdvVector &centre,
                         float radius);
// 0, 1 or 2 intersections in front of the start; a start inside the sphere gives the one ahead.
int dvRayCastSphereIntersect(const TdvVector &start, const TdvVector &dir, const TdvVector &centre,
                             float radius, TdvVector &i1, TdvVector &i2);
// False for a ray parallel to the plane or pointing away from it.
bool dvRayCastPlaneIntersect(const TdvVector &start, const TdvVector &dir,
                             const TdvVector &plane_point, const TdvVector &plane_normal,
                             TdvVector &point);
// Moller-Trumbore; Point and Normal (E1 x E2, not normalised) are written when not null.
bool dvRayCastTriangleIntersect(const TdvVector &start, const TdvVector &dir, const TdvVector &p1,
                                const TdvVector &p2, const TdvVector &p3,
                                TdvVector *point = nullptr, TdvVector *normal = nullptr);
