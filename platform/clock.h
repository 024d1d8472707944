#pragma once
// Monotonic time for the event loop, timers and animations. The program runs on the real
// clock; tests install a ManualClock so that timers and animation steps fire deterministically.

#include "platform/service_slot.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace plat {

using Duration = std::chrono::nanoseconds;
using Millis = std::chrono::milliseconds;

class Clock {
public:
  virtual ~Clock() = default;
  // Time since an arbitrary fixed start; never goes backwards.
  virtual Duration now() const = 0;
  virtual bool is_manual() const { return false; }

  int64_t now_ms() const { return std::chrono::duration_cast<Millis>(now()).count(); }
  // A 32-bit millisecond tick that wraps, for the few callers that show such a value.
  uint32_t tick_count() const { return static_cast<uint32_t>(now_ms()); }
};

class RealClock final : public Clock {
public:
  Duration now() const override;
};

// Time moves only when told to. Safe to read from any thread.
class ManualClock final : public Clock {
public:
  explicit ManualClock(Duration start = Millis(1000)) : m_now(start.count()) {}
  Duration now() const override { return Duration(m_now.load(std::memory_order_acquire)); }
  bool is_manual() const override { return true; }
  void advance(Duration by) { m_now.fetch_add(by.count(), std::memory_order_acq_rel); }
  // Moves the clock to At; a time in the past is ignored.
  void set(Duration at);

private:
  std::atomic<int64_t> m_now;
};

// The process-wide clock: the real clock unless a test has installed another one
// (ScopedClock, for the lifetime of that object).
Clock &real_clock();
using ClockSlot = ServiceSlot<Clock, real_clock>;
inline Clock &CurrentClock() { return ClockSlot::current(); }
using ScopedClock = ClockSlot::Scoped;

} // namespace plat
