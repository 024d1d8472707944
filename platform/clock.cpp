#include "platform/clock.h"

namespace plat {
namespace {
RealClock g_real_clock;
std::atomic<Clock *> g_current{&g_real_clock};
} // namespace

Duration RealClock::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void ManualClock::set(Duration at) {
  int64_t current = m_now.load(std::memory_order_acquire);
  while (at.count() > current &&
         !m_now.compare_exchange_weak(current, at.count(), std::memory_order_acq_rel)) {
  }
}

Clock &CurrentClock() { return *g_current.load(std::memory_order_acquire); }

ScopedClock::ScopedClock(Clock &clock) : m_previous(g_current.exchange(&clock)) {}
ScopedClock::~ScopedClock() { g_current.store(m_previous); }

} // namespace plat
