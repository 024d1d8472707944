#pragma once
// Ratios between benchmarks of one run: after all benchmarks ran, the harness prints the
// time per iteration of each registered benchmark divided by that of its baseline, each the
// median over the repetitions (--benchmark_repetitions).

#include <benchmark/benchmark.h>

namespace tamsel_bench {

// Goal: the largest acceptable ratio, or 0 for none. Returns a value for static registration.
int RegisterRatio(const char *name, const char *baseline, double goal);

} // namespace tamsel_bench

#define TAMSEL_BENCH_CONCAT2(a, b) a##b
#define TAMSEL_BENCH_CONCAT(a, b) TAMSEL_BENCH_CONCAT2(a, b)
// TAMSEL_BENCH_RATIO("BM_Post", "BM_PlainQueue", 5.0);
#define TAMSEL_BENCH_RATIO(name, baseline, goal)                                                   \
  [[maybe_unused]] static const int TAMSEL_BENCH_CONCAT(tamsel_ratio_, __LINE__) =                 \
      ::tamsel_bench::RegisterRatio(name, baseline, goal)
