/*
 * Supplies the real clock from the steady system clock, and the manual clock's jump, which goes
 * forward only.
 */
#include "platform/clock.h"

namespace plat {

Duration RealClock::now() const {
  return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now().time_since_epoch());
}

void ManualClock::set(Duration at) {
  int64_t current = m_now.load(std::memory_order_acquire);
  // A failed exchange reloads current, so if another thread has meanwhile moved the clock past the
  // target, the loop ends without turning it back.
  while (at.count() > current &&
         !m_now.compare_exchange_weak(current, at.count(), std::memory_order_acq_rel)) {
  }
}

Clock &real_clock() {
  static RealClock clock;
  return clock;
}

} // namespace plat
