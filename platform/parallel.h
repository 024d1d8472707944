#pragma once
// Work shared among the machine's cores: a fixed set of worker threads made on first use (and
// made anew in a forked child, which inherits none), so that pixel loops run in parallel without
// starting threads per call.

#include <cstdint>
#include <functional>

namespace plat {

// Calls Work(first, end) on disjoint slices that together cover [0, Count), and returns when all
// are done. The range is cut into many small pieces that the calling thread and whichever
// workers are free claim one at a time, so a worker that a busy machine keeps waiting holds up
// at most one piece: the call is never much slower than the calling thread alone. Fewer than
// MinPerSlice items per piece are not worth a thread: small counts run on the calling thread
// alone, and so does a call made while the workers are busy with another (from another thread,
// or from inside Work). Which thread runs a piece must not change its result.
void parallel_for(int count, int min_per_slice,
                  const std::function<void(int first, int end)> &work);

// The number of threads parallel_for uses at most, the calling thread included: Threads of 1 or
// more sets it (tests and benchmarks compare thread counts), 0 goes back to the machine's cores
// (at most 16). Returns the previous setting. Not to be called while a parallel_for runs.
int set_parallel_threads(int threads);

} // namespace plat
