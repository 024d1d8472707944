#include "vector/core/kp_wait.h"

#include "forms/application.h"
#include "platform/clock.h"
#include "platform/event_loop.h"

#include <chrono>

namespace {

// The longest a wait sleeps before it looks again, should nothing wake it.
constexpr plat::Duration kWaitSlice = std::chrono::milliseconds(100);

} // namespace

void WaitServingMessages(const std::function<bool()> &waiting) {
  plat::EventLoop *loop = plat::EventLoop::main();
  if (!loop || !loop->is_loop_thread())
    return;
  while (!loop->quit_requested() && waiting()) {
    if (loop->process_one())
      continue;
    const bool idle_done = !Application || Application->Idle();
    // While idle work goes on (a RealTime frame each round) the loop only looks at outside
    // sources (the display connection) without sleeping; on a manual clock, where time stands
    // still while idle work spins, it moves on to the next timer instead.
    const bool spin = !idle_done && !(loop->clock().is_manual() && loop->timer_count() > 0);
    loop->wait(spin ? plat::Duration::zero() : kWaitSlice);
  }
}
