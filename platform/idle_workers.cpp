/*
 * Runs queued jobs on worker threads that are started only when a submitted job finds too few
 * workers waiting. One mutex guards the queue, the counters and the closed flag; jobs themselves
 * run without it. m_wake brings workers to the queue or to their end, and m_idle tells wait_idle()
 * that nothing is queued or running.
 */
#include "platform/idle_workers.h"

#include <algorithm>
#include <pthread.h>
#include <sched.h>
#include <system_error>

namespace plat {

IdleWorkers::IdleWorkers(int threads, WorkerPriority priority)
    : m_max_threads(std::max(1, threads)), m_priority(priority) {}

IdleWorkers::~IdleWorkers() { shutdown(); }

bool IdleWorkers::submit(std::function<void()> job) {
  std::unique_lock lock(m_mutex);
  if (m_closed || !job)
    return false;
  m_queue.push_back(std::move(job));
  // With one worker waiting, a first queued job starts no thread, but a second one queued before
  // that worker wakes makes 2 > 1 and does.
  if (static_cast<int>(m_queue.size()) > m_waiting &&
      static_cast<int>(m_workers.size()) < m_max_threads) {
    try {
      m_workers.emplace_back([this] { run(); });
    } catch (const std::system_error &) {
      if (m_workers.empty()) { // nobody would ever run it
        m_queue.pop_back();
        return false;
      }
    }
  }
  lock.unlock();
  m_wake.notify_one();
  return true;
}

void IdleWorkers::run() {
  if (m_priority == WorkerPriority::Idle)
    set_current_thread_idle_priority();
  std::unique_lock lock(m_mutex);
  for (;;) {
    ++m_waiting;
    m_wake.wait(lock, [this] { return m_closed || !m_queue.empty(); });
    --m_waiting;
    if (m_queue.empty()) // closed
      return;
    std::function<void()> job = std::move(m_queue.front());
    m_queue.pop_front();
    m_peak = std::max(m_peak, ++m_busy);
    lock.unlock();
    job();
    job = nullptr; // what the job holds goes on this thread, before it counts as done
    lock.lock();
    --m_busy;
    if (m_busy == 0 && m_queue.empty())
      m_idle.notify_all();
  }
}

void IdleWorkers::wait_idle() {
  std::unique_lock lock(m_mutex);
  m_idle.wait(lock, [this] { return m_busy == 0 && m_queue.empty(); });
}

void IdleWorkers::shutdown() {
  std::vector<std::thread> workers;
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    // Swapped out so that dropped jobs are destroyed and workers joined without the mutex, which
    // run() needs to finish.
    dropped.swap(m_queue);
    workers.swap(m_workers);
  }
  m_wake.notify_all();
  for (std::thread &worker : workers)
    if (worker.joinable())
      worker.join();
  std::lock_guard lock(m_mutex);
  m_idle.notify_all();
}

int IdleWorkers::busy() const {
  std::lock_guard lock(m_mutex);
  return m_busy;
}

int IdleWorkers::peak_busy() const {
  std::lock_guard lock(m_mutex);
  return m_peak;
}

bool set_current_thread_idle_priority() {
  sched_param param{};
  // SCHED_IDLE accepts no static priority but 0.
  param.sched_priority = 0;
  return pthread_setschedparam(pthread_self(), SCHED_IDLE, &param) == 0;
}

} // namespace plat
