// Worker threads for start_fetch(). The worker holds a copy of the request and a shared
// cancel flag, never the completion: completions wait in a table on the UI side and are found
// by request id when the response arrives, so a cancelled or forgotten request simply finds
// nothing there.

#include "platform/event_loop.h"
#include "platform/http/http_fetch.h"

#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace plat::http {
namespace {

struct Pending {
  std::shared_ptr<std::atomic<bool>> cancel;
  Completion done;
};

struct Worker {
  std::thread thread;
  std::atomic<bool> finished{false};
};

class Workers {
public:
  ~Workers() {
    // At exit: stop every transfer and wait for the threads, so none outlives the process's
    // static data.
    std::list<std::unique_ptr<Worker>> all;
    {
      std::lock_guard lock(m_mutex);
      for (auto &[id, pending] : m_pending)
        pending.cancel->store(true);
      m_pending.clear();
      all.swap(m_workers);
    }
    for (auto &w : all)
      if (w->thread.joinable())
        w->thread.join();
  }

  RequestId start(Request request, Completion done) {
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    std::list<std::unique_ptr<Worker>> finished;
    RequestId id;
    {
      std::lock_guard lock(m_mutex);
      id = m_next_id++;
      m_pending.emplace(id, Pending{cancel, std::move(done)});
      // Threads that have ended are joined here rather than detached.
      for (auto it = m_workers.begin(); it != m_workers.end();) {
        if ((*it)->finished.load())
          finished.splice(finished.end(), m_workers, it++);
        else
          ++it;
      }
      auto worker = std::make_unique<Worker>();
      Worker *w = worker.get();
      try {
        w->thread = std::thread([this, id, cancel, w, request = std::move(request)] {
          Response response = fetch(request, cancel.get());
          if (!cancel->load()) {
            const bool queued =
                run_on_ui_thread([this, id, response = std::move(response)]() mutable {
                  deliver(id, std::move(response));
                });
            if (!queued)
              forget(id);
          }
          w->finished.store(true);
        });
        m_workers.push_back(std::move(worker));
      } catch (...) { // no thread to be had: the request fails like an unreachable server
        Response failed;
        failed.error = "no worker thread";
        run_on_ui_thread([this, id, failed]() mutable { deliver(id, std::move(failed)); });
      }
    }
    for (auto &w : finished)
      w->thread.join();
    return id;
  }

  bool cancel(RequestId id) {
    Completion dropped; // destroyed outside the lock: it may own anything
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(id);
    if (it == m_pending.end())
      return false;
    it->second.cancel->store(true);
    dropped = std::move(it->second.done);
    m_pending.erase(it);
    return true;
  }

  size_t pending() {
    std::lock_guard lock(m_mutex);
    return m_pending.size();
  }

private:
  void deliver(RequestId id, Response response) {
    Completion done;
    {
      std::lock_guard lock(m_mutex);
      const auto it = m_pending.find(id);
      if (it == m_pending.end())
        return; // cancelled meanwhile
      done = std::move(it->second.done);
      m_pending.erase(it);
    }
    if (done)
      done(std::move(response));
  }

  void forget(RequestId id) {
    Completion dropped;
    std::lock_guard lock(m_mutex);
    const auto it = m_pending.find(id);
    if (it != m_pending.end()) {
      dropped = std::move(it->second.done);
      m_pending.erase(it);
    }
  }

  std::mutex m_mutex;
  std::unordered_map<RequestId, Pending> m_pending;
  std::list<std::unique_ptr<Worker>> m_workers;
  RequestId m_next_id = 1;
};

Workers &TheWorkers() {
  static Workers workers;
  return workers;
}

} // namespace

RequestId start_fetch(Request request, Completion done) {
  return TheWorkers().start(std::move(request), std::move(done));
}

bool cancel_fetch(RequestId id) { return TheWorkers().cancel(id); }

size_t pending_fetches() { return TheWorkers().pending(); }

} // namespace plat::http
