/*
 * Checks colour matrices entry by entry, then the fitting and aligning of rectangles, the masking
 * of one bitmap by another and the joining of paths. In the matrices a row is what one source
 * channel gives, a column the channel that receives it, and row four holds the offsets added to
 * the colour. The matrix builders write to a separate result, while the rectangle helpers change
 * the rectangle they are given.
 */
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color_matrix.h"
#include "vector/graphics/kp_picture_helpers.h"

#include <gtest/gtest.h>

namespace {

// --- colour matrices
// -------------------------------------------------------------------------------

TEST(ColorMatrix, SaturationZeroTurnsRedIntoItsLuminance) {
  TkpColorMatrix grey;
  SaturateColorMatrix(TkpColorMatrix::identity(), 0, grey);
  // Pure red (1, 0, 0) has to come out as the grey (0.3086, 0.3086, 0.3086). Saturation 1 is
  // neutral and gives the matrix back exactly.
  for (int column = 0; column < 3; ++column)
    EXPECT_FLOAT_EQ(grey.m[0][column], 0.3086f) << column; // what red gives each channel
  TkpColorMatrix same;
  SaturateColorMatrix(TkpColorMatrix::identity(), 1, same);
  EXPECT_EQ(same, TkpColorMatrix::identity());
}

TEST(ColorMatrix, HueTurnsOfZeroAndAFullTurnKeepTheMatrix) {
  TkpColorMatrix m = TkpColorMatrix::identity();
  // Different offsets per channel show that a full turn restores row four too, not just the colour
  // part.
  SetColorMatrixRow(m, 4, 0.1f, 0.2f, 0.3f, 0, 1);
  for (float degrees : {0.0f, 360.0f}) {
    TkpColorMatrix turned;
    RotateColorMatrixHue(m, degrees, turned);
    for (int i = 0; i < 5; ++i)
      for (int j = 0; j < 4; ++j)
        EXPECT_NEAR(turned.m[i][j], m.m[i][j], 1e-5) << degrees << " [" << i << "][" << j << "]";
  }
}

TEST(ColorMatrix, ComposingKeepsColumnFourAndHonoursTheOrder) {
  TkpColorMatrix m = TkpColorMatrix::identity(), n = TkpColorMatrix::identity();
  // Column four stays out of the product: a plain five by five multiplication would give 1 x 9 + 7
  // x 1 = 16 in both orders, where M's 7 has to survive.
  m.m[0][4] = 7;
  n.m[0][4] = 9;
  n.m[4][0] = 0.5f; // N adds 0.5 to red
  TkpColorMatrix append, prepend;
  MultiplyColorMatrix(m, n, MatrixOrderAppend, append);
  MultiplyColorMatrix(m, n, 0, prepend);
  EXPECT_EQ(append.m[0][4], 7);
  EXPECT_EQ(prepend.m[0][4], 7);

  TkpColorMatrix scaled, then_moved, moved_then_scaled;
  ScaleColorMatrix(TkpColorMatrix::identity(), MatrixOrderAppend, 2, 2, 2, 1, scaled);
  TranslateColorMatrix(scaled, MatrixOrderAppend, 0.1f, 0, 0, 0, then_moved);
  TranslateColorMatrix(scaled, MatrixOrderPrepend, 0.1f, 0, 0, 0, moved_then_scaled);
  EXPECT_FLOAT_EQ(then_moved.m[4][0], 0.1f);        // added after scaling
  EXPECT_FLOAT_EQ(moved_then_scaled.m[4][0], 0.2f); // added, then scaled
  TkpColorMatrix contrast, brightness;
  // The factor lands on the diagonal; the 0.25 comes after it and so stays unscaled, and alpha
  // gets no offset.
  ScaleColorMatrixRGB(TkpColorMatrix::identity(), 1.5f, contrast);
  TranslateColorMatrixRGB(contrast, 0.25f, brightness);
  EXPECT_FLOAT_EQ(brightness.m[1][1], 1.5f);
  EXPECT_FLOAT_EQ(brightness.m[4][2], 0.25f);
  EXPECT_FLOAT_EQ(brightness.m[4][3], 0.0f);
}

TEST(ColorMatrix, RotationsAndShearsFillTheirEntries) {
  TkpColorMatrix red, sheared, bad;
  RotateColorMatrixRed(TkpColorMatrix::identity(), 0, 90, red); // axes (2, 1)
  // A quarter turn has cosine 0 and sine 1, so green goes to blue, and blue goes to green with its
  // sign turned.
  EXPECT_NEAR(red.m[1][2], 1, 1e-6);
  EXPECT_NEAR(red.m[2][1], -1, 1e-6);
  ShearColorMatrixBlue(TkpColorMatrix::identity(), 0, 0.25f, 0.5f, sheared);
  EXPECT_FLOAT_EQ(sheared.m[0][2], 0.25f);
  EXPECT_FLOAT_EQ(sheared.m[1][2], 0.5f);
  ShearColorMatrix(TkpColorMatrix::identity(), 7, 0, 1, 1, 1, 0, bad);
  EXPECT_EQ(bad, TkpColorMatrix::identity());
  TkpColorMatrix row = TkpColorMatrix::identity();
  // Rows run from 0 to 4, so row 9 has to be ignored.
  SetColorMatrixRow(row, 9, 1, 1, 1, 1, 1);
  EXPECT_EQ(row, TkpColorMatrix::identity());
}

// --- rectangles
// ------------------------------------------------------------------------------------

struct FitCase {
  TkpRect r, box;
  // The larger of the width and height ratios of r to box: 200/100 and 100/100 give 2.
  float divisor;
  TkpRect shrunk, scaled;
};
class RectFit : public testing::TestWithParam<FitCase> {};

TEST_P(RectFit, ShrinkOnlyShrinksAndScaleAlsoGrows) {
  TkpRect shrunk = GetParam().r, scaled = GetParam().r;
  // Both return the same divisor even where shrinking has nothing to do: 25 x 50 in a 100 x 100
  // box gives 0.5, yet the shrunk one keeps its size and just moves to the box's corner, while the
  // scaled one doubles.
  EXPECT_FLOAT_EQ(ShrinkRectToFit(shrunk, GetParam().box), GetParam().divisor);
  EXPECT_FLOAT_EQ(ScaleRectToFit(scaled, GetParam().box), GetParam().divisor);
  EXPECT_EQ(shrunk, GetParam().shrunk);
  EXPECT_EQ(scaled, GetParam().scaled);
}

// The last two rows have no usable ratio, a box without width and an empty rectangle: the divisor
// is 1 and the rectangle stays put.
INSTANTIATE_TEST_SUITE_P(
    Boxes, RectFit,
    testing::Values(
        FitCase{{0, 0, 200, 100}, {0, 0, 100, 100}, 2, {0, 0, 100, 50}, {0, 0, 100, 50}},
        FitCase{{10, 10, 35, 60}, {0, 0, 100, 100}, 0.5f, {0, 0, 25, 50}, {0, 0, 50, 100}},
        FitCase{{5, 5, 9, 9}, {0, 0, 0, 100}, 1, {5, 5, 9, 9}, {5, 5, 9, 9}},
        FitCase{{0, 0, 0, 0}, {0, 0, 10, 10}, 1, {0, 0, 0, 0}, {0, 0, 0, 0}}));

struct AlignCase {
  // 0 is left or top, 1 the centre, 2 right or bottom.
  int h, v;
  TkpRect result;
};
class RectAlign : public testing::TestWithParam<AlignCase> {};

TEST_P(RectAlign, PlacesInsideTheContainerWithTruncatedCentring) {
  TkpRect r{50, 50, 53, 57}; // 3 x 7
  TkpRect result;
  // The placed rectangle is written to r as well as to result, so the caller's own rectangle moves
  // too.
  AlignRectInRect(r, {100, 200, 110, 210}, GetParam().h, GetParam().v, result);
  EXPECT_EQ(result, GetParam().result);
  EXPECT_EQ(r, result);
}

INSTANTIATE_TEST_SUITE_P(Alignments, RectAlign,
                         testing::Values(AlignCase{0, 0, {100, 200, 103, 207}},
                                         AlignCase{1, 1, {103, 201, 106, 208}}, // 3.5 and 1.5
                                         AlignCase{2, 2, {107, 203, 110, 210}}));

// --- bitmaps and paths
// ------------------------------------------------------------------------------

struct MaskCase {
  // Both mask colours in the table are opaque, so it is their brightness that decides the target's
  // alpha.
  TkpColor mask;
  bool invert;
  uint32_t alpha;
};
class MaskAlpha : public testing::TestWithParam<MaskCase> {};

TEST_P(MaskAlpha, WhiteKeepsBlackClearsAndInvertTurnsItRound) {
  TkpBitmap target(4, 4);
  target.Clear(0xFF00FF00u);
  TkpBitmap mask(2, 2);
  mask.Clear(GetParam().mask);
  // The last argument stretches the 2 x 2 mask over the 4 x 4 target; unstretched, it would not
  // reach pixel (3, 3).
  MaskBitmapAlpha(&target, &mask, GetParam().invert, 0, 0, true);
  EXPECT_EQ(target.Pixels(3, 3) >> 24, GetParam().alpha);
  EXPECT_EQ(target.Pixels(0, 0) >> 24, GetParam().alpha);
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskAlpha,
                         testing::Values(MaskCase{0xFFFFFFFFu, false, 255},
                                         MaskCase{0xFF000000u, false, 0},
                                         MaskCase{0xFFFFFFFFu, true, 0},
                                         MaskCase{0xFF000000u, true, 255}));

TEST(MaskAlpha, AnUnstretchedMaskSitsAtItsOffsetAndLeavesTheRest) {
  TkpBitmap target(4, 4);
  target.Clear(0xFFFFFFFFu);
  TkpBitmap mask(1, 1);
  mask.Clear(0xFF000000u);
  MaskBitmapAlpha(&target, &mask, false, 2, 1, false);
  // The whole pixel is cleared, colour included, not just its alpha byte.
  EXPECT_EQ(target.Pixels(2, 1), 0u);
  EXPECT_EQ(target.Pixels(0, 0), 0xFFFFFFFFu); // no mask alpha there: untouched
  // A missing mask or target has to be tolerated; these calls pass by returning.
  MaskBitmapAlpha(&target, nullptr, false, 0, 0, false);
  MaskBitmapAlpha(nullptr, &mask, false, 0, 0, false);
}

TEST(PictureHelpers, UsableBitmapsHaveTwoPixelsOneWay) {
  TkpBitmap one(1, 1), wide(2, 1), tall(1, 2);
  EXPECT_FALSE(IsBitmapUsable(nullptr));
  EXPECT_FALSE(IsBitmapUsable(&one));
  EXPECT_TRUE(IsBitmapUsable(&wide));
  EXPECT_TRUE(IsBitmapUsable(&tall));
}

TEST(PictureHelpers, RelativePathsJoinTheRoot) {
  EXPECT_EQ(ExpandRelativePath(u"", u"pics/a.png"), u"pics/a.png");
  // A blank path comes back as it is, spaces included, instead of turning into the bare root.
  EXPECT_EQ(ExpandRelativePath(u"/data/skin/", u"  "), u"  ");
  EXPECT_EQ(ExpandRelativePath(u"/data/skin/", u"pics/a.png"), u"/data/skin/pics/a.png");
  EXPECT_EQ(ExpandRelativePath(u"/data/skin/", u"/abs/b.png"), u"/abs/b.png");
  EXPECT_EQ(ExpandRelativePath(u"/data/skin/", u"http://host/c.png"), u"http://host/c.png");
}

} // namespace
