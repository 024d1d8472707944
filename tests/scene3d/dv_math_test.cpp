/*
 * Checks the matrix, quaternion, vector, ray and colour routines against values that can be worked
 * out by hand. Apart from the denormal check, each body is a lambda handed to UnderBothLocales;
 * the parameterised ones can read GetParam without capturing anything because it is static. Points
 * are row vectors: a translation sits in row 3 of a matrix, and the projection takes its divisor
 * from column 3. Tables cover the inputs where a routine changes course, such as tiny
 * determinants, whole turns and rays that only graze a sphere.
 */
#include "scene3d/dv_color.h"
#include "scene3d/dv_math.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>

using testing_support::UnderBothLocales;

namespace {

// W is not compared, so tests that care about it check it on their own. The tolerance is absolute
// and is widened by callers whose results carry more rounding.
void ExpectVector(const TdvVector &v, float x, float y, float z, float tolerance = 1e-5f) {
  EXPECT_NEAR(v.X, x, tolerance);
  EXPECT_NEAR(v.Y, y, tolerance);
  EXPECT_NEAR(v.Z, z, tolerance);
}

// Only the diagonal is set; the tables rely on a default TdvMatrix being zero everywhere else.
TdvMatrix Diagonal(float a, float b, float c, float d) {
  TdvMatrix m;
  m.m[0][0] = a;
  m.m[1][1] = b;
  m.m[2][2] = c;
  m.m[3][3] = d;
  return m;
}

TEST(DenormalThreshold, SurvivesArithmetic) {
  // Flush-to-zero or -ffast-math would turn the threshold, and halves of it, into 0.
  volatile float epsilon = dvEpsilon;
  // Reading through a volatile keeps the compiler from folding these checks, so the arithmetic
  // happens at run time, where a flushing mode would show.
  EXPECT_GT(epsilon, 0.0f);
  EXPECT_GT(epsilon / 2, 0.0f);
  EXPECT_TRUE(std::fpclassify(epsilon * 1.0f) == FP_SUBNORMAL);
}

// --- matrices
// ---------------------------------------------------------------------------------------

struct InverseCase {
  const char *name;
  TdvMatrix matrix;
  TdvMatrix inverse;
};
class MatrixInverse : public testing::TestWithParam<InverseCase> {};
// dvInvertMatrix works in place, hence the copy of the parameter. Where no usable inverse exists
// the matrix must become the identity, not stay as it was.
TEST_P(MatrixInverse, InvertsOrGivesTheIdentity) {
  UnderBothLocales([] {
    TdvMatrix m = GetParam().matrix;
    dvInvertMatrix(m);
    // The tolerance is relative with a small absolute floor. An expected 1e13 may be off by about
    // 1e8, while an expected 0 may be off by only 1e-6.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(m.m[r][c], GetParam().inverse.m[r][c],
                    std::fabs(GetParam().inverse.m[r][c]) * 1e-5f + 1e-6f)
            << GetParam().name << " [" << r << "][" << c << "]";
  });
}
// The second and third rows share the determinant 1e-39, whose reciprocal 1e39 exceeds the largest
// single, about 3.4e38. In the second each inverse element is only 1e13 and fits; in the third one
// element is itself 1e39, so the identity is the answer.
INSTANTIATE_TEST_SUITE_P(
    Table, MatrixInverse,
    testing::Values(
        // Below the threshold: no inverse.
        InverseCase{"determinant 1e-41", Diagonal(1e-41f, 1, 1, 1), dvIdentityMatrix},
        // Above it, though 1/D alone overflows a single: scaled in double, a finite inverse.
        InverseCase{"determinant 1e-39", Diagonal(1e-13f, 1e-13f, 1e-13f, 1),
                    Diagonal(1e13f, 1e13f, 1e13f, 1)},
        // Its inverse does not fit a single at all.
        InverseCase{"inverse beyond a single", Diagonal(1e-39f, 1, 1, 1), dvIdentityMatrix},
        InverseCase{"scale 2", Diagonal(2, 4, 8, 1), Diagonal(0.5f, 0.25f, 0.125f, 1)},
        InverseCase{"singular", Diagonal(1, 1, 0, 1), dvIdentityMatrix}));

TEST(Matrix, InverseOfATransformUndoesIt) {
  UnderBothLocales([] {
    const TdvMatrix m = dvMatrixMultiply(
        dvQuaternionToMatrix(dvQuaternionFromAngleAxis({1, 2, 3, 0}, 33)), Diagonal(2, 3, 4, 1));
    TdvMatrix t = m;
    // The translation is written straight into row 3, after rotation and scale were multiplied, so
    // the inverse has to undo all three.
    t.m[3][0] = 5;
    t.m[3][1] = -7;
    TdvMatrix inverse = t;
    dvInvertMatrix(inverse);
    const TdvMatrix product = dvMatrixMultiply(t, inverse);
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c)
        EXPECT_NEAR(product.m[r][c], r == c ? 1 : 0, 1e-5f);
    EXPECT_NEAR(dvMatrixDeterminant(Diagonal(2, 3, 4, 5)), 120, 1e-4f);
  });
}

TEST(Matrix, ProjectionsAreRightHanded) {
  UnderBothLocales([] {
    // A 90 degree field of view gives cot(45) = 1 for Y, and the aspect ratio 2 halves that to 0.5
    // for X.
    const TdvMatrix p = dvMatrixPerspectiveFovRH(dvPi / 2, 2, 1, 100);
    // A point on the near plane (Z = -1) reaches depth 0, one on the far plane depth 1.
    auto depth = [&](float z) {
      // dvVectorTransform does not divide by the projected W, so the helper does it: at Z -1 the
      // divisor is 1, at Z -100 it is 100.
      TdvVector v = dvVectorTransform({0, 0, z, 1}, p);
      const float w = -z; // column 3 of the projection
      return v.Z / w;
    };
    EXPECT_NEAR(depth(-1), 0, 1e-6f);
    EXPECT_NEAR(depth(-100), 1, 1e-5f);
    EXPECT_NEAR(p.m[0][0], 0.5f, 1e-6f);
    EXPECT_NEAR(p.m[1][1], 1, 1e-6f);
    // A parallel projection needs no divide, so the corners of the box land directly on 1, 1, 0
    // and -1, -1, 1.
    const TdvMatrix o = dvMatrixOrthoOffCenterRH(0, 640, 0, 480, 1, 1000);
    ExpectVector(dvVectorTransform({640, 480, -1, 1}, o), 1, 1, 0);
    ExpectVector(dvVectorTransform({0, 0, -1000, 1}, o), -1, -1, 1, 1e-4f);
  });
}

TEST(Matrix, LookAtMovesTheEyeToTheOriginLookingDownMinusZ) {
  UnderBothLocales([] {
    // The eye is at Y -10, looks along +Y and has +Z as up. The world origin is therefore 10
    // ahead, and a point one unit above the eye comes out at Y 1.
    const TdvMatrix view = dvMatrixLookAtDirRH({0, -10, 0, 1}, {0, 1, 0, 0}, {0, 0, 1, 0});
    ExpectVector(dvVectorTransform({0, -10, 0, 1}, view), 0, 0, 0);
    // The looked-at point lies ahead, on -Z; up stays up.
    ExpectVector(dvVectorTransform({0, 0, 0, 1}, view), 0, 0, -10);
    ExpectVector(dvVectorTransform({0, -10, 1, 1}, view), 0, 1, 0);
  });
}

// --- quaternions
// ------------------------------------------------------------------------------------

TEST(Quaternion, QuarterTurnAboutZMapsXToY) {
  UnderBothLocales([] {
    const TdvQuaternion q = dvQuaternionFromAngleAxis({0, 0, 1, 0}, 90);
    // The imaginary part is a whole TdvVector; its spare W plays no part in the turn and is
    // expected to be 0.
    EXPECT_EQ(q.ImagPart.W, 0);
    ExpectVector(dvVectorTransform({1, 0, 0, 1}, dvQuaternionToMatrix(q)), 0, 1, 0);
  });
}

TEST(Quaternion, ZeroAxisGivesTheIdentity) {
  UnderBothLocales([] {
    // The W of 1 must not count towards the axis length: with X, Y and Z all zero there is no
    // axis, and the 45 degrees are ignored.
    EXPECT_EQ(dvQuaternionFromAngleAxis({0, 0, 0, 1}, 45), dvIdentityQuaternion);
    TdvQuaternion zero{{0, 0, 0, 0}, 0};
    dvNormalizeQuaternion(zero);
    EXPECT_EQ(zero, dvIdentityQuaternion);
  });
}

TEST(Quaternion, MatrixRoundTripAndProduct) {
  UnderBothLocales([] {
    // At 180 degrees the real part, cos 90, is practically 0, and at 179 it is about 0.009, so a
    // conversion that always divides by the real part would fail here.
    for (float angle : {30.0f, 179.0f, 180.0f, -120.0f}) {
      const TdvQuaternion q = dvQuaternionFromAngleAxis({1, -2, 0.5f, 0}, angle);
      const TdvQuaternion back = dvQuaternionFromMatrix(dvQuaternionToMatrix(q));
      const float sign = back.RealPart * q.RealPart < 0 ? -1.0f : 1.0f; // q and -q are one turn
      ExpectVector(back.ImagPart, sign * q.ImagPart.X, sign * q.ImagPart.Y, sign * q.ImagPart.Z,
                   1e-4f);
      EXPECT_NEAR(back.RealPart, sign * q.RealPart, 1e-4f) << angle;
    }
    // Two quarter turns about Z are a half turn, with P applied first.
    const TdvQuaternion quarter = dvQuaternionFromAngleAxis({0, 0, 1, 0}, 90);
    const TdvQuaternion half = dvQuaternionMultiply(quarter, quarter);
    EXPECT_EQ(half.ImagPart.W, 0);
    ExpectVector(dvVectorTransform({1, 0, 0, 1}, dvQuaternionToMatrix(half)), -1, 0, 0);
    EXPECT_NEAR(dvQuaternionMagnitude(half), 1, 1e-6f);
  });
}

// --- vectors and scalars
// ----------------------------------------------------------------------------

TEST(Vector, ZeroNormalisesToZeroAndWIsSetByEachRoutine) {
  UnderBothLocales([] {
    // Normalising sets W to 0 whatever came in, and a zero vector stays zero instead of being
    // divided by its length.
    EXPECT_EQ(dvVectorNormalize({0, 0, 0, 1}), (TdvVector{0, 0, 0, 0}));
    EXPECT_EQ(dvVectorNormalize({3, 0, 4, 1}), (TdvVector{0.6f, 0, 0.8f, 0}));
    // The cross product sets W to 1, unlike normalising.
    EXPECT_EQ(dvVectorCrossProduct({1, 0, 0, 0}, {0, 1, 0, 0}), (TdvVector{0, 0, 1, 1}));
    // W is combined like the other components: 4 x 2 + 1 x 3 = 11.
    EXPECT_EQ(dvVectorCombine2({1, 2, 3, 4}, {1, 1, 1, 1}, 2, 3), (TdvVector{5, 7, 9, 11}));
    EXPECT_EQ(dvVectorTransform({1, 2, 3, 0}, Diagonal(2, 2, 2, 1)), (TdvVector{2, 4, 6, 1}));
    // Zero gives 1 rather than infinity, and a negative input loses its sign: -4 is taken as 4,
    // giving 0.5.
    EXPECT_EQ(dvInvSqrt(0), 1);
    EXPECT_FLOAT_EQ(dvInvSqrt(-4), 0.5f);
    EXPECT_FLOAT_EQ(dvVectorAngleCosine({1, 0, 0, 0}, {1, 1, 0, 0}), std::sqrt(0.5f));
    EXPECT_EQ(dvVectorAngleCosine({0, 0, 0, 0}, {1, 0, 0, 0}), 0);
    // 2 lies outside the range of a cosine and is treated as 1, whose angle is 0, instead of
    // giving NaN.
    EXPECT_FLOAT_EQ(dvArcCos(2), 0);
    ExpectVector(dvCalcPlaneNormal({0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}), 0, 0, 1);
  });
}

struct AngleCase {
  float in, out;
};
class NormalizeAngle : public testing::TestWithParam<AngleCase> {};
TEST_P(NormalizeAngle, WholeTurnsCutTowardZero) {
  UnderBothLocales([] { EXPECT_FLOAT_EQ(dvNormalizeAngle(GetParam().in), GetParam().out); });
}
// Results may lie from -180 up to, but not including, 360, so 270 and -180 both stay. -540 is one
// and a half turns; cutting to one whole turn leaves -180. -190 holds no whole turn but lies below
// -180, so 360 is added to give 170.
INSTANTIATE_TEST_SUITE_P(Table, NormalizeAngle,
                         testing::Values(AngleCase{-190, 170}, AngleCase{270, 270},
                                         AngleCase{725, 5}, AngleCase{-180, -180},
                                         AngleCase{-540, -180}, AngleCase{360, 0}));

// --- rays
// -------------------------------------------------------------------------------------------

struct SphereCase {
  const char *name;
  TdvVector start, dir;
  int count;
  // first_z is read only when there is at least one hit and second_z only when there are two;
  // otherwise the zeros in the table are fillers.
  float first_z, second_z;
};
class SphereRay : public testing::TestWithParam<SphereCase> {};
TEST_P(SphereRay, IntersectionsInFrontOfTheStart) {
  UnderBothLocales([] {
    const SphereCase &c = GetParam();
    // Filled with 9, which no case expects, so an output that was not written shows up.
    TdvVector i1{9, 9, 9, 9}, i2{9, 9, 9, 9};
    EXPECT_EQ(dvRayCastSphereIntersect(c.start, c.dir, {0, 0, 0, 1}, 1, i1, i2), c.count) << c.name;
    if (c.count >= 1) {
      EXPECT_NEAR(i1.Z, c.first_z, 1e-5f) << c.name;
    }
    if (c.count == 2) {
      EXPECT_NEAR(i2.Z, c.second_z, 1e-5f) << c.name;
    }
    EXPECT_EQ(dvRayCastSphereTest(c.start, c.dir, {0, 0, 0, 1}, 1), c.count > 0) << c.name;
  });
}
// From Z 5 the ray enters at 1 and leaves at -1, nearer point first. From inside, the entry lies
// behind the start, so only the exit at -1 counts. At X 1 the ray grazes the unit sphere at Z 0,
// which is one hit and not two equal ones.
INSTANTIATE_TEST_SUITE_P(
    Table, SphereRay,
    testing::Values(SphereCase{"through", {0, 0, 5, 1}, {0, 0, -1, 0}, 2, 1, -1},
                    SphereCase{"from inside", {0, 0, 0.5f, 1}, {0, 0, -1, 0}, 1, -1, 0},
                    SphereCase{"behind", {0, 0, 5, 1}, {0, 0, 1, 0}, 0, 0, 0},
                    SphereCase{"beside", {2, 0, 5, 1}, {0, 0, -1, 0}, 0, 0, 0},
                    SphereCase{"touching", {1, 0, 5, 1}, {0, 0, -1, 0}, 1, 0, 0}));

TEST(Ray, PlaneAndTriangle) {
  UnderBothLocales([] {
    TdvVector point;
    // After the ray come a point on the plane and the plane's normal: here the plane Z = 1.
    EXPECT_TRUE(
        dvRayCastPlaneIntersect({0, 0, 5, 1}, {0, 0, -1, 0}, {0, 0, 1, 1}, {0, 0, 1, 0}, point));
    ExpectVector(point, 0, 0, 1);
    EXPECT_FALSE(dvRayCastPlaneIntersect({0, 0, 5, 1}, {1, 0, 0, 0}, {0, 0, 1, 1}, {0, 0, 1, 0},
                                         point)); // parallel
    EXPECT_FALSE(dvRayCastPlaneIntersect({0, 0, 5, 1}, {0, 0, 1, 0}, {0, 0, 1, 1}, {0, 0, 1, 0},
                                         point)); // behind
    TdvVector normal;
    EXPECT_TRUE(dvRayCastTriangleIntersect({0.2f, 0.2f, 3, 1}, {0, 0, -1, 0}, {0, 0, 0, 1},
                                           {2, 0, 0, 1}, {0, 2, 0, 1}, &point, &normal));
    ExpectVector(point, 0.2f, 0.2f, 0);
    ExpectVector(normal, 0, 0, 4); // E1 x E2, not normalised
    EXPECT_TRUE(dvRayCastTriangleIntersect({0.2f, 0.2f, 3, 1}, {0, 0, -1, 0}, {0, 0, 0, 1},
                                           {2, 0, 0, 1}, {0, 2, 0, 1})); // outputs optional
    // The point 1.5, 1.5 is within the square around the triangle but beyond its long side, where
    // X + Y = 2.
    EXPECT_FALSE(dvRayCastTriangleIntersect({1.5f, 1.5f, 3, 1}, {0, 0, -1, 0}, {0, 0, 0, 1},
                                            {2, 0, 0, 1}, {0, 2, 0, 1}));
  });
}

// --- colours
// ----------------------------------------------------------------------------------------

TEST(Color, OpacityAndInterpolationTruncate) {
  UnderBothLocales([] {
    // Half of 255 is 127.5, cut to 127 or 0x7F. Opacity changes only the alpha in the top byte and
    // is held to 1, whereas interpolation below treats all four channels alike.
    EXPECT_EQ(dvOpacity(0xFF808080, 0.5f), 0x7F808080u);
    EXPECT_EQ(dvOpacity(0xFF808080, 1.5f), 0xFF808080u);
    EXPECT_EQ(dvInterpolateColor(0x00000000, 0xFFFFFFFF, 0.5f), 0x7F7F7F7Fu);
  });
}

} // namespace
