/*
 * Checks the operations on whole pixel buffers against small pictures whose results can be worked
 * out by hand: turning, allocating, filling, copying, masking and resampling. Operations that work
 * in place take a mutable view and clip to it, while those that may change the size return a new
 * buffer, which is empty when there is nothing sensible to return. Tests that only move pixels use
 * plain numbers as pixels, so a misplaced one is easy to name. Those that combine colours use
 * premultiplied values and allow a small tolerance where rounding is open. No test shares a buffer
 * with another.
 */
#include "platform/gfx/color.h"
#include "platform/gfx/raster.h"
#include "platform/gfx/resample.h"

#include <gtest/gtest.h>

namespace {

using namespace plat::gfx;
using plat::IntRect;
using plat::PixelBuffer;

// A 3 x 2 picture whose pixels are their own numbers: row 0 = 1 2 3, row 1 = 4 5 6.
PixelBuffer Numbered() {
  PixelBuffer p(3, 2);
  for (int i = 0; i < 6; ++i)
    p.pixels[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1);
  return p;
}

struct TurnCase {
  RotateFlip kind;
  int width, height;
  std::vector<uint32_t> rows;
};

class RotateFlipTable : public testing::TestWithParam<TurnCase> {};
TEST_P(RotateFlipTable, MovesEveryPixel) {
  // The numbered picture is a temporary that is gone after this statement, so the result must own
  // its pixels and not refer to the source.
  const PixelBuffer out = rotate_flip(Numbered().view(), GetParam().kind);
  EXPECT_EQ(out.width, GetParam().width);
  EXPECT_EQ(out.height, GetParam().height);
  EXPECT_EQ(out.pixels, GetParam().rows);
}
// A quarter turn swaps the sides. Clockwise, the left column read upwards becomes the first row: 4
// 1. In the combined kinds the turn comes first and the mirroring second, so Rotate90FlipX starts
// with 1 4; the other order would give the values of Rotate270FlipX.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RotateFlipTable,
    testing::Values(TurnCase{RotateFlip::None, 3, 2, {1, 2, 3, 4, 5, 6}},
                    TurnCase{RotateFlip::Rotate90, 2, 3, {4, 1, 5, 2, 6, 3}}, // clockwise
                    TurnCase{RotateFlip::Rotate180, 3, 2, {6, 5, 4, 3, 2, 1}},
                    TurnCase{RotateFlip::Rotate270, 2, 3, {3, 6, 2, 5, 1, 4}},
                    TurnCase{RotateFlip::FlipX, 3, 2, {3, 2, 1, 6, 5, 4}},
                    TurnCase{RotateFlip::Rotate90FlipX, 2, 3, {1, 4, 2, 5, 3, 6}},
                    TurnCase{RotateFlip::FlipY, 3, 2, {4, 5, 6, 1, 2, 3}},
                    TurnCase{RotateFlip::Rotate270FlipX, 2, 3, {6, 3, 5, 2, 4, 1}}));

TEST(RasterFlips, RowsAndColumnsInPlace) {
  PixelBuffer p = Numbered();
  flip_rows(mutable_view(p));
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{4, 5, 6, 1, 2, 3}));
  // Works on the rows already flipped, so both steps together equal a half turn.
  mirror_rows(mutable_view(p));
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{6, 5, 4, 3, 2, 1}));
  // With an odd number of rows the middle one has no partner and must stay where it is.
  PixelBuffer odd(1, 3);
  odd.pixels = {1, 2, 3};
  flip_rows(mutable_view(odd));
  EXPECT_EQ(odd.pixels, (std::vector<uint32_t>{3, 2, 1}));
  // An empty buffer has no first row to point at, so each operation has to cope with zero sizes
  // before it touches a pixel.
  PixelBuffer empty;
  flip_rows(mutable_view(empty));
  mirror_rows(mutable_view(empty));
  EXPECT_TRUE(rotate_flip(empty.view(), RotateFlip::Rotate90).empty());
}

TEST(RasterAllocate, RefusesBadSizesWithoutThrowing) {
  PixelBuffer p;
  EXPECT_TRUE(allocate_pixels(p, 3, 2));
  EXPECT_EQ(p.pixels.size(), 6u);
  // A zero side is a valid request: the call succeeds, and the six pixels from before are gone.
  // Only negative or too large sizes return false.
  EXPECT_TRUE(allocate_pixels(p, 0, 5));
  EXPECT_TRUE(p.empty());
  EXPECT_FALSE(allocate_pixels(p, -1, 5));
  EXPECT_FALSE(allocate_pixels(p, kMaxImageSide + 1, 1));
  // The product, 3.6e9, does not fit a signed 32-bit integer, so the limit has to be checked in a
  // wider type.
  EXPECT_FALSE(allocate_pixels(p, 60000, 60000)); // above the pixel limit
  // The last argument sets a limit for this call: 100 * 100 is one pixel more than 9999.
  EXPECT_FALSE(allocate_pixels(p, 100, 100, 9999));
  EXPECT_TRUE(p.empty());
}

TEST(RasterFill, RectanglesAreClipped) {
  PixelBuffer p(4, 3);
  // Cut to the picture, this leaves 0..2 by 0..2, four pixels. The next one leaves only the last
  // pixel, (3, 2).
  fill_rect(mutable_view(p), {-5, -5, 2, 2}, 7);
  fill_rect(mutable_view(p), {3, 2, 100, 100}, 9);
  fill_rect(mutable_view(p), {2, 2, 1, 3}, 5); // inverted: nothing
  EXPECT_EQ(p.pixels, (std::vector<uint32_t>{7, 7, 0, 0, 7, 7, 0, 0, 0, 0, 0, 9}));
  // Replaces the alpha byte and nothing else. The colour is not rescaled, so 7 stays 7.
  set_alpha(mutable_view(p), 0x80);
  EXPECT_EQ(p.at(0, 0), 0x80000007u);
  EXPECT_FALSE(is_opaque(p.view()));
  EXPECT_TRUE(is_opaque(PixelBuffer(2, 2, 0xFF000000).view()));
}

TEST(RasterCopy, CropAndPlaceClip) {
  // Cut to x 1..3 and y 0..1, the result has the size of the overlap and not of the rectangle
  // asked for.
  const PixelBuffer crop = copy_rect(Numbered().view(), {1, -3, 9, 1});
  EXPECT_EQ(crop.width, 2);
  EXPECT_EQ(crop.pixels, (std::vector<uint32_t>{2, 3}));
  PixelBuffer target(3, 3);
  // Only the first row fits, and only its first two pixels. With the negative offset below, source
  // pixel (2, 1), number 6, lands on (0, 0).
  copy_into(mutable_view(target), 1, 2, Numbered().view());
  EXPECT_EQ(target.pixels, (std::vector<uint32_t>{0, 0, 0, 0, 0, 0, 0, 1, 2}));
  copy_into(mutable_view(target), -2, -1, Numbered().view());
  EXPECT_EQ(target.at(0, 0), 6u);
}

TEST(RasterAlpha, InvertFillAndCoverage) {
  PixelBuffer p(3, 1);
  p.pixels = {premultiply(0x40FF0000), 0, 0xFF00FF00};
  // Alpha 0x40 becomes 255 - 64 = 0xBF while the colour stays the same, so the premultiplied
  // channels have to be scaled up along with it. An opaque pixel ends up as 0 throughout.
  invert_alpha(mutable_view(p));
  EXPECT_EQ(p.at(0, 0), premultiply(0xBFFF0000));
  EXPECT_EQ(p.at(1, 0), 0xFF000000u); // transparent becomes opaque black
  EXPECT_EQ(p.at(2, 0), 0u);

  PixelBuffer shape(3, 1);
  shape.pixels = {premultiply(0x80123456), 0, 0xFF000000};
  // The old colour is dropped and the new one is multiplied by the alpha that was there, so soft
  // edges stay soft.
  fill_color_keep_coverage(mutable_view(shape), 0xFFFF0000);
  EXPECT_EQ(shape.at(0, 0), 0x80800000u); // alpha 128, red 128
  EXPECT_EQ(shape.at(1, 0), 0u);
  EXPECT_EQ(shape.at(2, 0), 0xFFFF0000u);
}

TEST(RasterAlpha, MaskAndExclusion) {
  PixelBuffer p(2, 2, 0xFFFFFFFF);
  p.at(1, 1) = premultiply(0x80FFFFFF);
  const std::vector<uint8_t> mask = alpha_mask(p.view());
  EXPECT_EQ(mask, (std::vector<uint8_t>{255, 255, 255, 128}));

  PixelBuffer target(2, 2, 0xFFFFFFFF);
  // Shifted by (1, 0): pixel (1, y) takes mask byte (0, y).
  const std::vector<uint8_t> cut = {255, 0, 128, 0};
  exclude_alpha_mask(mutable_view(target), cut, 1, 0);
  EXPECT_EQ(target.at(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(target.at(1, 0), 0u);
  EXPECT_EQ(target.at(1, 1), premultiply(0x7FFFFFFF));
  // Three bytes cannot cover four pixels, so the mask is ignored as a whole and not applied as far
  // as it goes.
  exclude_alpha_mask(mutable_view(target), std::vector<uint8_t>(3, 255), 0, 0); // too short
  EXPECT_EQ(target.at(0, 0), 0xFFFFFFFFu);

  PixelBuffer colour(2, 1, 0xFF102030), red_mask(2, 1);
  red_mask.pixels = {0xFF400000, 0xFFFF0000};
  // The mask's red replaces the alpha and the colour bytes stay as they are, without rescaling.
  alpha_from_red(mutable_view(colour), red_mask.view());
  EXPECT_EQ(colour.pixels, (std::vector<uint32_t>{0x40102030, 0xFF102030}));
}

struct MaskCase {
  const char *name;
  uint32_t target, mask;
  bool invert;
  uint32_t out;
};
// GoogleTest finds this by argument type and prints the name; without it a failure would show the
// raw bytes of the struct.
void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }

class MaskAlpha : public testing::TestWithParam<MaskCase> {};
TEST_P(MaskAlpha, CombinesTheMaskRedWithTheTargetAlpha) {
  PixelBuffer target(1, 1, GetParam().target), mask(1, 1, GetParam().mask);
  mask_alpha(mutable_view(target), mask.view(), GetParam().invert);
  EXPECT_EQ(target.at(0, 0), GetParam().out);
}
// The new alpha is target alpha plus mask red minus 255, held at 0: black gives 255 + 0 - 255 = 0.
// Inverting uses 255 minus red. A fully transparent mask pixel leaves the target alone, although
// its red is 0 just like that of opaque black.
INSTANTIATE_TEST_SUITE_P(
    Cases, MaskAlpha,
    testing::Values(MaskCase{"WhiteKeeps", 0xFF336699, 0xFFFFFFFF, false, 0xFF336699},
                    MaskCase{"BlackClears", 0xFF336699, 0xFF000000, false, 0},
                    MaskCase{"InvertedWhiteClears", 0xFF336699, 0xFFFFFFFF, true, 0},
                    MaskCase{"InvertedBlackKeeps", 0xFF336699, 0xFF000000, true, 0xFF336699},
                    MaskCase{"TransparentMaskLeaves", 0xFF336699, 0x00000000, false, 0xFF336699},
                    // A translucent target keeps its colour, rescaled to the new alpha.
                    MaskCase{"TranslucentTarget", premultiply(0x80FF0000), 0xFFC00000, false,
                             premultiply(0x41FF0000)})); // 192 + 128 - 255

// ---- scaling and turning ----------------------------------------------------------------------

TEST(Resample, ShrinkingAveragesAreas) {
  // Each result pixel stands for a 4 x 4 block, half of it white, so the average is near 128.
  // Picking single source pixels would give pure black or white.
  PixelBuffer checker(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      checker.at(x, y) = (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000;
  const PixelBuffer out = resize_pixels(checker.view(), 2, 2);
  ASSERT_EQ(out.width, 2);
  for (uint32_t p : out.pixels) {
    EXPECT_EQ(p >> 24, 0xFFu); // no soft transparent edge
    EXPECT_NEAR(static_cast<int>(p & 0xFF), 128, 12);
  }
  EXPECT_TRUE(resize_pixels(checker.view(), 0, 3).empty());
  // An unchanged size must return the pixels exactly, with no smoothing by the filter.
  EXPECT_EQ(resize_pixels(checker.view(), 8, 8).pixels, checker.pixels);
}

TEST(Resample, TurnsAboutTheCentreIntoTheTurnedBounds) {
  PixelBuffer wide(200, 100, 0xFFFF0000);
  wide.at(0, 0) = 0xFF0000FF;
  const PixelBuffer quarter = rotate_pixels(wide.view(), 90, Filter::Nearest);
  ASSERT_EQ(quarter.width, 100);
  ASSERT_EQ(quarter.height, 200);
  EXPECT_EQ(quarter.at(99, 0), 0xFF0000FFu); // top-left went to top-right
  EXPECT_EQ(quarter.at(50, 100), 0xFFFF0000u);

  // The diagonal of the square is 100 * 1.414, about 141. The corners of the new bounds lie
  // outside the turned picture and stay transparent.
  const PixelBuffer diamond = rotate_pixels(PixelBuffer(100, 100, 0xFF00FF00).view(), 45);
  EXPECT_EQ(diamond.width, 141);
  EXPECT_EQ(diamond.height, 141);
  EXPECT_EQ(diamond.at(0, 0), 0u);
  EXPECT_EQ(diamond.at(140, 140), 0u);
  EXPECT_EQ(diamond.at(70, 70), 0xFF00FF00u);
  EXPECT_TRUE(rotate_pixels(PixelBuffer().view(), 45).empty());
  EXPECT_TRUE(rotate_pixels(wide.view(), NAN).empty());
}

struct TurnDegreesCase {
  double degrees;
  int width, height;
  std::vector<uint32_t> rows; // empty: not checked
};

class TurnPixels : public testing::TestWithParam<TurnDegreesCase> {};
TEST_P(TurnPixels, QuarterTurnsAreExactAndNegativeOnesTurnBack) {
  // Angles are reduced to one turn: 450 acts as 90 and -90 as 270. Quarter turns only move pixels,
  // so no filter may touch them.
  const PixelBuffer out = turn_pixels(Numbered().view(), GetParam().degrees);
  EXPECT_EQ(out.width, GetParam().width);
  EXPECT_EQ(out.height, GetParam().height);
  if (!GetParam().rows.empty()) {
    EXPECT_EQ(out.pixels, GetParam().rows);
  }
}
// At 30 degrees the turned bounds are 3 * 0.866 + 2 * 0.5, about 3.6, by about 3.2. The expected 3
// x 3 shows that the fraction is cut off and not rounded.
INSTANTIATE_TEST_SUITE_P(Angles, TurnPixels,
                         testing::Values(TurnDegreesCase{0, 3, 2, {1, 2, 3, 4, 5, 6}},
                                         TurnDegreesCase{90, 2, 3, {4, 1, 5, 2, 6, 3}},
                                         TurnDegreesCase{450, 2, 3, {4, 1, 5, 2, 6, 3}},
                                         TurnDegreesCase{-90, 2, 3, {3, 6, 2, 5, 1, 4}},
                                         TurnDegreesCase{-180, 3, 2, {6, 5, 4, 3, 2, 1}},
                                         TurnDegreesCase{-360, 3, 2, {1, 2, 3, 4, 5, 6}},
                                         TurnDegreesCase{30, 3, 3, {}}));

TEST(Resample, DrawingBlendsWithOpacity) {
  PixelBuffer target(2, 1, 0xFF0000FF);
  // The translation puts the single source pixel on x 1, so pixel 0 must not change. At half
  // opacity, red over blue gives about 128 and 127.
  draw_pixels(mutable_view(target), PixelBuffer(1, 1, 0xFFFF0000).view(), Affine::translation(1, 0),
              Filter::Nearest, 0.5f);
  EXPECT_EQ(target.at(0, 0), 0xFF0000FFu);
  EXPECT_NEAR(static_cast<int>((target.at(1, 0) >> 16) & 0xFF), 128, 1);
  EXPECT_NEAR(static_cast<int>(target.at(1, 0) & 0xFF), 127, 1);
  draw_pixels(mutable_view(target), PixelBuffer(1, 1, 0xFFFF0000).view(), Affine::scaling(0, 1));
  EXPECT_EQ(target.at(0, 0), 0xFF0000FFu); // a singular transform draws nothing
}

TEST(Resample, FitSizeShrinksOnlyAndRoundsHalvesToEven) {
  int w = 1000, h = 500;
  // The smaller ratio decides: 128 / 1000 is 0.128, and 500 * 0.128 is 64. Both sides are changed
  // in place.
  fit_size(w, h, 128, 128);
  EXPECT_EQ(w, 128);
  EXPECT_EQ(h, 64);
  w = 64, h = 64;
  // Already within the box, so it is not enlarged to fill it.
  fit_size(w, h, 128, 128);
  EXPECT_EQ(w, 64);
  w = 640, h = 480;
  fit_size(w, h, 64, 64);
  EXPECT_EQ(h, 48);
  w = 5, h = 1000; // 0.5 rounds to 0, held at 1
  fit_size(w, h, 100, 100);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 100);
}

} // namespace
