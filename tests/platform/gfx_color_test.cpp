/*
 * Pins down the exact results of the colour arithmetic, gradient, colour matrix and hatch routines
 * in plat::gfx. Colours are 0xAARRGGBB words, and the expected values turn mainly on two things:
 * where a fraction is dropped, and whether a word is straight or premultiplied by its alpha. The
 * word routines come first because later expectations rest on the same truncation, and the matrix
 * and hatch tests call premultiply to form the pixels they expect. The tests share only constants,
 * so they can run in any order.
 */
#include "platform/gfx/color.h"
#include "platform/gfx/color_matrix.h"
#include "platform/gfx/gradient.h"
#include "platform/gfx/hatch.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

namespace {

using namespace plat::gfx;

// ---- premultiplied words --------------------------------------------------------------------

struct WordCase {
  // Which of the two words is premultiplied depends on the suite that uses the case.
  uint32_t in, out;
};

// A colour channel becomes c * alpha / 255 with the fraction dropped: 0x80 under alpha 0x80 gives
// 16384 / 255 = 64.25, stored as 0x40. Alpha itself stays, and alpha 0 clears the whole word.
class Premultiply : public testing::TestWithParam<WordCase> {};
TEST_P(Premultiply, TruncatesEachChannel) { EXPECT_EQ(premultiply(GetParam().in), GetParam().out); }
INSTANTIATE_TEST_SUITE_P(Words, Premultiply,
                         testing::Values(WordCase{0x80FF8040, 0x80804020}, // whole parts
                                         WordCase{0x00FFFFFF, 0x00000000},
                                         WordCase{0xFF123456, 0xFF123456},
                                         WordCase{0x01FFFFFF, 0x01010101},
                                         WordCase{0xFEFFFFFF, 0xFEFEFEFE}));

// The division by alpha truncates as well, so 0x40 under alpha 0x80 gives 127.5 and becomes 0x7F.
// A channel above its alpha is not clamped here: 3 * 255 / 2 = 382 is 0x17E, of which the low byte
// 0x7E remains.
class Unpremultiply : public testing::TestWithParam<WordCase> {};
TEST_P(Unpremultiply, TruncatesEachChannel) {
  EXPECT_EQ(unpremultiply(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(Words, Unpremultiply,
                         testing::Values(WordCase{0x80804020, 0x80FF7F3F},
                                         WordCase{0x00FFFFFF, 0x00000000}, // alpha 0 gives 0
                                         WordCase{0xFF123456, 0xFF123456},
                                         WordCase{0x02030303, 0x027E7E7E})); // kept to 8 bits

TEST(ColourArithmetic, ExactUnpremultiplyIsUndoneByPremultiply) {
  // Alpha 0 and 255 are checked separately below. With alpha 2 and channel 1, plain truncation
  // gives 127, which premultiplies back to 0; the exact routine has to return at least 128 for the
  // 1 to survive.
  for (uint32_t a = 1; a < 255; ++a)
    for (uint32_t p = 0; p <= a; ++p) {
      // Blue is a - p, so no channel exceeds alpha, which the round trip depends on, and blue
      // moves against red and green.
      const uint32_t word = make_argb(a, p, p, a - p);
      ASSERT_EQ(premultiply(unpremultiply_exact(word)), word) << a << " " << p;
    }
  EXPECT_EQ(unpremultiply_exact(0x02030303), 0x02FFFFFFu); // above alpha: full
  EXPECT_EQ(unpremultiply_exact(0xFF123456), 0xFF123456u);
  // The buffer form works in place and has to agree with the word form; alpha 0 clears any
  // leftover colour.
  uint32_t pixels[2] = {0xFEFE7F3F, 0x00123456};
  unpremultiply_pixels_exact(pixels, 2);
  EXPECT_EQ(pixels[0], unpremultiply_exact(0xFEFE7F3F));
  EXPECT_EQ(pixels[1], 0u);
}

TEST(ColourArithmetic, OpacityScalesAlphaOnlyAndTruncates) {
  // 255 * 0.5 = 127.5 is stored as 0x7F. Opacity outside 0..1 is clamped, and NaN has to count as
  // 0, since converting it to an integer would be undefined.
  EXPECT_EQ(with_opacity(0xFF336699, 0.5f), 0x7F336699u);
  EXPECT_EQ(with_opacity(0xFF336699, 1.5f), 0xFF336699u);
  EXPECT_EQ(with_opacity(0xFF336699, 0.0f), 0x00336699u);
  EXPECT_EQ(with_opacity(0xFF336699, -1.0f), 0x00336699u);
  EXPECT_EQ(with_opacity(0xFF336699, NAN), 0x00336699u);
}

TEST(ColourArithmetic, InterpolationTruncatesPerChannel) {
  EXPECT_EQ(interpolate_color(0xFF000000, 0xFFFFFFFF, 0.5f), 0xFF7F7F7Fu);
  // The result fits a change truncated before it is added: -127.5 becomes -127, and 255 - 127 =
  // 128. Truncating the finished sum would give 0x7F.
  EXPECT_EQ(interpolate_color(0xFFFFFFFF, 0xFF000000, 0.5f), 0xFF808080u); // toward zero
  EXPECT_EQ(interpolate_color(0x10203040, 0x10203040, 0.7f), 0x10203040u);
  EXPECT_EQ(interpolate_color(0xFF000000, 0xFFFFFFFF, NAN), 0xFF000000u);
  EXPECT_EQ(alpha_of(interpolate_color(0xFF000000, 0xFF0000FF, 1e30f)), 0xFFu); // no overflow
}

TEST(ColourArithmetic, BufferRoutinesMatchTheWordRoutines) {
  // The last pixel survives both steps: 255 * 64 / 255 = 64, then 64 * 255 / 64 = 255. The first
  // would return as 0x80FF7F3F, so it is compared only after premultiplying.
  uint32_t pixels[4] = {0x80FF8040, 0xFF010203, 0, 0x40FFFFFF};
  premultiply_pixels(pixels, 4);
  EXPECT_EQ(pixels[0], premultiply(0x80FF8040));
  EXPECT_EQ(pixels[3], 0x40404040u);
  unpremultiply_pixels(pixels, 4);
  EXPECT_EQ(pixels[1], 0xFF010203u);
  EXPECT_EQ(pixels[3], 0x40FFFFFFu);
}

// ---- gradients --------------------------------------------------------------------------------

const GradientStop kBlackToWhite[] = {{0xFF000000, 0}, {0xFFFFFFFF, 1}};

TEST(Gradient, ColourAtTruncatesAndClamps) {
  EXPECT_EQ(gradient_color_at(kBlackToWhite, 0.5f), 0xFF7F7F7Fu);
  EXPECT_EQ(gradient_color_at(kBlackToWhite, -1), 0xFF000000u);
  EXPECT_EQ(gradient_color_at(kBlackToWhite, 2), 0xFFFFFFFFu);
  EXPECT_EQ(gradient_color_at(kBlackToWhite, NAN), 0xFF000000u);
  const GradientStop one[] = {{0xFF00FF00, 0.5f}};
  // One stop is not enough for a gradient: the result is transparent 0 even exactly at its offset.
  EXPECT_EQ(gradient_color_at(one, 0.5f), 0u);
  const GradientStop inner[] = {{0xFF0000FF, 0.2f}, {0xFFFF0000, 0.8f}};
  // Before the first stop and after the last one, the end colours hold without any fade.
  EXPECT_EQ(gradient_color_at(inner, 0.1f), 0xFF0000FFu);
  EXPECT_EQ(gradient_color_at(inner, 0.9f), 0xFFFF0000u);
  // Equal offsets: the later stop at or before T decides, without interpolating.
  const GradientStop step[] = {
      {0xFF000000, 0}, {0xFF0000FF, 0.5f}, {0xFFFF0000, 0.5f}, {0xFFFFFFFF, 1}};
  EXPECT_EQ(gradient_color_at(step, 0.5f), 0xFFFF0000u);
}

TEST(Gradient, PaintStopsRepeatTheEndsAndApplyOpacity) {
  const GradientStop inner[] = {{0xFF0000FF, 0.2f}, {0xFFFF0000, 0.8f}};
  // End stops are added only where 0 or 1 is not covered yet, so this list grows to four while
  // black to white stays at two.
  EXPECT_EQ(gradient_paint_stops(inner, 1),
            (std::vector<GradientStop>{
                {0xFF0000FF, 0}, {0xFF0000FF, 0.2f}, {0xFFFF0000, 0.8f}, {0xFFFF0000, 1}}));
  EXPECT_EQ(gradient_paint_stops(kBlackToWhite, 0.5f),
            (std::vector<GradientStop>{{0x7F000000, 0}, {0x7FFFFFFF, 1}}));
  EXPECT_TRUE(gradient_paint_stops({}, 1).empty());
}

// ---- colour matrices --------------------------------------------------------------------------

void ExpectNearMatrix(const ColorMatrix &a, const ColorMatrix &b, float tolerance) {
  for (int i = 0; i < 5; ++i)
    for (int j = 0; j < 5; ++j)
      EXPECT_NEAR(a.m[i][j], b.m[i][j], tolerance) << i << "," << j;
}

TEST(ColourMatrix, SaturationZeroTurnsRedToLuminanceGrey) {
  // Rows are input channels and columns are output channels, so m[0][j] is the share of red in
  // output j.
  const ColorMatrix m = saturate(ColorMatrix::identity(), 0);
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(m.m[0][j], 0.3086f, 1e-6); // red contributes its weight to every channel
  ExpectNearMatrix(saturate(ColorMatrix::identity(), 1), ColorMatrix::identity(), 1e-6f);
}

TEST(ColourMatrix, HueTurnsOfNoneOrAWholeCircleChangeNothing) {
  // Unequal factors let a swapped or lost entry show, which a uniform scale could hide.
  ColorMatrix base = scale(ColorMatrix::identity(), MatrixOrder::Append, 0.5f, 0.7f, 0.9f, 1);
  ExpectNearMatrix(rotate_hue(base, 0), base, 1e-5f);
  ExpectNearMatrix(rotate_hue(base, 360), base, 1e-4f);
  // A hue turn keeps grey nearly grey: the fixed 35 degrees miss the grey axis slightly.
  const ColorMatrix h = rotate_hue(ColorMatrix::identity(), 120);
  // The sum of the three rows in one column is that output channel for white input.
  for (int j = 0; j < 3; ++j)
    EXPECT_NEAR(h.m[0][j] + h.m[1][j] + h.m[2][j], 1.0f, 0.02);
}

TEST(ColourMatrix, MultiplyKeepsTheFirstMatrixColumnFourAndHonoursOrder) {
  ColorMatrix m = ColorMatrix::identity(), n = ColorMatrix::identity();
  // Different marks in column four tell whose value survives. A plain product would mix them,
  // giving 9 + 7 = 16 when appending.
  m.m[2][4] = 7;
  n.m[2][4] = 9;
  n.m[4][0] = 0.5f; // a translation of red
  m.m[0][0] = 2;    // red doubled
  EXPECT_EQ(multiply(m, n, MatrixOrder::Append).m[2][4], 7);
  EXPECT_EQ(multiply(m, n, MatrixOrder::Prepend).m[2][4], 7);
  // Append: double, then translate; prepend: translate, then double.
  EXPECT_FLOAT_EQ(multiply(m, n, MatrixOrder::Append).m[4][0], 0.5f);
  // Prepended, red r maps to (r + 0.5) * 2, so the offset doubles; appended, it maps to 2r + 0.5.
  EXPECT_FLOAT_EQ(multiply(m, n, MatrixOrder::Prepend).m[4][0], 1.0f);
}

TEST(ColourMatrix, RotationAndShearEntries) {
  const ColorMatrix r = rotate_blue(ColorMatrix::identity(), MatrixOrder::Append, 90);
  EXPECT_NEAR(r.m[0][1], 1, 1e-6); // axes (1, 0): R[0][1] = sin
  EXPECT_NEAR(r.m[1][0], -1, 1e-6);
  // The two factors are the amounts of red and of green added to blue.
  const ColorMatrix s = shear_blue(ColorMatrix::identity(), MatrixOrder::Append, 0.25f, 0.5f);
  EXPECT_EQ(s.m[0][2], 0.25f);
  EXPECT_EQ(s.m[1][2], 0.5f);
  // Axis 9 does not exist in a 5 x 5 matrix, so the input has to come back unchanged.
  EXPECT_EQ(rotate(ColorMatrix::identity(), 9, 0, MatrixOrder::Append, 10),
            ColorMatrix::identity());
}

// Both colours are straight; the test premultiplies them itself.
struct ApplyCase {
  const char *name;
  ColorMatrix matrix;
  float gamma;
  uint32_t in, out;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// raw bytes.
void PrintTo(const ApplyCase &c, std::ostream *os) { *os << c.name; }

class ApplyColourMatrix : public testing::TestWithParam<ApplyCase> {};
TEST_P(ApplyColourMatrix, WorksOnStraightColourAndPremultipliesAgain) {
  // The pixel is changed in place and compared in premultiplied form, so precision lost in that
  // form is part of the expectation: 0x80FF0000 travels as 0x80800000.
  uint32_t pixel = premultiply(GetParam().in);
  apply_color_matrix({&pixel, 1, 1, 1}, GetParam().matrix, GetParam().gamma);
  EXPECT_EQ(pixel, premultiply(GetParam().out));
}
// Contrast 200 doubles channels from zero, not around mid grey: 0x90 clips to 0xFF and 0x10
// becomes 0x20. Gamma 2 squares the fraction: (128 / 255)^2 * 255 = 64.25, hence 0x40.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyColourMatrix,
    testing::Values(
        ApplyCase{"Identity", ColorMatrix::identity(), 1, 0xFFC86432, 0xFFC86432},
        ApplyCase{"IdentityKeepsTranslucent", ColorMatrix::identity(), 1, 0x80FF0000, 0x80FF0000},
        ApplyCase{"OpacityHalf", ColorMatrix::opacity(0.5f), 1, 0xFF102030, 0x7F102030},
        ApplyCase{"BrightnessTenth", adjust_matrix(ColorMatrix::identity(), 0, 100, 10, 100), 1,
                  0xFF000000, 0xFF191919}, // 25.5 truncated
        ApplyCase{"ContrastClamps", adjust_matrix(ColorMatrix::identity(), 0, 100, 0, 200), 1,
                  0xFF90FF10, 0xFFFFFF20},
        ApplyCase{"AdjustNeutral", adjust_matrix(ColorMatrix::identity(), 0, 100, 0, 100), 1,
                  0xFF336699, 0xFF336699},
        ApplyCase{"GammaTwo", ColorMatrix::identity(), 2, 0xFF80FF00, 0xFF40FF00}));

// ---- hatch patterns ---------------------------------------------------------------------------

TEST(Hatch, EveryStyleHasATileAndPercentagesGrow) {
  int previous = 0;
  for (int style = 0; style < kHatchStyleCount; ++style) {
    const auto rows = hatch_rows(style);
    int bits = 0;
    for (uint8_t r : rows)
      bits += std::popcount(r);
    EXPECT_GT(bits, 0) << style;
    EXPECT_LT(bits, 64) << style;
    if (style >= 6 && style <= 17) { // 5 % ... 90 %
      // The growth must be strict, so two neighbouring percentages cannot share a tile.
      EXPECT_GT(bits, previous) << style;
      previous = bits;
    }
  }
  EXPECT_EQ(hatch_rows(0), (std::array<uint8_t, 8>{0xFF, 0, 0, 0, 0, 0, 0, 0}));
  // Style numbers out of range give blank rows or an empty buffer, not an error.
  EXPECT_EQ(hatch_rows(53), (std::array<uint8_t, 8>{}));
  EXPECT_TRUE(hatch_tile(-1, 0xFF000000, 0).empty());
  // The foreground is passed straight but stored premultiplied. Row 5 shows it at x = 0 and the
  // transparent background at x = 1.
  const plat::PixelBuffer tile = hatch_tile(1, 0x80FF0000, 0);
  ASSERT_EQ(tile.width, 8);
  EXPECT_EQ(tile.at(0, 5), premultiply(0x80FF0000));
  EXPECT_EQ(tile.at(1, 5), 0u);
}

} // namespace
