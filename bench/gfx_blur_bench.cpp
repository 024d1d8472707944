// The blur against one memcpy of the same pixels: a 1920 x 1080 picture at two radii (the cost
// must not grow with the radius), on all cores and on one thread, and the launcher's own case,
// its background shrunk to 200 pixels wide before blurring. Then the same on a machine whose
// every core is busy: with 16 threads competing for the cores, sharing the blur among threads
// must not make it slower than one thread under the same load.

#include "bench/ratio.h"
#include "platform/gfx/blur.h"
#include "platform/parallel.h"

#include <atomic>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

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

// Threads that keep every core busy while they live.
class Competitors {
public:
  explicit Competitors(int count) {
    for (int i = 0; i < count; ++i)
      m_threads.emplace_back([this] {
        uint64_t spin = 0;
        while (!m_stop.load(std::memory_order_relaxed))
          benchmark::DoNotOptimize(++spin);
      });
  }
  ~Competitors() {
    m_stop = true;
    for (std::thread &t : m_threads)
      t.join();
  }

private:
  std::atomic<bool> m_stop{false};
  std::vector<std::thread> m_threads;
};

// Args: width, height, radius, threads (0: all cores), competing threads.
void BlurLoop(benchmark::State &state) {
  plat::PixelBuffer picture =
      Picture(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const int before = plat::set_parallel_threads(static_cast<int>(state.range(3)));
  const Competitors competitors(static_cast<int>(state.range(4)));
  for (auto _ : state) {
    plat::gfx::stack_blur(plat::gfx::mutable_view(picture), static_cast<int>(state.range(2)));
    benchmark::DoNotOptimize(picture.pixels.data());
  }
  plat::set_parallel_threads(before);
}

void BM_Blur(benchmark::State &state) { BlurLoop(state); }
BENCHMARK(BM_Blur)
    ->Args({1920, 1080, 10, 0, 0})
    ->Args({1920, 1080, 30, 0, 0})
    ->Args({200, 113, 30, 0, 0})
    ->Args({200, 113, 60, 0, 0})
    ->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/10/0/0", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30/0/0", "BM_Copy/1920/1080", 20.0);
TAMSEL_BENCH_RATIO("BM_Blur/1920/1080/30/0/0", "BM_Blur/1920/1080/10/0/0", 1.2);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/30/0/0", "BM_Copy/200/113", 0);
TAMSEL_BENCH_RATIO("BM_Blur/200/113/60/0/0", "BM_Blur/200/113/30/0/0", 1.2);

void BM_BlurOneThread(benchmark::State &state) { BlurLoop(state); }
BENCHMARK(BM_BlurOneThread)
    ->Args({1920, 1080, 10, 1, 0})
    ->Args({1920, 1080, 30, 1, 0})
    ->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BlurOneThread/1920/1080/10/1/0", "BM_Copy/1920/1080", 0);
TAMSEL_BENCH_RATIO("BM_BlurOneThread/1920/1080/30/1/0", "BM_Copy/1920/1080", 0);

// Every core busy: 16 competing threads, the blur on all cores and on one thread.
void BM_BlurBusy(benchmark::State &state) { BlurLoop(state); }
BENCHMARK(BM_BlurBusy)
    ->Args({1920, 1080, 30, 0, 16})
    ->Args({1920, 1080, 30, 1, 16})
    ->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BlurBusy/1920/1080/30/0/16", "BM_BlurBusy/1920/1080/30/1/16", 1.25);

} // namespace
