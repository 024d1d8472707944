/*
 * Checks that parallel_for splits a range into slices that cover it exactly, for many counts,
 * slice sizes and thread counts. It also checks calls from two threads at once, calls nested
 * inside slices, and calls in a forked child. Slices may run on different threads, so results are
 * gathered in atomics and read after parallel_for has returned.
 */
#include "platform/parallel.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

// Every item is visited exactly once, whatever the count and the slice size.
void ExpectEachItemOnce(int count, int min_per_slice) {
  std::vector<std::atomic<int>> visits(static_cast<size_t>(count));
  plat::parallel_for(count, min_per_slice, [&](int first, int end) {
    ASSERT_LE(0, first);
    ASSERT_LE(first, end);
    ASSERT_LE(end, count);
    for (int i = first; i < end; ++i)
      ++visits[static_cast<size_t>(i)];
  });
  for (int i = 0; i < count; ++i)
    ASSERT_EQ(visits[static_cast<size_t>(i)], 1) << count << "/" << min_per_slice << " @" << i;
}

TEST(ParallelFor, CoversEveryItemOnce) {
  for (int count : {0, 1, 2, 15, 16, 17, 1000, 100'003})
    for (int min_per_slice : {0, 1, 7, 1 << 20})
      ExpectEachItemOnce(count, min_per_slice);
}

TEST(ParallelFor, CoversEveryItemOnceAtAnyThreadCount) {
  for (int threads : {1, 2, 3, 16, 40}) {
    // The thread count is process-wide state; the call returns the old one, which is put back
    // before the next round.
    const int before = plat::set_parallel_threads(threads);
    for (int count : {1, 17, 1000, 100'003})
      ExpectEachItemOnce(count, 1);
    plat::set_parallel_threads(before);
  }
}

TEST(ParallelFor, CallsFromSeveralThreadsAndFromInsideWorkAllComplete) {
  std::atomic<long> total{0};
  auto job = [&] {
    for (int round = 0; round < 50; ++round)
      plat::parallel_for(64, 1, [&](int first, int end) {
        // The nested call covers its slice again, so each round adds 64 and two threads of 50
        // rounds reach 6400. Waiting for a free worker from inside a worker could hang here.
        plat::parallel_for(end - first, 1, [&](int a, int b) { total += b - a; });
      });
  };
  std::thread other(job);
  job();
  other.join();
  EXPECT_EQ(total, 2L * 50 * 64);
}

TEST(ParallelFor, AForkedChildGetsWorkersOfItsOwn) {
  ExpectEachItemOnce(10'000, 1); // the parent's workers exist now
  // fork copies only the calling thread, so the child inherits the memory that describes the
  // workers but not the workers themselves. Waiting for those would never end.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> sum{0};
    plat::parallel_for(10'000, 1, [&](int first, int end) { sum += end - first; });
    // The exit status carries the result, because a failed expectation in the child would not
    // reach the parent. _exit also skips the exit handlers and buffered output copied from the
    // parent.
    _exit(sum == 10'000 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

} // namespace
