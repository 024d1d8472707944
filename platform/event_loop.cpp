/*
 * Runs messages, tasks, paints, timers and descriptor callbacks one at a time on the thread that
 * made the loop. Other threads append to the incoming queues under m_incoming_mutex, set
 * m_has_incoming and write to an eventfd; the loop thread moves posted entries into its own
 * m_queue, which needs no lock. run and run_for call process_one until nothing waits, then poll
 * the watched descriptors, run idle handlers and sleep in wait_for_work. Handlers may re-enter the
 * loop, change targets or stop timers, so the serve methods take an item off the shared state
 * before running it.
 */
#include "platform/event_loop.h"

#include "rtl/failure.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace plat {
namespace {

std::atomic<EventLoop *> g_main_loop{nullptr};
// Held while the main loop is set, cleared, or handed work from another thread, so that a
// worker never posts to a loop that is being destroyed.
std::mutex g_main_loop_mutex;

// Applied by set_timer and so by start_timer too; start_one_shot only clamps to zero.
constexpr Duration kMinInterval = Millis(10);
// Marks a task entry together with target 0. post refuses target 0, so a posted message with this
// id is still not taken for a task.
constexpr uint32_t kTaskMessage = 0xFFFFFFFFu;
constexpr Duration kNoDeadline = Duration::max();

// The low half of a handle is the slot index plus one and the high half the generation: slot 0 in
// generation 1 gives 0x100000001, and no handle comes out as 0.
uint32_t SlotIndex(Handle h) { return static_cast<uint32_t>(h & 0xFFFFFFFFu) - 1; }
uint32_t Generation(Handle h) { return static_cast<uint32_t>(h >> 32); }
Handle MakeHandle(uint32_t index, uint32_t generation) {
  return (static_cast<Handle>(generation) << 32) | (index + 1);
}

// A moment Delay after At; a delay too long to count saturates at "never" (kNoDeadline).
Duration Later(Duration at, Duration delay) {
  // Returning here also keeps the subtraction below from overflowing on a negative delay.
  if (delay <= Duration::zero())
    return at;
  return at > kNoDeadline - delay ? kNoDeadline : at + delay;
}

} // namespace

// Shared by the sending thread and the loop thread, each holding a reference. The mutex guards
// result and done; message is set before the call is queued.
struct EventLoop::SentCall {
  Message message;
  int64_t result = 0;
  bool done = false;
  std::mutex mutex;
  std::condition_variable finished;
};

EventLoop::EventLoop() : m_owner(std::this_thread::get_id()) {
  // Gives callback timers a live target of their own. serve_timer runs their callback directly, so
  // this handler has nothing to do.
  m_internal = create_target([](const Message &) { return int64_t{0}; });
  m_wake_fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  std::lock_guard main_lock(g_main_loop_mutex);
  EventLoop *expected = nullptr;
  // Fails without effect when a main loop already exists, so a later loop never replaces it.
  g_main_loop.compare_exchange_strong(expected, this);
}

EventLoop::~EventLoop() {
  {
    std::lock_guard main_lock(g_main_loop_mutex);
    EventLoop *expected = this;
    g_main_loop.compare_exchange_strong(expected, nullptr);
  }
  // Release senders still waiting on us; their calls return 0.
  std::lock_guard lock(m_incoming_mutex);
  for (auto &call : m_sent) {
    std::lock_guard call_lock(call->mutex);
    call->done = true;
    call->finished.notify_all();
  }
  m_sent.clear();
  if (m_wake_fd >= 0)
    close(m_wake_fd);
}

EventLoop *EventLoop::main() { return g_main_loop.load(std::memory_order_acquire); }

// --- targets -------------------------------------------------------------------------------

EventLoop::TargetSlot *EventLoop::slot_for(Handle target) {
  // Handle 0 wraps to index 4294967295; the explicit test for 0 below rejects it without relying
  // on that.
  const uint32_t index = SlotIndex(target);
  if (target == 0 || index >= m_slots.size())
    return nullptr;
  TargetSlot &slot = m_slots[index];
  // The generation tells a reused slot from its former owner: after slot 3 goes from generation 1
  // to 2, handles made in generation 1 no longer match.
  return slot.handler && slot.generation == Generation(target) ? &slot : nullptr;
}

const EventLoop::TargetSlot *EventLoop::slot_for(Handle target) const {
  return const_cast<EventLoop *>(this)->slot_for(target);
}

Handle EventLoop::create_target(MessageHandler handler, std::string class_name) {
  uint32_t index;
  if (!m_free_slots.empty()) {
    index = m_free_slots.back();
    m_free_slots.pop_back();
  } else {
    index = static_cast<uint32_t>(m_slots.size());
    m_slots.emplace_back();
  }
  TargetSlot &slot = m_slots[index];
  ++slot.generation;
  // The handler lives on the heap so that it stays put when m_slots grows, even while it is
  // running.
  slot.handler = std::make_unique<MessageHandler>(std::move(handler));
  slot.class_name = std::move(class_name);
  return MakeHandle(index, slot.generation);
}

void EventLoop::destroy_target(Handle target) {
  TargetSlot *slot = slot_for(target);
  if (!slot)
    return;
  if (m_dispatch_depth > 0)
    m_retired.push_back(std::move(slot->handler)); // its code may be running right now
  slot->handler.reset();
  slot->class_name.clear();
  m_free_slots.push_back(SlotIndex(target));
  cancel_paint(target);
  // Timers are ordered by target and then id, so those of one target lie side by side from here.
  // Each is unscheduled before it is erased, because its schedule key is built from the timer's
  // own fields.
  for (auto it = m_timers.lower_bound({target, 0});
       it != m_timers.end() && it->first.first == target;) {
    unschedule(it->second);
    it = m_timers.erase(it);
  }
}

bool EventLoop::is_target(Handle target) const { return slot_for(target) != nullptr; }

Handle EventLoop::find_target(std::string_view class_name) const {
  if (class_name.empty())
    return 0;
  // Slot order decides between equal names, not age, since a freed slot is reused by newer
  // targets.
  for (uint32_t i = 0; i < m_slots.size(); ++i) {
    const TargetSlot &slot = m_slots[i];
    if (slot.handler && slot.class_name == class_name)
      return MakeHandle(i, slot.generation);
  }
  return 0;
}

int64_t EventLoop::dispatch(const Message &message) {
  TargetSlot *slot = slot_for(message.target);
  if (!slot)
    return 0;
  // Only this pointer is used from here on: the handler may create targets and move the slots, or
  // destroy its own, in which case m_retired keeps it alive.
  MessageHandler *handler = slot->handler.get();
  ++m_dispatch_depth;
  int64_t result = 0;
  try {
    result = (*handler)(message);
  } catch (...) {
    // A failing handler must not take the loop down with it.
    ReportCurrentFailure();
  }
  // Only the outermost dispatch may free retired handlers, since an outer one may still be running
  // in a nested loop.
  if (--m_dispatch_depth == 0 && !m_retired.empty())
    m_retired.clear();
  return result;
}

// --- queue ---------------------------------------------------------------------------------

void EventLoop::push_local(const Entry &entry) {
  if (m_has_incoming.load(std::memory_order_acquire))
    take_incoming(); // keep the order of what other threads posted earlier
  push_queue(entry);
}

void EventLoop::push_queue(const Entry &entry) {
  // A full vector whose served front is at least half of it drops that front instead of
  // growing: a queue that never drains stays bounded, and draining moves nothing.
  if (m_queue.size() == m_queue.capacity() && m_queue_head > 0 &&
      m_queue_head * 2 >= m_queue.size()) {
    // With 8 entries filling a capacity of 8 and the head at 5, the 5 served ones go and 3 stay.
    // With the head at 3 the vector grows instead.
    m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<ptrdiff_t>(m_queue_head));
    m_queue_head = 0;
  }
  m_queue.push_back(entry);
}

bool EventLoop::post(Handle target, uint32_t id, uint64_t wparam, int64_t lparam) {
  if (target == 0)
    return false;
  // Whether the target exists is not checked here, because the slots belong to the loop thread;
  // dispatch drops a message for a dead one.
  const Entry entry{target, id, wparam, lparam};
  if (is_loop_thread()) {
    push_local(entry);
    return true;
  }
  {
    std::lock_guard lock(m_incoming_mutex);
    m_incoming.push_back(entry);
    m_has_incoming.store(true, std::memory_order_release);
  }
  wake();
  return true;
}

void EventLoop::post_task(Task task) {
  if (!task)
    return;
  const Entry entry{0, kTaskMessage, 0, 0};
  if (is_loop_thread()) {
    // The entry goes first: push_local may take in tasks from other threads, and their functions
    // must reach m_tasks before this one for entries and functions to stay paired.
    push_local(entry);
    m_tasks.push_back(std::move(task));
    return;
  }
  {
    // Entry and function go in under one lock, so tasks from two threads cannot swap functions.
    std::lock_guard lock(m_incoming_mutex);
    m_incoming.push_back(entry);
    m_incoming_tasks.push_back(std::move(task));
    m_has_incoming.store(true, std::memory_order_release);
  }
  wake();
}

void EventLoop::take_incoming() {
  std::lock_guard lock(m_incoming_mutex);
  for (auto &entry : m_incoming)
    push_queue(entry);
  for (auto &task : m_incoming_tasks)
    m_tasks.push_back(std::move(task));
  m_incoming.clear();
  m_incoming_tasks.clear();
  // Sent calls stay behind for serve_sent_calls. Clearing the flag while some wait would make it
  // overlook them and leave their senders blocked.
  m_has_incoming.store(!m_sent.empty(), std::memory_order_release);
}

int64_t EventLoop::send(Handle target, uint32_t id, uint64_t wparam, int64_t lparam) {
  const Message message{target, id, wparam, lparam};
  // The loop thread would wait for itself if it queued the call, so it runs the handler at once,
  // ahead of anything queued.
  if (is_loop_thread())
    return dispatch(message);
  auto call = std::make_shared<SentCall>();
  call->message = message;
  {
    std::lock_guard lock(m_incoming_mutex);
    m_sent.push_back(call);
    m_has_incoming.store(true, std::memory_order_release);
  }
  wake();
  std::unique_lock lock(call->mutex);
  // The done test covers a call finished before this wait began as well as spurious wake-ups. The
  // sender must not hold a lock that the handler needs.
  call->finished.wait(lock, [&] { return call->done; });
  return call->result;
}

bool EventLoop::serve_sent_calls() {
  if (!m_has_incoming.load(std::memory_order_acquire))
    return false;
  std::shared_ptr<SentCall> call;
  {
    std::lock_guard lock(m_incoming_mutex);
    if (m_sent.empty())
      return false;
    call = std::move(m_sent.front());
    m_sent.pop_front();
    m_has_incoming.store(!m_sent.empty() || !m_incoming.empty(), std::memory_order_release);
  }
  // No lock is held while the handler runs, so it may post, send or run a nested loop.
  const int64_t result = dispatch(call->message);
  std::lock_guard lock(call->mutex);
  call->result = result;
  call->done = true;
  call->finished.notify_all();
  return true;
}

size_t EventLoop::remove_pending(Handle target, uint32_t id) {
  if (m_has_incoming.load(std::memory_order_acquire))
    take_incoming();
  // Entries before m_queue_head are already served but still in the vector, so the search starts
  // behind them. Task entries are kept, since removing one would pair the later ones with the
  // wrong functions.
  const auto removed =
      std::remove_if(m_queue.begin() + m_queue_head, m_queue.end(), [&](const Entry &e) {
        return e.id == id && e.id != kTaskMessage && (target == 0 || e.target == target);
      });
  const size_t count = m_queue.end() - removed;
  m_queue.erase(removed, m_queue.end());
  trim_queue();
  return count;
}

bool EventLoop::has_pending(Handle target, uint32_t id) {
  if (m_has_incoming.load(std::memory_order_acquire))
    take_incoming();
  return std::any_of(m_queue.begin() + m_queue_head, m_queue.end(), [&](const Entry &e) {
    return e.id == id && e.id != kTaskMessage && (target == 0 || e.target == target);
  });
}

uint32_t EventLoop::next_pending(Handle target) {
  if (m_has_incoming.load(std::memory_order_acquire))
    take_incoming();
  for (size_t i = m_queue_head; i < m_queue.size(); ++i)
    if (m_queue[i].target == target && m_queue[i].id != kTaskMessage)
      return m_queue[i].id;
  return msg::Null;
}

void EventLoop::trim_queue() {
  if (m_queue_head == m_queue.size()) {
    m_queue.clear();
    m_queue_head = 0;
  }
}

bool EventLoop::serve_posted() {
  if (m_has_incoming.load(std::memory_order_acquire))
    take_incoming();
  if (m_queue_head == m_queue.size())
    return false;
  // Copied out and counted as served before it runs, because the handler may grow m_queue or serve
  // the next entry from a nested loop.
  const Entry entry = m_queue[m_queue_head++];
  trim_queue();
  if (entry.id == kTaskMessage && entry.target == 0) {
    // Taken off first for the same reason: a nested loop must find the next task's function at the
    // front.
    Task task = std::move(m_tasks.front());
    m_tasks.pop_front();
    try {
      task();
    } catch (...) {
      ReportCurrentFailure();
    }
    return true;
  }
  dispatch(entry);
  return true;
}

// --- paint ---------------------------------------------------------------------------------

void EventLoop::request_paint(Handle target) {
  if (target != 0 &&
      std::find(m_paint_requests.begin(), m_paint_requests.end(), target) == m_paint_requests.end())
    m_paint_requests.push_back(target);
}

void EventLoop::cancel_paint(Handle target) { std::erase(m_paint_requests, target); }

bool EventLoop::serve_paint() {
  if (m_paint_requests.empty())
    return false;
  const Handle target = m_paint_requests.front();
  // Removed before the dispatch, so that a request made while painting is kept for another paint.
  m_paint_requests.erase(m_paint_requests.begin());
  dispatch({target, msg::Paint, 0, 0});
  return true;
}

// --- timers --------------------------------------------------------------------------------

void EventLoop::arm(Timer &timer, Duration now) {
  // The timer must not be in m_schedule at this point, or its old key would stay behind. The new
  // sequence makes timers due at the same moment fire in the order they were armed.
  timer.due = Later(now, timer.interval);
  timer.sequence = ++m_timer_sequence;
  m_schedule.emplace(timer.due.count(), timer.sequence, timer.target, timer.id);
}

void EventLoop::unschedule(const Timer &timer) {
  m_schedule.erase({timer.due.count(), timer.sequence, timer.target, timer.id});
}

bool EventLoop::set_timer(Handle target, uint64_t id, Duration interval) {
  if (target != m_internal && !is_target(target))
    return false;
  Timer &timer = m_timers[{target, id}];
  // Target 0 means the lookup above has just created the timer; otherwise its old schedule key
  // must go before due and sequence change.
  if (timer.target != 0)
    unschedule(timer);
  timer.target = target;
  timer.id = id;
  timer.interval = std::max(interval, kMinInterval);
  arm(timer, clock().now());
  return true;
}

bool EventLoop::kill_timer(Handle target, uint64_t id) {
  const auto it = m_timers.find({target, id});
  if (it == m_timers.end())
    return false;
  unschedule(it->second);
  m_timers.erase(it);
  return true;
}

TimerId EventLoop::start_timer(Duration interval, Task callback) {
  const TimerId id = m_next_timer_id++;
  set_timer(m_internal, id, interval);
  // Attaches the function to the timer set_timer has just made; without one, serve_timer would
  // send a message to m_internal instead.
  m_timers[{m_internal, id}].callback = std::make_shared<Task>(std::move(callback));
  return id;
}

TimerId EventLoop::start_one_shot(Duration delay, Task callback) {
  const TimerId id = m_next_timer_id++;
  // Filled in here rather than through set_timer, so that a delay below 10 ms is kept and a zero
  // delay is due at once.
  Timer &timer = m_timers[{m_internal, id}];
  timer.target = m_internal;
  timer.id = id;
  timer.interval = std::max(delay, Duration::zero());
  timer.one_shot = true;
  timer.callback = std::make_shared<Task>(std::move(callback));
  arm(timer, clock().now());
  return id;
}

void EventLoop::stop_timer(TimerId timer) { kill_timer(m_internal, timer); }

Duration EventLoop::next_timer_due() const {
  return m_schedule.empty() ? kNoDeadline : Duration(std::get<0>(*m_schedule.begin()));
}

bool EventLoop::serve_timer() {
  if (m_schedule.empty())
    return false;
  // The next due time counts from this reading: a 100 ms timer due at 1000 and served at 1250 is
  // next due at 1350.
  const Duration now = clock().now();
  const auto [due, sequence, target, id] = *m_schedule.begin();
  if (Duration(due) > now)
    return false;
  // The result needs no check, because a timer is in m_schedule exactly as long as it is in
  // m_timers outside these methods.
  const auto it = m_timers.find({target, id});
  Timer &timer = it->second;
  unschedule(timer);
  std::shared_ptr<Task> callback = timer.callback; // survives a stop from inside itself
  // Erased or armed again before the callback runs, so the callback may stop or restart its own
  // timer. Neither it nor timer may be used after that.
  if (timer.one_shot)
    m_timers.erase(it);
  else
    arm(timer, now);
  if (callback) {
    try {
      (*callback)();
    } catch (...) {
      ReportCurrentFailure();
    }
  } else {
    dispatch({target, msg::Timer, id, 0});
  }
  return true;
}

// --- idle and outside sources ----------------------------------------------------------------

uint64_t EventLoop::add_idle_handler(IdleHandler handler) {
  // Idle handlers, descriptor watches and prepare hooks draw on one counter, but each id works
  // only with the matching remove method.
  const uint64_t id = m_next_hook_id++;
  m_idle_handlers.emplace_back(id, std::make_shared<IdleHandler>(std::move(handler)));
  return id;
}

void EventLoop::remove_idle_handler(uint64_t id) {
  std::erase_if(m_idle_handlers, [id](const auto &h) { return h.first == id; });
}

bool EventLoop::run_idle_handlers() {
  bool wants_more = false;
  const auto handlers = m_idle_handlers; // a handler may remove itself
  // A handler removed by an earlier one in this pass still runs once more, since the copy holds
  // it.
  for (const auto &[id, handler] : handlers) {
    try {
      wants_more |= (*handler)();
    } catch (...) {
      ReportCurrentFailure();
    }
  }
  return wants_more;
}

uint64_t EventLoop::watch_fd(int fd, Task on_readable) {
  const uint64_t id = m_next_hook_id++;
  // The descriptor stays the caller's; unwatch_fd forgets it without closing it.
  m_fd_watches.push_back({id, fd, std::make_shared<Task>(std::move(on_readable))});
  return id;
}

void EventLoop::unwatch_fd(uint64_t id) {
  std::erase_if(m_fd_watches, [id](const FdWatch &w) { return w.id == id; });
}

uint64_t EventLoop::add_prepare_hook(std::function<bool()> hook) {
  const uint64_t id = m_next_hook_id++;
  m_prepare_hooks.emplace_back(id, std::make_shared<std::function<bool()>>(std::move(hook)));
  return id;
}

void EventLoop::remove_prepare_hook(uint64_t id) {
  std::erase_if(m_prepare_hooks, [id](const auto &h) { return h.first == id; });
}

bool EventLoop::poll_sources(int timeout_ms) {
  std::vector<pollfd> fds;
  fds.reserve(m_fd_watches.size() + 1);
  // The wake descriptor takes place 0, so watch i sits at place i + 1.
  fds.push_back({m_wake_fd, POLLIN, 0});
  for (const auto &w : m_fd_watches)
    fds.push_back({w.fd, POLLIN, 0});
  m_sleeping.store(timeout_ms != 0, std::memory_order_seq_cst);
  if (timeout_ms != 0 && m_has_incoming.load(std::memory_order_seq_cst))
    timeout_ms = 0;
  int ready;
  do {
    ready = poll(fds.data(), fds.size(), timeout_ms);
  } while (ready < 0 && errno == EINTR);
  m_sleeping.store(false, std::memory_order_relaxed);
  if (ready <= 0)
    return false;
  // Reading resets the eventfd counter, so many wake-ups collapse into one. Left unread, it would
  // end every later poll at once.
  if (fds[0].revents & POLLIN) {
    uint64_t count;
    [[maybe_unused]] ssize_t n = read(m_wake_fd, &count, sizeof count);
  }
  bool served = false;
  const auto watches = m_fd_watches; // a callback may unwatch
  for (size_t i = 1; i < fds.size(); ++i) {
    // A hang-up or error also runs the callback, even when there is nothing to read.
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) {
      try {
        (*watches[i - 1].on_readable)();
      } catch (...) {
        ReportCurrentFailure();
      }
      served = true;
    }
  }
  // A wake-up alone gives false; the work behind it is found by the next process_one.
  return served;
}

void EventLoop::wake() {
  const uint64_t one = 1;
  // The counter keeps a wake-up that comes before the loop has reached poll, so that poll returns
  // at once.
  [[maybe_unused]] ssize_t n = write(m_wake_fd, &one, sizeof one);
}

void EventLoop::wait_for_work(Duration deadline) {
  bool ready_now = false;
  const auto hooks = m_prepare_hooks;
  for (const auto &[id, hook] : hooks)
    ready_now |= (*hook)();
  const Duration due = std::min(next_timer_due(), deadline);
  if (clock().is_manual() && !ready_now) {
    // Simulated time: jump to the next due moment instead of sleeping through it.
    if (due != kNoDeadline) {
      static_cast<ManualClock &>(clock()).set(due);
      poll_sources(0);
      return;
    }
  }
  int timeout_ms = -1;
  if (ready_now) {
    timeout_ms = 0;
  } else if (due != kNoDeadline) {
    const Duration left = due - clock().now();
    // Rounded up, since 0.4 ms cut to 0 would make the loop spin until the timer is due. The cap
    // of 86400000 ms fits an int, and a longer wait is simply worked out again after waking.
    timeout_ms = left <= Duration::zero()
                     ? 0
                     : static_cast<int>(std::min<int64_t>(std::chrono::ceil<Millis>(left).count(),
                                                          24 * 3600 * 1000));
  }
  poll_sources(timeout_ms);
}

// --- pumping -------------------------------------------------------------------------------

void EventLoop::wait(Duration max) {
  if (quit_requested())
    return;
  const Duration now = clock().now();
  // Compared by subtraction because now plus the default max would overflow.
  wait_for_work(max >= kNoDeadline - now ? kNoDeadline : now + max);
}

bool EventLoop::process_one() {
  // Stops at the first kind that had work, and the next call starts again from sent calls, so
  // paints and timers wait while messages are queued.
  return serve_sent_calls() || serve_posted() || serve_paint() || serve_timer();
}

bool EventLoop::process_messages() {
  if (!m_fd_watches.empty())
    poll_sources(0);
  // Also serves what the handlers post meanwhile, not just what was waiting at the start.
  while (!quit_requested() && process_one()) {
  }
  return !quit_requested();
}

int EventLoop::run() {
  bool just_waited = false; // the wait itself polled the sources; no need to ask again at once
  while (!quit_requested()) {
    if (process_one()) {
      just_waited = false;
      continue;
    }
    if (!just_waited && !m_fd_watches.empty() && poll_sources(0))
      continue;
    // On a manual clock time stands still while idle work spins, so move on to the timers
    // when there are any.
    if (run_idle_handlers() && !(clock().is_manual() && next_timer_due() != kNoDeadline))
      continue;
    // An idle handler may have asked to quit; going on could still move a manual clock.
    if (quit_requested())
      break;
    wait_for_work(kNoDeadline);
    just_waited = true;
  }
  return m_exit_code;
}

void EventLoop::run_for(Duration duration) {
  const Duration end = Later(clock().now(), duration);
  while (!quit_requested()) {
    if (process_one())
      continue;
    if (!m_fd_watches.empty() && poll_sources(0))
      continue;
    // Tested only once nothing is waiting, so a timer due exactly at the end still fires. On a
    // manual clock with timers due at 30 and 60 ms, a run of 50 ms jumps to 30, then to 50, and
    // stops there.
    if (clock().now() >= end)
      break;
    if (run_idle_handlers() && !clock().is_manual())
      continue;
    wait_for_work(end);
  }
}

void EventLoop::quit(int exit_code) {
  // Stored before the flag, so whoever sees the quit request also sees its code.
  m_exit_code = exit_code;
  m_quit.store(true, std::memory_order_release);
  wake();
}

void EventLoop::reset_quit() { m_quit.store(false, std::memory_order_release); }

bool run_on_ui_thread(Task task) {
  std::lock_guard main_lock(g_main_loop_mutex);
  EventLoop *loop = EventLoop::main();
  if (!loop)
    return false;
  // An empty task still gives true, although post_task queues nothing for it.
  loop->post_task(std::move(task));
  return true;
}

} // namespace plat
