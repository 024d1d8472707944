#pragma once
// Work shared among the machine's cores: a fixed set of worker threads made on first use (and
// made anew in a forked child, which inherits none), so that pixel loops run in parallel without
// starting threads per call.

#include <cstdint>
#include <functional>

namespace plat {

// Calls Work(first, end) on disjoint slices that together cover [0, Count), on the calling
// thread and the workers, and returns when all are done. Fewer than MinPerSlice items per slice
// are not worth a thread: small counts run on the calling thread alone, and so does a call made
// while the workers are busy with another (from another thread, or from inside Work).
void parallel_for(int count, int min_per_slice,
                  const std::function<void(int first, int end)> &work);

} // namespace plat
