// The colour controls' generated pictures: the 256 x 256 saturation/lightness square and a
// 20 x 256 hue strip filled through the HSL routine, against a loop that writes a computed grey
// into every pixel of the same two bitmaps. Goal: at most 3x.

#include "bench/ratio.h"
#include "vector/controls/kp_color_controls.h"
#include "vector/graphics/kp_bitmap.h"

#include <cstdint>

namespace {

constexpr int kSquare = 256;
constexpr int kStripWidth = 20;

void BM_ColorPictures(benchmark::State &state) {
  TkpBitmap square(kSquare, kSquare), strip(kStripWidth, kSquare);
  float hue = 0;
  for (auto _ : state) {
    FillSatLumPicture(square, hue);
    FillHuePicture(strip, true, 0.9f);
    hue = hue < 0.99f ? hue + 0.01f : 0; // a new hue each time, as a drag on the strip gives
    benchmark::DoNotOptimize(square.Bits());
    benchmark::DoNotOptimize(strip.Bits());
  }
}
BENCHMARK(BM_ColorPictures)->Unit(benchmark::kMicrosecond);

// The baseline: one computed grey per pixel of the same bitmaps.
void FillGrey(TkpBitmap &picture, uint32_t seed) {
  uint32_t *bits = picture.Bits();
  const int w = picture.Width(), h = picture.Height();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t v = (static_cast<uint32_t>(x) * 255u / static_cast<uint32_t>(w) + seed) & 0xFF;
      bits[y * w + x] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  picture.SetNeedUpdate(true);
}

void BM_GreyPictures(benchmark::State &state) {
  TkpBitmap square(kSquare, kSquare), strip(kStripWidth, kSquare);
  uint32_t seed = 0;
  for (auto _ : state) {
    FillGrey(square, seed);
    FillGrey(strip, seed);
    ++seed;
    benchmark::DoNotOptimize(square.Bits());
    benchmark::DoNotOptimize(strip.Bits());
  }
}
BENCHMARK(BM_GreyPictures)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_ColorPictures", "BM_GreyPictures", 3.0);

} // namespace
