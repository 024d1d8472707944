// Blur on toolkit bitmaps against one memcpy of the same pixels, in the same run: a 1920 x 1080
// picture at radius 10 and 30 (the cost must not grow with the radius), and the launcher's own
// case, its background shrunk to 200 pixels wide, at radius 30 and 60.

#include "bench/ratio.h"
#include "vector/core/kp_blur.h"
#include "vector/graphics/kp_bitmap.h"

#include <cstring>
#include <random>

namespace {

void Randomize(TkpBitmap &b) {
  std::mt19937 random(7);
  uint32_t *bits = b.Bits();
  for (size_t i = 0; i < static_cast<size_t>(b.Width()) * b.Height(); ++i)
    bits[i] = 0xFF000000u | (random() & 0xFFFFFF);
}

void BM_Copy(benchmark::State &state) {
  TkpBitmap source(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  TkpBitmap target(source.Width(), source.Height());
  Randomize(source);
  const size_t bytes = static_cast<size_t>(source.Width()) * source.Height() * 4;
  for (auto _ : state) {
    std::memcpy(target.Bits(), source.Bits(), bytes);
    benchmark::DoNotOptimize(target.Bits());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy)->Args({1920, 1080})->Args({200, 113});

void BM_Blur(benchmark::State &state) {
  TkpBitmap picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  Randomize(picture);
  const int radius = static_cast<int>(state.range(2));
  for (auto _ : state) {
    Blur(nullptr, &picture, radius);
    benchmark::DoNotOptimize(picture.Bits());
  }
}
BENCHMARK(BM_Blur)
    ->Args({1920, 1080, 10})
    ->Args({1920, 1080, 30})
    ->Args({200, 113, 30})
    ->Args({200, 113, 60})
    ->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/10", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30", "BM_Blur/1920/1080/10", 1.2);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/30", "BM_Copy/200/113", 0);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/60", "BM_Copy/200/113", 0);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/60", "BM_Blur/200/113/30", 1.2);

} // namespace
