#pragma once
// A UI-thread event loop on a manual clock, for tests of anything timed.

#include "platform/clock.h"
#include "platform/event_loop.h"

#include <gtest/gtest.h>

namespace testing_support {

class LoopTest : public testing::Test {
protected:
  plat::ManualClock clock;
  plat::ScopedClock scoped_clock{clock};
  plat::EventLoop loop;

  // Let the given time pass, firing every timer that falls due in it, in order.
  void Advance(plat::Duration by) { loop.run_for(by); }
  int64_t NowMs() const { return clock.now_ms(); }
};

} // namespace testing_support
