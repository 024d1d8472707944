// Blur on bitmaps: the exact values around a one-pixel dot, pictures smaller than the radius,
// huge radii from settings and streams, and bad input.

#include "platform/gfx/blur.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

// Two tent passes straight from the definition: every tap summed, edges clamped, each pass
// truncated.
std::vector<uint32_t> Reference(const std::vector<uint32_t> &in, int w, int h, int64_t r) {
  auto pass = [&](const std::vector<uint32_t> &src, bool rows) {
    std::vector<uint32_t> out(src.size());
    // The tent's weights r + 1 - |k| add up to (r + 1) squared: for r = 1 they are 1, 2, 1 and the
    // divisor is 4. The sums are 64-bit because at r = 100'000 the divisor alone is about 10^10,
    // past 32 bits.
    const int64_t divisor = (r + 1) * (r + 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint32_t word = 0;
        for (int c = 0; c < 4; ++c) {
          int64_t sum = 0;
          for (int64_t k = -r; k <= r; ++k) {
            // Taps outside the picture repeat the edge pixel, so a radius larger than the picture
            // needs no case of its own.
            const int64_t sx = rows ? std::clamp<int64_t>(x + k, 0, w - 1) : x;
            const int64_t sy = rows ? y : std::clamp<int64_t>(y + k, 0, h - 1);
            sum += (r + 1 - (k < 0 ? -k : k)) * ((src[sy * w + sx] >> (8 * c)) & 0xFF);
          }
          word |= static_cast<uint32_t>(sum / divisor) << (8 * c);
        }
        out[static_cast<size_t>(y) * w + x] = word;
      }
    return out;
  };
  // Rows first, then columns. Both passes truncate, so the order can show in the last bit and has
  // to match the blur under test.
  return pass(pass(in, true), false);
}

std::vector<uint32_t> Words(const TkpBitmap &b) {
  return {b.Bits(), b.Bits() + static_cast<size_t>(b.Width()) * b.Height()};
}

void Fill(TkpBitmap &b, const std::vector<uint32_t> &words) {
  std::copy(words.begin(), words.end(), b.Bits());
}

TEST(Blur, AWhiteDotBecomesTheTentPatch) {
  TkpBitmap b(7, 7);
  // The dot sits three pixels from each edge. Radius 1 reaches only one pixel, so edge clamping
  // plays no part in the patch.
  b.GetRowBits(3)[3] = 0xFFFFFFFFu;
  Blur(nullptr, &b, 1);
  // Pass 1 gives 510 div 4 = 127 at the dot, pass 2 254 div 4 = 63.
  const uint32_t expected[3][3] = {{0x0F0F0F0F, 0x1F1F1F1F, 0x0F0F0F0F},
                                   {0x1F1F1F1F, 0x3F3F3F3F, 0x1F1F1F1F},
                                   {0x0F0F0F0F, 0x1F1F1F1F, 0x0F0F0F0F}};
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      const bool patch = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      EXPECT_EQ(b.Pixels(x, y), patch ? expected[y - 2][x - 2] : 0u) << x << "," << y;
    }
}

TEST(Blur, RadiusZeroAndBadInputChangeNothing) {
  TkpBitmap b(4, 3);
  b.GetRowBits(1)[2] = 0xFF102030u;
  const std::vector<uint32_t> before = Words(b);
  // INT_MIN is listed apart from -1 because it has no positive counterpart in an int, so code that
  // negates the radius would overflow.
  for (int radius : {0, -1, INT_MIN})
    Blur(nullptr, &b, radius);
  EXPECT_EQ(Words(b), before);
  Blur(nullptr, nullptr, 3); // no bitmap
  TkpBitmap empty;
  Blur(nullptr, &empty, 3);
  EXPECT_TRUE(empty.IsEmpty());
}

TEST(Blur, AUniformPictureStaysAtAnyRadius) {
  TkpBitmap b(9, 5);
  b.Clear(0x80406080u);
  const std::vector<uint32_t> before = Words(b);
  // With equal pixels each sum is the value times the divisor, so the truncating division loses
  // nothing and the words must match exactly.
  for (int radius : {1, 4, 50, 100'000, INT_MAX}) {
    Blur(nullptr, &b, radius);
    EXPECT_EQ(Words(b), before) << radius;
  }
}

struct RadiusCase {
  int w, h, radius;
};
class BlurRadius : public testing::TestWithParam<RadiusCase> {};

// Radii larger than the picture, on both sides, up to the ones a settings file or a streamed
// bevel Size can carry.
TEST_P(BlurRadius, MatchesTheDefinition) {
  const RadiusCase c = GetParam();
  TkpBitmap b(c.w, c.h);
  std::vector<uint32_t> words(static_cast<size_t>(c.w) * c.h);
  uint32_t seed = 12345;
  for (uint32_t &word : words) {
    // A fixed seed and wrapping unsigned arithmetic give the same picture in each run. The | 1
    // below keeps the alpha from being zero.
    seed = seed * 1103515245u + 12345u;
    const uint32_t a = (seed >> 24) | 1;
    const uint32_t rgb = seed & 0xFFFFFF;
    // Premultiplied: no colour byte above the alpha.
    word = a << 24 | std::min((rgb >> 16) & 0xFF, a) << 16 | std::min((rgb >> 8) & 0xFF, a) << 8 |
           std::min(rgb & 0xFF, a);
  }
  Fill(b, words);
  Blur(nullptr, &b, c.radius);
  // The reference sums every tap, so its time grows with the radius: 100'000 on 5 x 4 pixels
  // already takes about 32 million taps.
  EXPECT_EQ(Words(b), Reference(words, c.w, c.h, c.radius));
}
INSTANTIATE_TEST_SUITE_P(Sizes, BlurRadius,
                         testing::Values(RadiusCase{3, 2, 10}, RadiusCase{1, 1, 5},
                                         RadiusCase{12, 1, 40}, RadiusCase{1, 9, 3},
                                         RadiusCase{5, 4, 100'000}, RadiusCase{16, 16, 7}));

TEST(Blur, RadiiBeyondTheBoundBlurWithTheBound) {
  TkpBitmap a(6, 3), b(6, 3);
  for (int i = 0; i < 18; ++i)
    a.Bits()[i] = b.Bits()[i] = (i % 5 == 0) ? 0xFFFFFFFFu : 0x40102030u;
  Blur(nullptr, &a, INT_MAX);
  Blur(nullptr, &b, plat::gfx::kMaxBlurRadius);
  EXPECT_EQ(Words(a), Words(b));
}

TEST(Blur, WithoutAlphaTheAlphaStaysAndColoursStayBelowIt) {
  TkpBitmap b(5, 1);
  b.Bits()[0] = 0xFFFFFFFFu;
  b.Bits()[1] = 0x10000000u;
  // At radius 2 the plain tent gives pixel 1 a colour of 3 * 255 / 9 = 85, because the white pixel
  // counts once for itself and once as the clamped edge. Its alpha stays 16, so the colour must be
  // cut to 16 or less.
  Blur(nullptr, &b, 2, false);
  EXPECT_EQ(b.Pixels(1, 0) >> 24, 0x10u);
  for (int x = 0; x < 5; ++x) {
    const uint32_t p = b.Pixels(x, 0);
    EXPECT_LE((p >> 16) & 0xFF, p >> 24);
  }
  EXPECT_EQ(b.Pixels(4, 0) >> 24, 0u);
}

TEST(Blur, NotifiesTheHolder) {
  TkpBitmap b(3, 3);
  int changes = 0;
  b.OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  Blur(nullptr, &b, 1);
  // One notification for the whole blur, not one for each pass.
  EXPECT_EQ(changes, 1);
  EXPECT_TRUE(b.NeedUpdate());
}

} // namespace
