/*
 * Pins down the edge cases of the angle, rectangle, matrix, vector and pixel-buffer helpers. The
 * tests call free functions on small values worked out by hand. Many of these functions change
 * their argument in place, so a variable is often carried through several calls and the order of
 * the lines matters. Trigonometric results are compared with a tolerance, whole-number results
 * mostly exactly.
 */
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_matrix.h"
#include "vector/graphics/kp_pixels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Whole turns are added or removed just until the angle is in range: -270 + 360 = 90 and 540 - 360
// = 180. Since -180 and 359 both stay as they are, one direction can have two valid values.
TEST(Angles, NormalizeIntoMinus180To360) {
  EXPECT_FLOAT_EQ(plNormalizeAngle(-270), 90);
  EXPECT_FLOAT_EQ(plNormalizeAngle(540), 180);
  EXPECT_FLOAT_EQ(plNormalizeAngle(-180), -180);
  EXPECT_FLOAT_EQ(plNormalizeAngle(359), 359);
  EXPECT_FLOAT_EQ(plNormalizeAngle(-720), 0);
  EXPECT_FLOAT_EQ(plRadToDeg(kPi), 180);
  EXPECT_FLOAT_EQ(plDegToRad(90), kPi / 2);
}

TEST(Rects, FitShrinksButNeverEnlarges) {
  TkpRect r = {0, 0, 640, 480};
  // The result is the larger of 640 / 64 = 10 and 480 / 64 = 7.5. Dividing by 10 gives 64 x 48,
  // centred with (64 - 48) / 2 = 8 above. A ratio below 1, as in the next case, is returned but
  // not applied; the rectangle is just centred.
  EXPECT_FLOAT_EQ(plFitRect(r, {0, 0, 64, 64}), 10);
  EXPECT_EQ(r, (TkpRect{0, 8, 64, 56}));
  r = {0, 0, 32, 16};
  EXPECT_FLOAT_EQ(plFitRect(r, {0, 0, 64, 64}), 0.5f);
  EXPECT_EQ(r, (TkpRect{16, 24, 48, 40}));
  r = {1, 2, 3, 4};
  // A target without width would mean dividing by zero, so the ratio is 1 and the rectangle stays
  // untouched.
  EXPECT_EQ(plFitRect(r, {0, 0, 0, 10}), 1);
  EXPECT_EQ(r, (TkpRect{1, 2, 3, 4}));
}

TEST(Rects, CentreRoundsHalvesToEven) {
  TkpRect r = {0, 0, 3, 5};
  EXPECT_EQ(plRectCenter(r, {10, 10, 20, 20}), (TkpRect{14, 12, 17, 17})); // 3.5 -> 4, 2.5 -> 2
}

TEST(Rects, IntersectionsAndEmptiness) {
  const TkpRect a = {0, 0, 10, 10}, touching = {10, 0, 20, 10}, apart = {11, 0, 20, 10};
  EXPECT_TRUE(plIntersectRect(a, touching));
  EXPECT_FALSE(plIntersectRect(a, apart));
  // Starts non-zero so that the reset shows. A shared edge counts as touching for plIntersectRect,
  // but has no area for plRectIntersection, which returns false and clears the output.
  TkpRect common = {1, 1, 1, 1};
  EXPECT_FALSE(plRectIntersection(common, a, touching));
  EXPECT_EQ(common, TkpRect{});
  EXPECT_TRUE(plRectIntersection(common, a, {5, -5, 15, 5}));
  EXPECT_EQ(common, (TkpRect{5, 0, 10, 5}));
  EXPECT_TRUE(plIsRectEmpty({0, 0, 0, 10}));
  EXPECT_TRUE(plIsRectEmpty({0, 0, -1, 10}));
  EXPECT_FALSE(plIsRectEmpty(a));
  EXPECT_TRUE(plPtInRect({10, 10}, a));
  EXPECT_FALSE(plPtInRect({10.5f, 10}, a));
  EXPECT_EQ(plUnionRect(a, {-5, 5, 3, 20}), (TkpRect{-5, 0, 10, 20}));
  EXPECT_EQ(plNormalizeRect2({10, 20, 0, 5}), (TkpRect{0, 5, 10, 20}));
  TkpRect bounds;
  // Without points the bounds stay inverted, left greater than right, so a caller has to expect
  // that for an empty list.
  plNormalizeRect({}, bounds);
  EXPECT_EQ(bounds, (TkpRect{61440, 61440, -61440, -61440}));
  const std::vector<TkpPoint> points = {{3, 4}, {-1, 8}, {2, -2}};
  plNormalizeRect(points, bounds);
  EXPECT_EQ(bounds, (TkpRect{-1, -2, 3, 8}));
  // Traced: offset gives (1,2,3,4), multiply gives (2,6,6,12), inflate gives (1,5,7,13).
  TkpRect moved = {0, 0, 2, 2};
  plOffsetRect(moved, 1, 2);
  plMultiplyRect(moved, 2, 3);
  plInflateRect(moved, 1, 1);
  EXPECT_EQ(moved, (TkpRect{1, 5, 7, 13}));
  // Y decides first and X breaks a tie: (0,2) beats (1,2), but (0,3) loses to it.
  EXPECT_EQ(plMinPoint({1, 2}, {0, 2}), (TkpPoint{0, 2}));
  EXPECT_EQ(plMinPoint({1, 2}, {0, 3}), (TkpPoint{1, 2}));
}

TEST(Rects, WholePixelsCutTowardZeroAndStayInRange) {
  EXPECT_EQ(plWholeRect({-1.7f, 2.9f, 1e20f, -1e20f}), (TRect{-1, 2, 1 << 30, -(1 << 30)}));
  // Large finite values stop at 2^30 in either direction, while NaN and minus infinity become 0.
  EXPECT_EQ(plWholeCoord(std::nanf("")), 0);
  EXPECT_EQ(plWholeCoord(-INFINITY), 0);
}

TEST(Matrices, MultiplyInvertAndRotate) {
  TkpMatrix m;
  // Scales by 2 and 4, then moves by (10, 20). The point (1, 1) therefore lands on (12, 24), and
  // the determinant is 2 x 4 x 1 = 8.
  m.m11 = 2;
  m.m22 = 4;
  m.m31 = 10;
  m.m32 = 20;
  TkpMatrix inverse = m;
  plInvertMatrix(inverse);
  TkpMatrix product;
  plMatrixMultiply(m, inverse, product);
  EXPECT_EQ(product, TkpMatrix{});
  EXPECT_FLOAT_EQ(plMatrixDeterminant(m), 8);

  // A matrix without an inverse becomes the identity, so the result alone does not tell a caller
  // that inversion failed.
  TkpMatrix singular;
  singular.m11 = 1, singular.m12 = 2, singular.m21 = 2, singular.m22 = 4;
  singular.m33 = 0;
  plInvertMatrix(singular);
  EXPECT_EQ(singular, TkpMatrix{});

  const TkpVector moved = plVectorTransform(plVector(1, 1), m);
  EXPECT_EQ(moved, (TkpVector{12, 24, 1}));
  const TkpVector turned = plVectorTransform(plVector(1, 0), plCreateRotationMatrix(kPi / 2));
  EXPECT_NEAR(turned.X, 0, 1e-6);
  EXPECT_NEAR(turned.Y, 1, 1e-6);

  // Determinant by the first row: 1 x (-24) - 2 x (-20) + 3 x (-5) = 1. The adjugate is therefore
  // also the inverse.
  TkpMatrix general = {1, 2, 3, 0, 1, 4, 5, 6, 0};
  TkpMatrix adjugate = general;
  plAdjointMatrix(adjugate);
  EXPECT_EQ(adjugate, (TkpMatrix{-24, 18, 5, 20, -15, -4, -5, 4, 1}));
  EXPECT_FLOAT_EQ(plMatrixDeterminant(general), 1);
  plScaleMatrix(general, 2);
  EXPECT_EQ(general.m32, 12);
}

TEST(Vectors, AnglesAndReflection) {
  const TkpVector x = plVector(1, 0), y = plVector(0, 1);
  // The sign is opposite to that of the cross product: x to y has +1 and gives -90.
  EXPECT_FLOAT_EQ(plVectorAngle(x, y), -90);
  EXPECT_FLOAT_EQ(plVectorAngle(y, x), 90);
  EXPECT_FLOAT_EQ(plVectorAngleCosine(x, plVector(0, 0)), 0);
  EXPECT_FLOAT_EQ(plVectorLength(plVector(3, 4)), 5);
  EXPECT_EQ(plVectorNormalize(plVector(0, 0)), (TkpVector{0, 0, 0}));
  EXPECT_EQ(plVectorNormalize(plVector(0, 5)), (TkpVector{0, 1, 0}));
  // v - 2(v·n)n with v·n = -1 gives (1, -1 + 2) = (1, 1).
  EXPECT_EQ(plVectorReflect(plVector(1, -1), y), (TkpVector{1, 1, 1}));
  EXPECT_FLOAT_EQ(plVectorCrossProductZ(x, y), 1);
  EXPECT_EQ(plVectorCombine2(x, y, 2, 3), (TkpVector{2, 3, 1}));
  EXPECT_FLOAT_EQ(plVectorAngle(x, plVector(-1, 0)), -180); // a cross product of 0 negates
}

TEST(Pixels, FillsStayInsideTheBuffer) {
  std::vector<uint32_t> buffer(4 * 3, 0);
  // Right and bottom are exclusive and cut to the 4 x 3 buffer, so 10, 10 fills columns 1 to 3 of
  // rows 1 and 2.
  plFillLongwordRect(buffer.data(), 4, 3, 1, 1, 10, 10, 7);
  EXPECT_EQ(buffer, (std::vector<uint32_t>{0, 0, 0, 0, 0, 7, 7, 7, 0, 7, 7, 7}));
  plFillLongwordRect(buffer.data(), 4, 3, 0, 2, 4, 2, 9); // Y2 - 1 below Y1: nothing
  EXPECT_EQ(buffer[8], 0u);
  // Words of four equal bytes, over whole rows and within them.
  plFillLongwordRect(buffer.data(), 4, 3, 0, 1, 4, 3, 0xFFFFFFFFu);
  plFillLongwordRect(buffer.data(), 4, 3, 1, 2, 3, 3, 0);
  EXPECT_EQ(buffer, (std::vector<uint32_t>{0, 0, 0, 0, ~0u, ~0u, ~0u, ~0u, ~0u, 0, 0, ~0u}));
  plFillLongwordRect(buffer.data(), 4, 3, 0, 1, 4, 3, 0);
  EXPECT_EQ(buffer, std::vector<uint32_t>(12, 0));
  plFillAlpha(buffer.data(), 2, 0x80);
  EXPECT_EQ(buffer[0], 0x80000000u);
  plFillLongword(buffer.data(), 3, 5);
  // Source and target share two words; the 5 must arrive at index 3, which the fill did not touch.
  plMoveLongword(buffer.data(), buffer.data() + 1, 3); // overlapping
  EXPECT_EQ(buffer[3], 5u);
  uint8_t bytes[] = {1, 2, 3};
  plReverseBytes(bytes, 3);
  EXPECT_EQ(bytes[0], 3);
}

} // namespace
