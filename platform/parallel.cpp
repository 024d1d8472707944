#include "platform/parallel.h"

#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace {

// Pieces per thread: enough that the threads the scheduler runs take over the share of one it
// keeps waiting, few enough that claiming stays cheap.
constexpr int kPiecesPerThread = 8;

class Pool {
public:
  // Makes workers until there are Count. Returns at once: the caller claims pieces itself, and
  // workers join in as they start.
  void Grow(int count) {
    std::lock_guard lock(m_mutex);
    for (; m_made < count; ++m_made)
      std::thread([this, index = m_made] { Serve(index); }).detach();
  }

  // Returns once every worker made runs: a thread still starting when the process ends is
  // caught half made (the leak checker reports what its start-up holds at that moment).
  void WaitStarted() {
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_started >= m_made; });
  }

  // Runs Work on pieces 0 .. Pieces - 1 on the caller and at most Helpers workers, and waits
  // for all of them.
  void Run(int pieces, int helpers, const std::function<void(int)> &work) {
    {
      std::lock_guard lock(m_mutex);
      ++m_round;
      m_work = &work;
      m_pieces = pieces;
      m_helpers = helpers;
      m_done.store(0);
      m_claims.store(static_cast<uint64_t>(m_round) << 32);
    }
    m_wake.notify_all();
    WorkOn(m_round, pieces, work); // the caller works too, and never waits for a wake-up
    std::unique_lock lock(m_mutex);
    m_finished.wait(lock, [&] { return m_done.load() == pieces; });
    m_work = nullptr;
  }

private:
  // Claims and runs pieces of round Round until none is left. A claim names its round, so a
  // worker that wakes late never takes a piece of the next one.
  void WorkOn(uint32_t round, int pieces, const std::function<void(int)> &work) {
    for (;;) {
      uint64_t claims = m_claims.load();
      int piece;
      do {
        piece = static_cast<int>(claims & 0xFFFFFFFFu);
        if (static_cast<uint32_t>(claims >> 32) != round || piece >= pieces)
          return;
      } while (!m_claims.compare_exchange_weak(claims, claims + 1));
      work(piece);
      if (m_done.fetch_add(1) + 1 == pieces) {
        std::lock_guard lock(m_mutex); // the caller checks under it: no lost wake-up
        m_finished.notify_all();
      }
    }
  }

  void Serve(int index) {
    std::unique_lock lock(m_mutex);
    ++m_started;
    m_finished.notify_all();
    uint32_t seen = 0;
    for (;;) {
      m_wake.wait(lock, [&] { return m_round != seen && m_work && index < m_helpers; });
      seen = m_round;
      // The round's work stays alive while any of its pieces is unclaimed or running.
      const std::function<void(int)> *work = m_work;
      const int pieces = m_pieces;
      lock.unlock();
      WorkOn(seen, pieces, *work);
      lock.lock();
    }
  }

  std::mutex m_mutex;
  std::condition_variable m_wake, m_finished;
  const std::function<void(int)> *m_work = nullptr;
  int m_pieces = 0, m_helpers = 0, m_made = 0, m_started = 0;
  uint32_t m_round = 0;
  std::atomic<uint64_t> m_claims{0}; // the round above the next unclaimed piece
  std::atomic<int> m_done{0};
};

// One pool per process, kept for its life (workers block in it until exit); one caller at a
// time.
struct Shared {
  std::mutex run;
  Pool *pool = nullptr;
  pid_t owner = 0;
  std::vector<Pool *> inherited; // a parent's pools, kept reachable in a forked child
  // The pool and its process as a fork sees them, without taking Run (the forking thread may
  // hold it).
  std::atomic<Pool *> fork_pool{nullptr};
  std::atomic<pid_t> fork_owner{0};
};

Shared &TheShared() {
  static Shared *shared = new Shared;
  return *shared;
}

std::atomic<int> chosen_threads{0};

int Threads() {
  const int chosen = chosen_threads.load();
  if (chosen > 0)
    return chosen;
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 16u));
}

} // namespace

int set_parallel_threads(int threads) {
  return chosen_threads.exchange(std::clamp(threads, 0, 64));
}

void parallel_for(int count, int min_per_slice, const std::function<void(int, int)> &work) {
  if (count <= 0)
    return;
  const int threads = Threads();
  const int pieces = std::min(threads * kPiecesPerThread, count / std::max(1, min_per_slice));
  if (threads <= 1 || pieces <= 1) {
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
    shared.pool = new Pool;
    shared.owner = getpid();
    shared.fork_pool = shared.pool;
    shared.fork_owner = shared.owner;
    // A fork waits for workers still starting: a thread caught half-made leaves the child with
    // locks nobody releases (the sanitizers' runtime takes some while a thread starts).
    static const bool waits_at_fork = pthread_atfork(
                                          [] {
                                            Shared &s = TheShared();
                                            Pool *pool = s.fork_pool.load();
                                            if (pool && s.fork_owner.load() == getpid())
                                              pool->WaitStarted();
                                          },
                                          nullptr, nullptr) == 0;
    (void)waits_at_fork;
    static const bool waits_at_exit = std::atexit([] {
                                        Shared &s = TheShared();
                                        if (s.pool && s.owner == getpid())
                                          s.pool->WaitStarted();
                                      }) == 0;
    (void)waits_at_exit;
  }
  const int helpers = std::min(threads, pieces) - 1;
  shared.pool->Grow(helpers);
  shared.pool->Run(pieces, helpers, [&](int piece) {
    work(static_cast<int>(int64_t{count} * piece / pieces),
         static_cast<int>(int64_t{count} * (piece + 1) / pieces));
  });
}

} // namespace plat
