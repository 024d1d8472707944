#pragma once
// A small, bounded set of worker threads for background work that must never compete with the
// UI: jobs wait in one queue and run in order on at most Threads workers, started as jobs come.
// With IdlePriority the workers run under the scheduler's idle class (SCHED_IDLE), so they take
// only time no other thread wants.
//
// Shutdown takes no new jobs, drops the queued ones unrun and waits for the running ones; it
// must not be called from a job. Jobs hand their results elsewhere themselves (run_on_ui_thread).

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

enum class WorkerPriority { Normal, Idle };

class IdleWorkers {
public:
  explicit IdleWorkers(int threads, WorkerPriority priority = WorkerPriority::Idle);
  ~IdleWorkers();
  IdleWorkers(const IdleWorkers &) = delete;
  IdleWorkers &operator=(const IdleWorkers &) = delete;

  // Queues Job; false (the job dropped unrun) after shutdown or when no worker can be started.
  // Any thread.
  bool submit(std::function<void()> job);
  // Waits until no job is queued or running. Not from a job.
  void wait_idle();
  void shutdown();

  int threads() const { return m_max_threads; }
  // Jobs running now, and the most that ever ran at once.
  int busy() const;
  int peak_busy() const;

private:
  void run();

  mutable std::mutex m_mutex;
  std::condition_variable m_wake, m_idle;
  std::deque<std::function<void()>> m_queue;
  std::vector<std::thread> m_workers;
  int m_max_threads;
  int m_waiting = 0; // workers waiting for a job
  int m_busy = 0, m_peak = 0;
  bool m_closed = false;
  WorkerPriority m_priority;
};

// Puts the calling thread under the idle scheduling class; false when the system refuses.
bool set_current_thread_idle_priority();

} // namespace plat
