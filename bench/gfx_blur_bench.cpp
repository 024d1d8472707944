// The blur against one memcpy of the same pixels: a 1920 x 1080 picture at two radii (the cost
// must not grow with the radius), and the launcher's own case, its background shrunk to 200
// pixels wide before blurring.

#include "bench/ratio.h"
#include "platform/gfx/blur.h"

#include <cstring>
#include <random>

namespace {

plat::PixelBuffer Picture(int w, int h) {
  plat::PixelBuffer b(w, h);
  std::mt19937 random(7);
  for (uint32_t &p : b.pixels)
    p = 0xFF000000u | (random() & 0xFFFFFF);
  return b;
}

void BM_Copy(benchmark::State &state) {
  const plat::PixelBuffer source =
      Picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  plat::PixelBuffer target = source;
  for (auto _ : state) {
    std::memcpy(target.pixels.data(), source.pixels.data(), source.pixels.size() * 4);
    benchmark::DoNotOptimize(target.pixels.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Copy)->Args({1920, 1080})->Args({200, 113});

void BM_Blur(benchmark::State &state) {
  plat::PixelBuffer picture =
      Picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    plat::gfx::stack_blur(plat::gfx::mutable_view(picture), static_cast<int>(state.range(2)));
    benchmark::DoNotOptimize(picture.pixels.data());
  }
}
BENCHMARK(BM_Blur)
    ->Args({1920, 1080, 10})
    ->Args({1920, 1080, 30})
    ->Args({200, 113, 30})
    ->Args({200, 113, 60})
    ->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/10", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30", "BM_Blur/1920/1080/10", 1.2);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/30", "BM_Copy/200/113", 0);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/60", "BM_Blur/200/113/30", 1.2);

} // namespace
