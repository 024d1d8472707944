/*
 * Advances an event loop by hand and checks the exact number of handler calls a TXTimer makes in
 * that time. The fixture binds each test's timer to a TickCounter, and setting a new interval is
 * what starts the ticking, so the tests change it before they advance the clock. Flags on the
 * counter make a tick throw or free its sender, and the loop's own timer count shows whether
 * anything stayed armed. The last two tests leave the fixture aside to cover a timer without a
 * loop and a manager that outlives one loop and meets the next.
 */
#include "util/xtimer.h"

#include "rtl/class_builder.h"
#include "tests/support/expected_failures.h"

#include "tests/support/loop_fixture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts the ticks of the timers it serves; may free a timer or throw from inside a tick.
class TickCounter : public TComponent {
  TAMSEL_CLASS(TickCounter, TComponent)
public:
  using TComponent::TComponent;
  // Count and sender are recorded first, so a tick that goes on to throw or free its timer is
  // still counted.
  void Tick(TObject *sender) {
    ++ticks;
    last_sender = sender;
    if (throw_next) {
      // Cleared before the throw, so one request fails one tick and later ticks succeed.
      throw_next = false;
      throw std::runtime_error("handler failed");
    }
    if (free_sender)
      TObject::Free(sender);
  }
  int ticks = 0;
  TObject *last_sender = nullptr;
  bool throw_next = false;
  bool free_sender = false;
};

TAMSEL_PUBLISH(TickCounter, b) {}

class XTimerTest : public testing_support::LoopTest {
protected:
  TComponent owner{nullptr};
  // Counter and timer take the owner's address, so owner has to be declared before them.
  TickCounter *counter = new TickCounter(&owner);
  TXTimer *timer = new TXTimer(&owner);

  void SetUp() override { timer->OnTimer = TNotifyEvent::Bind<&TickCounter::Tick>(counter); }
  size_t ArmedTimers() const { return loop.timer_count(); }
};

TEST_F(XTimerTest, DefaultsAndIntervalFloor) {
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  // Both values lie below the floor of 10 ms and are raised to it, zero included.
  for (uint32_t value : {0u, 5u}) {
    timer->SetInterval(value);
    EXPECT_EQ(timer->Interval(), 10u);
  }
}

TEST_F(XTimerTest, ANewTimerTicksOnlyOnceChangedByCode) {
  Advance(plat::Millis(5000));
  EXPECT_EQ(counter->ticks, 0); // enabled, handler set, but never armed
  timer->SetInterval(1000);     // unchanged: still not armed
  Advance(plat::Millis(5000));
  EXPECT_EQ(counter->ticks, 0);
  timer->SetInterval(100);
  Advance(plat::Millis(1000));
  EXPECT_EQ(counter->ticks, 10);
  EXPECT_EQ(counter->last_sender, timer);
}

TEST_F(XTimerTest, SettingTheSameIntervalDoesNotRestartTheCount) {
  timer->SetInterval(100);
  Advance(plat::Millis(60));
  // The count must keep running here: 60 + 40 ms completes the first 100 ms. A restart would move
  // the tick to 160 ms and leave the counter at 0.
  timer->SetInterval(100);
  Advance(plat::Millis(40));
  EXPECT_EQ(counter->ticks, 1);
  timer->SetInterval(101); // a change restarts the count
  // Restarted at 100 ms, the 101 ms interval ends at 201 ms, so this step stops one millisecond
  // short.
  Advance(plat::Millis(100));
  EXPECT_EQ(counter->ticks, 1);
  Advance(plat::Millis(1));
  EXPECT_EQ(counter->ticks, 2);
}

TEST_F(XTimerTest, DisablingStopsAndEnablingRearms) {
  timer->SetInterval(50);
  Advance(plat::Millis(100));
  timer->SetEnabled(false);
  Advance(plat::Millis(500));
  EXPECT_EQ(counter->ticks, 2);
  EXPECT_EQ(ArmedTimers(), 0u);
  timer->SetEnabled(true);
  // Counting begins again at the moment of enabling, so 100 ms gives two more ticks on top of the
  // first two.
  Advance(plat::Millis(100));
  EXPECT_EQ(counter->ticks, 4);
}

TEST_F(XTimerTest, ClearingTheHandlerSilencesWithoutDisarming) {
  timer->SetInterval(50);
  timer->OnTimer = nullptr;
  Advance(plat::Millis(200));
  EXPECT_EQ(counter->ticks, 0);
  timer->OnTimer = TNotifyEvent::Bind<&TickCounter::Tick>(counter); // plain field: ticks again
  // The timer kept its 50 ms rhythm while it had no handler, so the tick at 250 ms is the first
  // one counted.
  Advance(plat::Millis(50));
  EXPECT_EQ(counter->ticks, 1);
}

TEST_F(XTimerTest, AThrowingHandlerStopsItsTimerWhileEnabledStillReadsTrue) {
  testing_support::ExpectedFailures expected;
  timer->SetInterval(50);
  counter->throw_next = true;
  // Ten intervals pass, but the throwing tick is the last one.
  Advance(plat::Millis(500));
  EXPECT_EQ(counter->ticks, 1);
  EXPECT_EQ(expected.Count(), 1);
  EXPECT_TRUE(timer->Enabled());
  // Enabled still reads true, so it is switched off first to make the second call a real change
  // that arms the timer again.
  timer->SetEnabled(false);
  timer->SetEnabled(true);
  Advance(plat::Millis(100));
  EXPECT_EQ(counter->ticks, 3);
}

TEST_F(XTimerTest, FreeingFromItsOwnHandlerLeavesNoTimerBehind) {
  timer->SetInterval(50);
  counter->free_sender = true;
  Advance(plat::Millis(50));
  EXPECT_EQ(counter->ticks, 1);
  // The count comes from the loop, so it can be read although the timer object is gone.
  EXPECT_EQ(ArmedTimers(), 0u);
  Advance(plat::Millis(500));
  EXPECT_EQ(counter->ticks, 1);
}

TEST_F(XTimerTest, AFreedHandlerTargetStopsTheTicks) {
  timer->SetInterval(50);
  Advance(plat::Millis(50));
  TObject::Free(counter); // the delegate holds it weakly
  Advance(plat::Millis(200));
  // The counter no longer exists and cannot be asked; getting here without a call into it is the
  // result.
  SUCCEED();
}

TEST_F(XTimerTest, ManyTimersShareOneReceiver) {
  TXTimer *second = new TXTimer(&owner);
  second->OnTimer = TNotifyEvent::Bind<&TickCounter::Tick>(counter);
  timer->SetInterval(100);
  second->SetInterval(30);
  Advance(plat::Millis(300));
  // In 300 ms the 100 ms timer ticks 3 times and the 30 ms timer 10 times.
  EXPECT_EQ(counter->ticks, 3 + 10);
  EXPECT_EQ(XTimerManager(), XTimerManager());
  EXPECT_TRUE(XTimerManager()->Alive());
}

TEST_F(XTimerTest, IsPublishedForStreams) {
  const TClassInfo &info = TXTimer::StaticClassInfo();
  EXPECT_NE(info.FindProperty("Enabled"), nullptr);
  EXPECT_NE(info.FindProperty("interval"), nullptr);
  EXPECT_NE(info.FindProperty("OnTimer"), nullptr);
}

TEST(XTimerWithoutALoop, IsInert) {
  // No event loop exists in this test, yet the setters must still store their values.
  TLocal<TXTimer> timer(nullptr);
  timer.SetInterval(20);
  timer.SetEnabled(false);
  EXPECT_EQ(timer.Interval(), 20u);
}

TEST(XTimerManagerLifetime, IsRemadeForANewLoop) {
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  TXTimerMgr *first = nullptr;
  {
    plat::EventLoop loop;
    TLocal<TXTimer> timer(nullptr);
    // The manager is first obtained while the inner loop lives. That loop ends with the block, so
    // the ticks below depend on a manager that works with the second loop.
    first = XTimerManager();
    EXPECT_TRUE(first->Alive());
  }
  plat::EventLoop loop;
  TComponent owner(nullptr);
  TickCounter *counter = new TickCounter(&owner);
  TLocal<TXTimer> timer(nullptr);
  timer.OnTimer = TNotifyEvent::Bind<&TickCounter::Tick>(counter);
  timer.SetInterval(100);
  loop.run_for(plat::Millis(200));
  EXPECT_EQ(counter->ticks, 2);
  EXPECT_TRUE(XTimerManager()->Alive());
}

} // namespace
