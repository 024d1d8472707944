#pragma once
// The message loop of the UI thread.
//
// Targets (windows and hidden receivers) get handles; messages are posted to a handle and
// dispatched in order on the thread that created the loop. Within one pass the loop serves, in
// this order: messages sent from other threads, posted messages and tasks, paint requests,
// then due timers. A timer fires at most once per pass and then counts its interval again from
// the moment it fired, so a late loop never sees a burst of ticks.
//
// post(), post_task(), run_on_ui_thread() and wake() may be called from any thread; everything
// else belongs to the UI thread.

#include "platform/clock.h"
#include "platform/messages.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace plat {

// 0 is never a valid handle. A handle is not reused while the process runs, so a message or
// timer for a target that is gone is recognised and dropped.
using Handle = uint64_t;
using TimerId = uint64_t;

struct Message {
  Handle target = 0;
  uint32_t id = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
};

using MessageHandler = std::function<int64_t(const Message &)>;
using Task = std::function<void()>;
// Returns true while it wants to be called again without the loop going to sleep.
using IdleHandler = std::function<bool()>;

class EventLoop {
public:
  // The first loop made becomes the process's main loop (the UI thread's), which
  // run_on_ui_thread() and main() refer to until it is destroyed.
  EventLoop();
  ~EventLoop();
  EventLoop(const EventLoop &) = delete;
  EventLoop &operator=(const EventLoop &) = delete;

  // The main loop, or nullptr when none exists.
  static EventLoop *main();
  bool is_loop_thread() const { return std::this_thread::get_id() == m_owner; }
  Clock &clock() const { return CurrentClock(); }

  // Targets. A class name makes the target findable with find_target().
  Handle create_target(MessageHandler handler, std::string class_name = {});
  // Drops the target's pending paint request and kills its timers; messages still queued for
  // it are dropped when their turn comes.
  void destroy_target(Handle target);
  bool is_target(Handle target) const;
  // The first live target with this class name (exact match), or 0.
  Handle find_target(std::string_view class_name) const;

  // Queue a message; false when the handle is 0. Any thread.
  bool post(Handle target, uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
  // Queue a task to run on the loop's thread in the order of posted messages. Any thread.
  void post_task(Task task);
  // Call the target's handler now and return its result (0 for an unknown target). From
  // another thread the call waits until the loop thread has run it.
  int64_t send(Handle target, uint32_t id, uint64_t wparam = 0, int64_t lparam = 0);
  // Remove queued messages with this id for this target (any target when 0); the count removed.
  size_t remove_pending(Handle target, uint32_t id);
  bool has_pending(Handle target, uint32_t id);
  // The id of the first queued message for the target, msg::Null when none waits. A window
  // reads it to drop a mouse move that a later one replaces.
  uint32_t next_pending(Handle target);

  // Ask for one paint message for the target, served when no posted message is waiting.
  void request_paint(Handle target);
  void cancel_paint(Handle target);

  // Timers that send msg::Timer with wParam = id to a target; setting an existing (target, id)
  // pair restarts it with the new interval. Intervals below 10 ms count as 10 ms.
  bool set_timer(Handle target, uint64_t id, Duration interval);
  bool kill_timer(Handle target, uint64_t id);
  // Timers that call a function: repeating until stopped, or once.
  TimerId start_timer(Duration interval, Task callback);
  TimerId start_one_shot(Duration delay, Task callback);
  void stop_timer(TimerId timer);
  size_t timer_count() const { return m_timers.size(); }

  // Idle handlers run when a pass found nothing to do, before the loop sleeps.
  uint64_t add_idle_handler(IdleHandler handler);
  void remove_idle_handler(uint64_t id);

  // Sources of outside events (a display connection, a socket). Prepare hooks run before the
  // loop sleeps and return true when work is already waiting, so the loop must not block.
  uint64_t watch_fd(int fd, Task on_readable);
  void unwatch_fd(uint64_t id);
  uint64_t add_prepare_hook(std::function<bool()> hook);
  void remove_prepare_hook(uint64_t id);

  // Serve one message, task, paint or due timer; false when nothing was waiting.
  bool process_one();
  // Serve everything that is waiting now, re-entrantly; false once quit was requested.
  bool process_messages();
  // Sleep until work is due (a message, an outside event or a timer), at most Max. On a manual
  // clock the clock jumps to the next due timer instead. For nested loops that serve one
  // message at a time (process_one) and check a condition in between.
  void wait(Duration max = Duration::max());
  // Serve messages, sleeping while nothing is due, until quit; returns the exit code.
  int run();
  // Run for the given time. On a manual clock the clock jumps from one due timer to the next,
  // so timers fire exactly as they would in real time, without waiting.
  void run_for(Duration duration);

  // Ask the loop (and any nested loop) to stop; sticky until reset_quit().
  void quit(int exit_code = 0);
  bool quit_requested() const { return m_quit.load(std::memory_order_acquire); }
  int exit_code() const { return m_exit_code; }
  void reset_quit();

  // Wake a sleeping loop. Any thread.
  void wake();

private:
  // A queued message; a task is an entry with target 0 whose function waits in the matching
  // tasks queue, so entries stay small and ordering between the two is kept.
  using Entry = Message;
  struct SentCall;
  struct TargetSlot {
    uint32_t generation = 0;
    std::unique_ptr<MessageHandler> handler; // null while the slot is free
    std::string class_name;
  };
  struct Timer {
    Handle target = 0;
    uint64_t id = 0;
    Duration interval{};
    Duration due{};
    uint64_t sequence = 0;
    bool one_shot = false;
    std::shared_ptr<Task> callback; // null for message timers
  };
  using TimerKey = std::pair<Handle, uint64_t>;
  using DueKey = std::tuple<int64_t, uint64_t, Handle, uint64_t>; // due, sequence, key

  TargetSlot *slot_for(Handle target);
  const TargetSlot *slot_for(Handle target) const;
  int64_t dispatch(const Message &message);
  void take_incoming();
  bool serve_sent_calls();
  bool serve_posted();
  bool serve_paint();
  bool serve_timer();
  bool run_idle_handlers();
  void wait_for_work(Duration deadline);
  bool poll_sources(int timeout_ms);
  void push_local(const Entry &entry);
  void push_queue(const Entry &entry);
  // Empties m_queue (keeping its room) once nothing in it is pending.
  void trim_queue();
  Duration next_timer_due() const; // Duration::max() when none
  void arm(Timer &timer, Duration now);
  void unschedule(const Timer &timer);

  const std::thread::id m_owner;

  std::vector<TargetSlot> m_slots;
  Handle m_internal = 0; // receiver of callback timers
  std::vector<uint32_t> m_free_slots;

  // Loop thread only: the entries from m_queue_head on are pending. A vector that keeps its room
  // (emptied when drained, its served front dropped when it is full), so posting allocates
  // nothing once the loop is warm.
  std::vector<Entry> m_queue;
  size_t m_queue_head = 0;
  std::deque<Task> m_tasks;
  int m_dispatch_depth = 0;
  std::vector<std::unique_ptr<MessageHandler>> m_retired; // handlers freed while dispatching

  std::mutex m_incoming_mutex; // guards the three members below
  std::deque<Entry> m_incoming;
  std::deque<Task> m_incoming_tasks;
  std::deque<std::shared_ptr<SentCall>> m_sent;
  std::atomic<bool> m_has_incoming{false};

  std::vector<Handle> m_paint_requests;

  std::map<TimerKey, Timer> m_timers;
  std::set<DueKey> m_schedule;
  uint64_t m_timer_sequence = 0;
  uint64_t m_next_timer_id = 1;

  struct FdWatch {
    uint64_t id;
    int fd;
    std::shared_ptr<Task> on_readable;
  };
  std::vector<FdWatch> m_fd_watches;
  std::vector<std::pair<uint64_t, std::shared_ptr<std::function<bool()>>>> m_prepare_hooks;
  std::vector<std::pair<uint64_t, std::shared_ptr<IdleHandler>>> m_idle_handlers;
  uint64_t m_next_hook_id = 1;

  int m_wake_fd = -1;
  std::atomic<bool> m_sleeping{false};
  std::atomic<bool> m_quit{false};
  int m_exit_code = 0;
};

// Run a function on the UI thread (the main loop's thread), after the messages already queued.
// False when there is no main loop; the function is then dropped. Any thread.
bool run_on_ui_thread(Task task);

} // namespace plat
