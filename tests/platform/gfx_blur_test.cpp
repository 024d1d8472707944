/*
 * Compares stack_blur with a slow blur that sums every tap directly and must match it bit for bit.
 * Noise makes repeatable premultiplied pictures, ReferenceBlur gives the expected pixels, and the
 * cases vary size, radius, alpha handling and thread count. The remaining tests check what must
 * hold by itself: hand-worked values, uniform pictures staying as they are, radii clamped at both
 * ends, and colours that never exceed their alpha.
 */
#include "platform/gfx/blur.h"

#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using plat::PixelBuffer;
using plat::gfx::mutable_view;
using plat::gfx::stack_blur;

// The blur written out directly: every tap summed, edges clamped, each pass truncated.
PixelBuffer ReferenceBlur(const PixelBuffer &in, int64_t r, bool with_alpha) {
  const int w = in.width, h = in.height, channels = with_alpha ? 4 : 3;
  // The sum of the tent's weights: for r = 1 they are 1, 2, 1 and the sum is 4. It needs 64 bits,
  // since a radius of 100,000 gives about 10^10.
  const int64_t d = (r + 1) * (r + 1);
  std::vector<uint32_t> rows(in.pixels.size());
  auto weight = [r](int64_t k) { return r + 1 - (k < 0 ? -k : k); };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t out = 0;
      for (int c = 0; c < channels; ++c) {
        int64_t sum = 0;
        for (int64_t k = -r; k <= r; ++k)
          sum += weight(k) *
                 ((in.at(static_cast<int>(std::clamp<int64_t>(x + k, 0, w - 1)), y) >> (8 * c)) &
                  0xFF);
        // Truncated to a byte before the column pass reads it. Rounding here, or dividing once
        // after both passes, would give other bits than those expected.
        out |= static_cast<uint32_t>(sum / d) << (8 * c);
      }
      rows[static_cast<size_t>(y) * w + x] = out;
    }
  PixelBuffer result = in;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint32_t out = 0;
      for (int c = 0; c < channels; ++c) {
        int64_t sum = 0;
        for (int64_t k = -r; k <= r; ++k)
          sum += weight(k) *
                 ((rows[static_cast<size_t>(std::clamp<int64_t>(y + k, 0, h - 1)) * w + x] >>
                   (8 * c)) &
                  0xFF);
        out |= static_cast<uint32_t>(sum / d) << (8 * c);
      }
      // The alpha is taken from the source, so a blurred colour can exceed it: a clear pixel
      // beside a white one gets 63 from the row pass at radius 1. Each colour is cut to the alpha
      // to stay validly premultiplied.
      if (!with_alpha) {
        const uint32_t alpha = in.at(x, y) >> 24;
        for (int c = 0; c < 3; ++c)
          if (((out >> (8 * c)) & 0xFF) > alpha)
            out = (out & ~(0xFFu << (8 * c))) | (alpha << (8 * c));
        out |= alpha << 24;
      }
      result.at(x, y) = out;
    }
  return result;
}

// The same seed gives the same picture, as the standard fixes the output of mt19937. Drawing each
// colour modulo a + 1 keeps it between 0 and the alpha.
PixelBuffer Noise(int w, int h, unsigned seed) {
  std::mt19937 random(seed);
  PixelBuffer b(w, h);
  for (uint32_t &p : b.pixels) {
    const uint32_t a = random() & 0xFF;
    uint32_t word = a << 24;
    for (int c = 0; c < 3; ++c)
      word |= static_cast<uint32_t>(random() % (a + 1)) << (8 * c); // premultiplied
    p = word;
  }
  return b;
}

TEST(Blur, AWhiteDotSpreadsIntoTheTentValues) {
  PixelBuffer b(5, 5, 0);
  b.at(2, 2) = 0xFFFFFFFF;
  stack_blur(mutable_view(b), 1);
  // Rows: 255 * 2 div 4 = 127 at the centre, 63 beside it; columns: the same again.
  const uint32_t centre = 63, side = 31, corner = 15;
  // Copies the value into all four bytes, alpha included, as a white dot has equal channels: 31
  // gives 0x1F1F1F1F.
  auto grey = [](uint32_t v) { return v * 0x01010101u; };
  EXPECT_EQ(b.at(2, 2), grey(centre));
  // 127 / 4 = 31 above and below the centre, and 63 * 2 / 4 = 31 to its left and right. The
  // corners get 63 / 4 = 15.
  for (auto [x, y] : {std::pair{1, 2}, {3, 2}, {2, 1}, {2, 3}})
    EXPECT_EQ(b.at(x, y), grey(side)) << x << "," << y;
  for (auto [x, y] : {std::pair{1, 1}, {3, 1}, {1, 3}, {3, 3}})
    EXPECT_EQ(b.at(x, y), grey(corner)) << x << "," << y;
  EXPECT_EQ(b.at(0, 0), 0u);
  EXPECT_EQ(b.at(4, 2), 0u);
}

struct BlurCase {
  int width, height, radius;
  bool with_alpha;
};

class BlurMatchesTheDirectSum : public testing::TestWithParam<BlurCase> {};

TEST_P(BlurMatchesTheDirectSum, ForEveryPixel) {
  const BlurCase &c = GetParam();
  // The seed comes from the case itself, so a failing case can be repeated: 17 wide with radius 4
  // gives 17 * 31 + 4 = 531.
  PixelBuffer b = Noise(c.width, c.height, static_cast<unsigned>(c.width * 31 + c.radius));
  const PixelBuffer expected = ReferenceBlur(b, c.radius, c.with_alpha);
  stack_blur(mutable_view(b), c.radius, c.with_alpha);
  EXPECT_EQ(b.pixels, expected.pixels);
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlurMatchesTheDirectSum,
                         testing::Values(BlurCase{1, 1, 1, true}, BlurCase{1, 9, 2, true},
                                         BlurCase{9, 1, 3, true}, BlurCase{17, 11, 1, true},
                                         BlurCase{17, 11, 4, false},
                                         BlurCase{13, 7, 6, true}, // wider than the short side
                                         BlurCase{6, 5, 40, true}, // wider than both sides
                                         BlurCase{4, 3, 100'000, true},
                                         BlurCase{400, 400, 10, true})); // many rows and columns

// The same bits whatever the number of threads that share the picture: pieces of rows and of
// column groups, odd sides, alpha kept or blurred, a radius beyond the piece sizes, and a small
// picture that the calling thread blurs alone.
TEST(Blur, GivesTheSameBitsAtAnyThreadCount) {
  struct Case {
    int width, height, radius;
    bool with_alpha;
  };
  for (const Case &c : {Case{1029, 531, 10, true}, Case{531, 1029, 3, false},
                        Case{2051, 263, 60, true}, Case{437, 301, 5, true}}) {
    const PixelBuffer source = Noise(c.width, c.height, static_cast<unsigned>(c.radius));
    const PixelBuffer expected = ReferenceBlur(source, c.radius, c.with_alpha);
    for (int threads : {1, 2, 16}) {
      // The thread count is shared by the whole process, so the old one is put back right after
      // the blur and doesn't leak into later tests.
      const int before = plat::set_parallel_threads(threads);
      PixelBuffer b = source;
      stack_blur(mutable_view(b), c.radius, c.with_alpha);
      plat::set_parallel_threads(before);
      EXPECT_EQ(b.pixels, expected.pixels)
          << c.width << "x" << c.height << " r" << c.radius << " at " << threads << " threads";
    }
  }
}

// The alpha-only blur gives the alpha bytes the full blur gives them, and colour bytes of 0, for
// pictures the calling thread blurs alone and shared ones, and a radius beyond the narrow sums.
TEST(Blur, AlphaAloneMatchesTheFullBlursAlpha) {
  struct Case {
    int width, height, radius;
  };
  for (const Case &c :
       {Case{1, 1, 1}, Case{17, 11, 4}, Case{6, 5, 40}, Case{1029, 531, 10}, Case{9, 7, 3000}}) {
    const PixelBuffer source = Noise(c.width, c.height, static_cast<unsigned>(c.radius));
    PixelBuffer full = source, alpha = source;
    stack_blur(mutable_view(full), c.radius);
    plat::gfx::stack_blur_alpha(mutable_view(alpha), c.radius);
    // Drops the full blur's colour bytes, because the alpha-only blur leaves zeros there.
    for (uint32_t &p : full.pixels)
      p &= 0xFF000000u;
    EXPECT_EQ(alpha.pixels, full.pixels) << c.width << "x" << c.height << " r" << c.radius;
  }
  PixelBuffer unchanged = Noise(4, 4, 1);
  const PixelBuffer before = unchanged;
  // Radius 0 returns before anything is written: the colour bytes survive here, though a real blur
  // clears them.
  plat::gfx::stack_blur_alpha(mutable_view(unchanged), 0);
  EXPECT_EQ(unchanged.pixels, before.pixels);
}

// Clamped edges repeat the same colour and the weights add up to the divisor, so v * d / d returns
// v without loss even at a huge radius.
TEST(Blur, LeavesUniformPicturesAndRadiusZeroAlone) {
  for (int radius : {0, 1, 7, 250, 100'000}) {
    PixelBuffer b(23, 9, 0x80402010);
    stack_blur(mutable_view(b), radius);
    EXPECT_EQ(b.pixels, std::vector<uint32_t>(23 * 9, 0x80402010)) << radius;
  }
  PixelBuffer noise = Noise(8, 8, 3);
  const PixelBuffer before = noise;
  stack_blur(mutable_view(noise), 0);
  stack_blur(mutable_view(noise), -5);
  EXPECT_EQ(noise.pixels, before.pixels);
  PixelBuffer empty;
  stack_blur(mutable_view(empty), 3); // nothing to do, nothing to crash
}

// INT32_MAX would overflow in r + 1, so a radius has to be cut to the bound before any arithmetic.
TEST(Blur, RadiiBeyondTheBoundBlurAsTheBound) {
  PixelBuffer a = Noise(5, 4, 11), b = a;
  stack_blur(mutable_view(a), plat::gfx::kMaxBlurRadius);
  stack_blur(mutable_view(b), INT32_MAX);
  EXPECT_EQ(a.pixels, b.pixels);
}

// Checks the two promises of the mode without alpha, independently of ReferenceBlur: alpha bytes
// stay as they were, and no colour byte is above its alpha.
TEST(Blur, WithoutAlphaKeepsTheAlphaAndAValidPremultipliedColour) {
  PixelBuffer b = Noise(12, 10, 5);
  const PixelBuffer before = b;
  stack_blur(mutable_view(b), 3, false);
  for (size_t i = 0; i < b.pixels.size(); ++i) {
    const uint32_t alpha = b.pixels[i] >> 24;
    EXPECT_EQ(alpha, before.pixels[i] >> 24);
    for (int c = 0; c < 3; ++c)
      EXPECT_LE((b.pixels[i] >> (8 * c)) & 0xFF, alpha);
  }
}

} // namespace
