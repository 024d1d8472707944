#pragma once
// The local date and time of day, as a date value (days since 30 December 1899, rtl/dates.h):
// what "now" and "today" mean to the controls. The monotonic plat::Clock knows no dates; this
// one may jump when the user sets the system time. Tests install a FixedWallClock.

#include "platform/service_slot.h"

#include <atomic>

namespace plat {

class WallClock {
public:
  virtual ~WallClock() = default;
  // The local date and time, to the millisecond.
  virtual double now() const = 0;
  // The local date at midnight.
  double today() const;
};

// The system's real-time clock in the local time zone.
WallClock &system_wall_clock();
using WallClockSlot = ServiceSlot<WallClock, system_wall_clock>;
inline WallClock &CurrentWallClock() { return WallClockSlot::current(); }
using ScopedWallClock = WallClockSlot::Scoped;

// Shows one date and time until set to another. Safe to read from any thread.
class FixedWallClock final : public WallClock {
public:
  explicit FixedWallClock(double now = 0) : m_now(now) {}
  double now() const override { return m_now.load(); }
  void set(double now) { m_now.store(now); }

private:
  std::atomic<double> m_now;
};

} // namespace plat
