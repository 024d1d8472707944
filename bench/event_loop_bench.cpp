/*
 * Measures what posting messages and running timers cost on a single thread. The first pair sends
 * a million numbered messages through a bare deque and through the event loop, adding up the
 * numbers on both sides so that the work per message is the same. The other two benchmarks give a
 * loop 10,000 timers, either to fire them while a manual clock steps forward or to arm and kill
 * them without dispatching anything.
 */
#include "bench/ratio.h"
#include "platform/event_loop.h"

#include <deque>

namespace {

constexpr int kMessages = 1'000'000;

// Baseline: the same messages through a bare std::deque, consumed by a plain call.
void BM_PlainQueuePushPop(benchmark::State &state) {
  std::deque<plat::Message> queue;
  int64_t sum = 0;
  for (auto _ : state) {
    for (int i = 0; i < kMessages; ++i)
      queue.push_back({1, 0x400, static_cast<uint64_t>(i), 0});
    while (!queue.empty()) {
      sum += static_cast<int64_t>(queue.front().wparam);
      queue.pop_front();
    }
    // The sum runs on over all iterations. One pass adds 499,999,500,000, so an int64_t has room
    // for millions of passes.
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PlainQueuePushPop)->Unit(benchmark::kMillisecond);

void BM_PostAndDispatch(benchmark::State &state) {
  plat::EventLoop loop;
  int64_t sum = 0;
  const plat::Handle target = loop.create_target([&](const plat::Message &m) {
    sum += static_cast<int64_t>(m.wparam);
    return int64_t{0};
  });
  for (auto _ : state) {
    // Everything is posted before anything is dispatched, so the queue grows a million messages
    // deep, as in the baseline.
    for (int i = 0; i < kMessages; ++i)
      loop.post(target, 0x400, static_cast<uint64_t>(i));
    loop.process_messages();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAndDispatch)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_PostAndDispatch", "BM_PlainQueuePushPop", 5.0);

// 10,000 live timers with intervals spread over 10..109 ms, on a manual clock stepped by 10 ms:
// the cost per step of finding and firing the due ones.
void BM_TenThousandLiveTimers(benchmark::State &state) {
  // Locals are destroyed in reverse order, so the loop goes first, then the scope, and the clock
  // outlives both.
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  plat::EventLoop loop;
  int64_t fired = 0;
  const plat::Handle target = loop.create_target([&](const plat::Message &) {
    ++fired;
    return int64_t{0};
  });
  // Timer 237 gets 10 + 37 = 47 ms. Each of the 100 intervals is shared by 100 timers.
  for (uint64_t i = 0; i < 10'000; ++i)
    loop.set_timer(target, i, plat::Millis(10 + static_cast<int>(i % 100)));
  for (auto _ : state) {
    clock.advance(plat::Millis(10));
    loop.process_messages();
  }
  state.counters["fired_per_step"] =
      benchmark::Counter(static_cast<double>(fired), benchmark::Counter::kAvgIterations);
  // An item is one fired timer, not one clock step.
  state.SetItemsProcessed(fired);
}
BENCHMARK(BM_TenThousandLiveTimers)->Unit(benchmark::kMicrosecond);

// Arming and killing 10,000 timers.
void BM_SetAndKillTenThousandTimers(benchmark::State &state) {
  plat::EventLoop loop;
  const plat::Handle target = loop.create_target([](const plat::Message &) { return int64_t{0}; });
  for (auto _ : state) {
    for (uint64_t i = 0; i < 10'000; ++i)
      loop.set_timer(target, i, plat::Millis(10 + static_cast<int>(i % 100)));
    for (uint64_t i = 0; i < 10'000; ++i)
      loop.kill_timer(target, i);
  }
  state.SetItemsProcessed(state.iterations() * 10'000);
}
BENCHMARK(BM_SetAndKillTenThousandTimers)->Unit(benchmark::kMicrosecond);

} // namespace
