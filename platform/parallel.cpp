#include "platform/parallel.h"

#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

class Pool {
public:
  // Returns once every worker runs: a thread still starting when the process ends is caught
  // half made (the leak checker reports what its start-up holds at that moment).
  explicit Pool(int workers) {
    for (int i = 0; i < workers; ++i)
      std::thread([this] { Serve(); }).detach();
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_started == workers; });
  }

  // Runs Slices calls of Work, the caller taking its share, and waits for all of them.
  void Run(int slices, const std::function<void(int)> &work) {
    std::unique_lock lock(m_mutex);
    m_work = &work;
    m_slices = slices;
    m_next = 0;
    m_done = 0;
    ++m_round;
    m_wake.notify_all();
    while (m_next < m_slices) { // the caller works too
      const int slice = m_next++;
      lock.unlock();
      work(slice);
      lock.lock();
      ++m_done;
    }
    m_finished.wait(lock, [this] { return m_done == m_slices; });
    m_work = nullptr;
  }

private:
  void Serve() {
    std::unique_lock lock(m_mutex);
    ++m_started;
    m_finished.notify_all();
    uint64_t seen = 0;
    for (;;) {
      m_wake.wait(lock, [&] { return m_round != seen && m_work && m_next < m_slices; });
      seen = m_round;
      while (m_work && m_next < m_slices) {
        const int slice = m_next++;
        const std::function<void(int)> *work = m_work;
        lock.unlock();
        (*work)(slice);
        lock.lock();
        if (++m_done == m_slices)
          m_finished.notify_one();
      }
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  const std::function<void(int)> *m_work = nullptr;
  int m_slices = 0, m_next = 0, m_done = 0, m_started = 0;
  uint64_t m_round = 0;
};

// One pool per process, kept for its life (workers block in it until exit); one caller at a
// time.
struct Shared {
  std::mutex run;
  Pool *pool = nullptr;
  pid_t owner = 0;
  std::vector<Pool *> inherited; // a parent's pools, kept reachable in a forked child
};

Shared &TheShared() {
  static Shared *shared = new Shared;
  return *shared;
}

int Cores() { return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)); }

} // namespace

void parallel_for(int count, int min_per_slice, const std::function<void(int, int)> &work) {
  if (count <= 0)
    return;
  const int slices = std::min(Cores(), count / std::max(1, min_per_slice));
  if (slices <= 1) {
    work(0, count);
    return;
  }
  Shared &shared = TheShared();
  std::unique_lock lock(shared.run, std::try_to_lock);
  if (!lock.owns_lock()) { // another thread is using the workers: do it here
    work(0, count);
    return;
  }
  if (!shared.pool || shared.owner != getpid()) {
    if (shared.pool)
      shared.inherited.push_back(shared.pool); // a forked child's copy has no workers behind it
    shared.pool = new Pool(Cores() - 1);
    shared.owner = getpid();
  }
  shared.pool->Run(slices, [&](int slice) {
    work(static_cast<int>(int64_t{count} * slice / slices),
         static_cast<int>(int64_t{count} * (slice + 1) / slices));
  });
}

} // namespace plat
