/*
 * Works out the scene's geometry with row vectors: a point multiplies a matrix from the left, so
 * translation sits in row 3 and the left matrix of a product acts first. The ray tests are built
 * from the small vector helpers, and both quaternion conversions go through dvNormalizeQuaternion.
 * The functions share no state. W matters when a matrix is applied (1 for a point, 0 for a
 * direction), while dot, cross and length ignore it. Several guards are written as !(x > limit) so
 * that a NaN fails them too.
 */
#include "scene3d/dv_math.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kDegToRad = dvPi / 180.0f;
constexpr float kRadToDeg = 180.0f / dvPi;

// The 3x3 minor of M without row R and column C, in double.
double Minor(const TdvMatrix &m, int r, int c) {
  // The rows and columns that remain, in ascending order: r = 1 leaves rows 0, 2 and 3.
  int rows[3], cols[3];
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != r)
      rows[n++] = i;
  for (int i = 0, n = 0; i < 4; ++i)
    if (i != c)
      cols[n++] = i;
  // Widened before multiplying, so that products of large floats cannot overflow and close
  // products cancel with less loss.
  auto at = [&](int i, int j) { return static_cast<double>(m.m[rows[i]][cols[j]]); };
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

double Determinant(const TdvMatrix &m) {
  double d = 0;
  for (int c = 0; c < 4; ++c) {
    const double term = m.m[0][c] * Minor(m, 0, c);
    // Expansion along row 0, so the sign depends on the column alone: +, -, +, -.
    d += c % 2 ? -term : term;
  }
  return d;
}

// The adjugate's element [r][c] is the cofactor of [c][r].
double Cofactor(const TdvMatrix &m, int r, int c) {
  const double minor = Minor(m, r, c);
  return (r + c) % 2 ? -minor : minor;
}

} // namespace

// --- constructors -------------------------------------------------------------------------------

TdvPoint dvPoint(float x, float y, float z) { return {x, y, z}; }
TdvVector dvVector(float x, float y, float z, float w) { return {x, y, z, w}; }
TdvVector dvVectorFromPoint(const TdvPoint &p, float w) { return {p.X, p.Y, p.Z, w}; }
TdvPoint dvPointFromVector(const TdvVector &v) { return {v.X, v.Y, v.Z}; }

TdvMeshVertex dvMeshVertex(float x, float y, float z, float nx, float ny, float nz, float tu,
                           float tv) {
  return {x, y, z, nx, ny, nz, tu, tv};
}

TdvColorVertex dvColorVertex(float x, float y, float z, float nx, float ny, float nz,
                             TdvColor color, float tu, float tv) {
  return {x, y, z, nx, ny, nz, color, tu, tv};
}

// --- scalars and angles
// ---------------------------------------------------------------------------

float dvInvSqrt(float x) {
  // With 1 as the factor, dvVectorNormalize leaves a zero vector as it is instead of dividing by
  // zero.
  if (x == 0)
    return 1;
  return static_cast<float>(1.0 / std::sqrt(std::fabs(static_cast<double>(x))));
}

float dvDegToRad(float degrees) { return degrees * kDegToRad; }
float dvRadToDeg(float radians) { return radians * kRadToDeg; }

void dvSinCos(float radians, float &sin, float &cos) {
  sin = std::sin(radians);
  cos = std::cos(radians);
}

// Rounding can leave a computed cosine just beyond 1, where acos would give NaN.
float dvArcCos(float x) { return std::acos(std::clamp(x, -1.0f, 1.0f)); }

float dvNormalizeAngle(float degrees) {
  // Trunc rounds toward zero, so the remainder keeps the sign of the input: 540 gives 180, -270
  // stays -270 and becomes 90 below, while 270 stays 270.
  float r = degrees - std::trunc(degrees / 360.0f) * 360.0f;
  if (r < -180)
    r += 360;
  return r;
}

float dvMaxFloat(float a, float b) { return a > b ? a : b; }
// T is not limited to 0..1; values outside it extrapolate.
float dvInterpolateSingle(float start, float stop, float t) { return start + (stop - start) * t; }

// --- vectors
// --------------------------------------------------------------------------------------

TdvVector dvVectorAdd(const TdvVector &a, const TdvVector &b) {
  return {a.X + b.X, a.Y + b.Y, a.Z + b.Z, 1};
}

TdvVector dvVectorSubtract(const TdvVector &a, const TdvVector &b) {
  // W is 1 although a difference is a direction: give it W = 0 before dvVectorTransform, or the
  // translation is added to it.
  return {a.X - b.X, a.Y - b.Y, a.Z - b.Z, 1};
}

TdvVector dvVectorScale(const TdvVector &v, float f) { return {v.X * f, v.Y * f, v.Z * f, 1}; }

TdvVector dvVectorCombine(const TdvVector &v1, const TdvVector &v2, float f) {
  return {v1.X + f * v2.X, v1.Y + f * v2.Y, v1.Z + f * v2.Z, 1};
}

TdvVector dvVectorCombine2(const TdvVector &v1, const TdvVector &v2, float f1, float f2) {
  return {v1.X * f1 + v2.X * f2, v1.Y * f1 + v2.Y * f2, v1.Z * f1 + v2.Z * f2,
          v1.W * f1 + v2.W * f2};
}

float dvVectorNorm(const TdvVector &v) { return v.X * v.X + v.Y * v.Y + v.Z * v.Z; }
float dvVectorLength(const TdvVector &v) { return std::sqrt(dvVectorNorm(v)); }

TdvVector dvVectorNormalize(const TdvVector &v) {
  // dvVectorNorm is the squared length, so one inverse root gives the scale factor.
  const float f = dvInvSqrt(dvVectorNorm(v));
  return {v.X * f, v.Y * f, v.Z * f, 0};
}

float dvVectorDotProduct(const TdvVector &a, const TdvVector &b) {
  return a.X * b.X + a.Y * b.Y + a.Z * b.Z;
}

TdvVector dvVectorCrossProduct(const TdvVector &a, const TdvVector &b) {
  return {a.Y * b.Z - a.Z * b.Y, a.Z * b.X - a.X * b.Z, a.X * b.Y - a.Y * b.X, 1};
}

float dvVectorAngleCosine(const TdvVector &a, const TdvVector &b) {
  const float dot = dvVectorDotProduct(a, b);
  const float lengths = dvVectorLength(a) * dvVectorLength(b);
  // The lower bound on the divisor makes a zero vector give 0 rather than NaN.
  if (std::fabs(lengths) > dvEpsilon)
    return dot / lengths;
  return dot / dvEpsilon;
}

float dvVectorDistance2(const TdvVector &a, const TdvVector &b) {
  const float x = a.X - b.X, y = a.Y - b.Y, z = a.Z - b.Z;
  return x * x + y * y + z * z;
}

// A signed distance along the ray only when Direction has unit length; negative means P lies
// behind Origin.
float dvPointProject(const TdvVector &p, const TdvVector &origin, const TdvVector &direction) {
  return (p.X - origin.X) * direction.X + (p.Y - origin.Y) * direction.Y +
         (p.Z - origin.Z) * direction.Z;
}

// The order of the points picks the side: (0,0,0), (1,0,0), (0,1,0) gives (0,0,1), and swapping
// two of them flips it. Points on one line give a zero normal.
TdvVector dvCalcPlaneNormal(const TdvVector &p1, const TdvVector &p2, const TdvVector &p3) {
  return dvVectorNormalize(
      dvVectorCrossProduct(dvVectorSubtract(p2, p1), dvVectorSubtract(p3, p1)));
}

TdvVector dvVectorTransform(const TdvVector &v, const TdvMatrix &m) {
  TdvVector r;
  float *out[3] = {&r.X, &r.Y, &r.Z};
  // Row 3 is weighted by V's W, so a point moves and a direction only turns. Column 3 is left out
  // and nothing is divided by W, so this does not carry out a perspective projection.
  for (int c = 0; c < 3; ++c)
    *out[c] = v.X * m.m[0][c] + v.Y * m.m[1][c] + v.Z * m.m[2][c] + v.W * m.m[3][c];
  r.W = 1;
  return r;
}

// --- matrices
// -------------------------------------------------------------------------------------

TdvMatrix dvMatrixMultiply(const TdvMatrix &a, const TdvMatrix &b) {
  TdvMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
  return r;
}

float dvMatrixDeterminant(const TdvMatrix &m) { return static_cast<float>(Determinant(m)); }

void dvAdjointMatrix(TdvMatrix &m) {
  // Built apart from M, because each cofactor reads elements all over the original.
  TdvMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      r.m[i][j] = static_cast<float>(Cofactor(m, j, i));
  m = r;
}

void dvScaleMatrix(TdvMatrix &m, float f) {
  for (auto &row : m.m)
    for (float &e : row)
      e *= f;
}

void dvInvertMatrix(TdvMatrix &m) {
  const double d = Determinant(m);
  // Written as a negated comparison so that a NaN determinant also ends in the identity.
  if (!(std::fabs(d) >= dvEpsilon)) {
    m = dvIdentityMatrix;
    return;
  }
  TdvMatrix r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      // The swapped indices transpose the cofactors. For a diagonal of 2, 2, 2, 1 the determinant
      // is 8 and the first cofactor 4, giving 0.5.
      const double e = Cofactor(m, j, i) / d;
      // Tested while still a double, since converting a value beyond the float range is undefined.
      // M is untouched until the end, so later cofactors still read the original.
      if (!std::isfinite(e) || std::fabs(e) > 3.4028234663852886e38) {
        m = dvIdentityMatrix;
        return;
      }
      r.m[i][j] = static_cast<float>(e);
    }
  m = r;
}

TdvMatrix dvMatrixOrthoOffCenterRH(float left, float right, float bottom, float top, float zn,
                                   float zf) {
  // The elements not set here must come from TdvMatrix's default, which this relies on being the
  // identity. Opposite bounds must differ. With left 0 and right 800 the scale is 0.0025 and the
  // offset -1, so x = 0 lands on -1 and x = 800 on 1.
  TdvMatrix m;
  m.m[0][0] = 2 / (right - left);
  m.m[1][1] = 2 / (top - bottom);
  m.m[2][2] = 1 / (zn - zf);
  m.m[3][0] = (left + right) / (left - right);
  m.m[3][1] = (top + bottom) / (bottom - top);
  m.m[3][2] = zn / (zn - zf);
  return m;
}

TdvMatrix dvMatrixPerspectiveFovRH(float fov_y, float aspect, float zn, float zf) {
  // fov_y is the full vertical angle, hence the half; a right angle gives a scale of 1. Aspect is
  // width over height.
  const float ys = static_cast<float>(1.0 / std::tan(fov_y / 2.0));
  const float xs = ys / aspect;
  TdvMatrix m;
  m.m[0][0] = xs;
  m.m[1][1] = ys;
  m.m[2][2] = zf / (zn - zf);
  // Makes the output W equal to -z, the distance ahead of the camera. With zn = 1 and zf = 100, z
  // = -1 gives depth 0 / 1 = 0 and z = -100 gives 100 / 100 = 1.
  m.m[2][3] = -1;
  m.m[3][2] = zn * zf / (zn - zf);
  // Clears the default corner element; otherwise W would be the distance plus 1.
  m.m[3][3] = 0;
  return m;
}

TdvMatrix dvMatrixLookAtDirRH(const TdvVector &eye, const TdvVector &dir, const TdvVector &up) {
  // The camera looks down -Z, so its Z axis is the reversed direction.
  const TdvVector z = dvVectorNormalize({-dir.X, -dir.Y, -dir.Z, 0});
  // Up need be neither unit nor perpendicular to Dir, but must not be parallel to it, or this axis
  // becomes zero.
  const TdvVector x = dvVectorNormalize(dvVectorCrossProduct(up, z));
  // Z and X are already perpendicular unit vectors, so Y needs no normalising.
  const TdvVector y = dvVectorCrossProduct(z, x);
  TdvMatrix m;
  const TdvVector *axes[3] = {&x, &y, &z};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = axes[c]->X;
    m.m[1][c] = axes[c]->Y;
    m.m[2][c] = axes[c]->Z;
    // Moves the eye to the origin: an eye at (0,0,10) looking along (0,0,-1) puts -10 here for Z,
    // and the world origin lands 10 units ahead.
    m.m[3][c] = -dvVectorDotProduct(*axes[c], eye);
  }
  return m;
}

// --- quaternions
// ----------------------------------------------------------------------------------

TdvQuaternion dvQuaternionFromAngleAxis(const TdvVector &axis, float angle) {
  const float length = dvVectorLength(axis);
  if (!(length > 0) || !std::isfinite(length))
    return dvIdentityQuaternion;
  float s, c;
  dvSinCos(dvDegToRad(angle * 0.5f), s, c);
  // Dividing by the length allows an axis of any size. Axis (0,0,2) with 90 degrees gives Z =
  // 0.707 and real part 0.707, which turns +X into +Y.
  const float f = s / length;
  return {{axis.X * f, axis.Y * f, axis.Z * f, 0}, c};
}

// The product turns by Q first and then by P, so its matrix is that of Q times that of P, the
// reverse of the order in dvMatrixMultiply.
TdvQuaternion dvQuaternionMultiply(const TdvQuaternion &p, const TdvQuaternion &q) {
  const TdvVector &a = p.ImagPart, &b = q.ImagPart;
  const float pr = p.RealPart, qr = q.RealPart;
  TdvQuaternion r;
  r.ImagPart.X = pr * b.X + a.X * qr + a.Y * b.Z - a.Z * b.Y;
  r.ImagPart.Y = pr * b.Y + qr * a.Y + b.X * a.Z - a.X * b.Z;
  r.ImagPart.Z = pr * b.Z + qr * a.Z + a.X * b.Y - b.X * a.Y;
  r.ImagPart.W = 0;
  r.RealPart = pr * qr - b.X * a.X - a.Y * b.Y - b.Z * a.Z;
  return r;
}

float dvQuaternionMagnitude(const TdvQuaternion &q) {
  const TdvVector &v = q.ImagPart;
  return std::sqrt(q.RealPart * q.RealPart + v.X * v.X + v.Y * v.Y + v.Z * v.Z);
}

void dvNormalizeQuaternion(TdvQuaternion &q) {
  const float m = dvQuaternionMagnitude(q);
  if (!(m > dvEpsilon2)) {
    q = dvIdentityQuaternion;
    return;
  }
  q.ImagPart = {q.ImagPart.X / m, q.ImagPart.Y / m, q.ImagPart.Z / m, 1};
  q.RealPart /= m;
}

TdvMatrix dvQuaternionToMatrix(const TdvQuaternion &q) {
  // A normalised copy, so that a quaternion of any length gives a turn without scaling.
  TdvQuaternion n = q;
  dvNormalizeQuaternion(n);
  const float x = n.ImagPart.X, y = n.ImagPart.Y, z = n.ImagPart.Z, w = n.RealPart;
  TdvMatrix m;
  m.m[0][0] = 1 - 2 * (y * y + z * z);
  m.m[0][1] = 2 * (x * y + z * w);
  m.m[0][2] = 2 * (x * z - y * w);
  m.m[1][0] = 2 * (x * y - z * w);
  m.m[1][1] = 1 - 2 * (x * x + z * z);
  m.m[1][2] = 2 * (y * z + x * w);
  m.m[2][0] = 2 * (x * z + y * w);
  m.m[2][1] = 2 * (y * z - x * w);
  m.m[2][2] = 1 - 2 * (x * x + y * y);
  return m;
}

// Expects a rotation without scale in the upper 3x3 part; the closing normalisation takes up
// rounding, not scaling.
TdvQuaternion dvQuaternionFromMatrix(const TdvMatrix &m) {
  const auto &e = m.m;
  float x, y, z, w;
  // For a rotation this is four times the squared real part, so s below is 4w and each difference
  // of mirrored elements, such as 4xw, divides to one component.
  const float t = 1 + e[0][0] + e[1][1] + e[2][2];
  if (t > dvEpsilon2) {
    const float s = 2 * std::sqrt(t);
    x = (e[1][2] - e[2][1]) / s;
    y = (e[2][0] - e[0][2]) / s;
    z = (e[0][1] - e[1][0]) / s;
    w = s / 4;
  } else if (e[0][0] > e[1][1] && e[0][0] > e[2][2]) {
    // The lower bound keeps rounding from putting a negative number under the root or a zero in
    // the divisor.
    const float s = 2 * std::sqrt(std::max(1 + e[0][0] - e[1][1] - e[2][2], dvEpsilon2));
    x = s / 4;
    y = (e[0][1] + e[1][0]) / s;
    z = (e[2][0] + e[0][2]) / s;
    w = (e[1][2] - e[2][1]) / s;
  } else if (e[1][1] > e[2][2]) {
    const float s = 2 * std::sqrt(std::max(1 + e[1][1] - e[0][0] - e[2][2], dvEpsilon2));
    x = (e[0][1] + e[1][0]) / s;
    y = s / 4;
    z = (e[1][2] + e[2][1]) / s;
    w = (e[2][0] - e[0][2]) / s;
  } else {
    const float s = 2 * std::sqrt(std::max(1 + e[2][2] - e[0][0] - e[1][1], dvEpsilon2));
    x = (e[2][0] + e[0][2]) / s;
    y = (e[1][2] + e[2][1]) / s;
    z = s / 4;
    w = (e[0][1] - e[1][0]) / s;
  }
  TdvQuaternion q{{x, y, z, 0}, w};
  dvNormalizeQuaternion(q);
  return q;
}

// --- ray tests
// --------------------------------------------------------------------------------------

bool dvRayCastSphereTest(const TdvVector &start, const TdvVector &dir, const TdvVector &centre,
                         float radius) {
  // A centre behind the start is measured from the start itself. Looking along +Z from the origin,
  // a centre at (3,0,-4) is 5 away, so radius 4 misses although the ray's line passes within 3.
  const float t = std::max(0.0f, dvPointProject(centre, start, dir));
  const TdvVector p = dvVectorCombine(start, dir, t);
  return radius * radius >= dvVectorDistance2(centre, p);
}

int dvRayCastSphereIntersect(const TdvVector &start, const TdvVector &dir, const TdvVector &centre,
                             float radius, TdvVector &i1, TdvVector &i2) {
  const float t0 = dvPointProject(centre, start, dir);
  const TdvVector p = dvVectorCombine(start, dir, t0);
  // The square of half the chord: negative is a miss, zero a touch.
  const float d2 = radius * radius - dvVectorDistance2(centre, p);
  if (d2 < 0 || (d2 == 0 && std::signbit(d2)) || std::isnan(d2))
    return 0;
  if (d2 == 0) {
    if (!(t0 > 0))
      return 0;
    i1 = p;
    return 1;
  }
  const float b = std::sqrt(d2);
  // Both crossings lie ahead: from z = -5 toward a unit sphere at the origin, t0 is 5 and b is 1,
  // giving z = -1, then z = 1. I2 is written only in this case.
  if (t0 >= b) {
    i1 = dvVectorCombine(start, dir, t0 - b);
    i2 = dvVectorCombine(start, dir, t0 + b);
    return 2;
  }
  if (t0 + b >= 0) {
    i1 = dvVectorCombine(start, dir, t0 + b);
    return 1;
  }
  return 0;
}

bool dvRayCastPlaneIntersect(const TdvVector &start, const TdvVector &dir,
                             const TdvVector &plane_point, const TdvVector &plane_normal,
                             TdvVector &point) {
  const float d = dvVectorDotProduct(dir, plane_normal);
  // Dividing by a near-zero slope would throw the point far away. The sign is not tested, so the
  // plane is hit from both sides.
  if (!(std::fabs(d) > dvEpsilon2))
    return false;
  const float t = dvVectorDotProduct(dvVectorSubtract(plane_point, start), plane_normal) / d;
  if (!(t > 0))
    return false;
  point = dvVectorCombine(start, dir, t);
  return true;
}

bool dvRayCastTriangleIntersect(const TdvVector &start, const TdvVector &dir, const TdvVector &p1,
                                const TdvVector &p2, const TdvVector &p3, TdvVector *point,
                                TdvVector *normal) {
  const TdvVector e1 = dvVectorSubtract(p2, p1), e2 = dvVectorSubtract(p3, p1);
  const TdvVector pv = dvVectorCrossProduct(dir, e2);
  const float det = dvVectorDotProduct(e1, pv);
  // Either sign passes, so both faces are hit; a value near zero means the ray runs along the
  // triangle.
  if (!(det <= -dvEpsilon2 || det >= dvEpsilon2))
    return false;
  const float inv = 1 / det;
  const TdvVector tv = dvVectorSubtract(start, p1);
  // U and v are the weights of P2 and P3; the hit is inside when both are at least 0 and their sum
  // is at most 1. Each test leaves early, before the next cross product is needed.
  const float u = dvVectorDotProduct(tv, pv) * inv;
  if (!(u >= 0 && u <= 1))
    return false;
  const TdvVector qv = dvVectorCrossProduct(tv, e1);
  const float v = dvVectorDotProduct(dir, qv) * inv;
  if (!(v >= 0) || u + v > 1)
    return false;
  const float t = dvVectorDotProduct(e2, qv) * inv;
  if (!(t > 0))
    return false;
  if (point)
    *point = dvVectorCombine(start, dir, t);
  if (normal)
    *normal = dvVectorCrossProduct(e1, e2);
  return true;
}
