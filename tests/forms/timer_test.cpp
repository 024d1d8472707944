/*
 * Drives timers on the manual clock and compares the exact times of their ticks. The clock stands
 * at 1000 ms when a test starts and moves only through Advance, so each expected time can be
 * worked out by adding up the steps.
 */
#include "forms/timer.h"
#include "tests/forms/forms_fixture.h"

#include <stdexcept>

namespace {

using namespace std::chrono_literals;
using forms_testing::FormsTest;

class TimerTest : public FormsTest {
protected:
  // A timer owned by the application that logs the clock at every tick.
  TTimer *LoggingTimer() {
    // The application owns the timer, so a test need not free it.
    auto *timer = new TTimer(&app);
    timer->OnTimer = TNotifyEvent::FromFunction([this](TObject *) { ticks.push_back(NowMs()); });
    return timer;
  }
  std::vector<int64_t> ticks;
};

TEST_F(TimerTest, TicksEverySecondByDefault) {
  TTimer *timer = LoggingTimer();
  EXPECT_TRUE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 1000u);
  Advance(3500ms);
  // The clock runs from 1000 to 4500, which leaves the tick due at 5000 outside.
  EXPECT_EQ(ticks, (std::vector<int64_t>{2000, 3000, 4000}));
}

TEST_F(TimerTest, NewValuesRestartTheCountAndSameValuesDoNot) {
  TTimer *timer = LoggingTimer();
  Advance(600ms);
  timer->SetInterval(1000); // unchanged: the tick stays due at 2000
  Advance(500ms);
  // The clock is at 2100, so ticks fall at 2350 and 2600 before the timer is disabled at 2700.
  timer->SetInterval(250); // counts from 2100
  Advance(600ms);
  timer->SetEnabled(false);
  Advance(1000ms);
  // The interval of 250 outlived the pause, so the next tick is at 3950, just before the clock
  // stops at 4000.
  timer->SetEnabled(true); // counts from 3700
  Advance(300ms);
  timer->SetInterval(0); // stops
  Advance(1000ms);
  EXPECT_EQ(ticks, (std::vector<int64_t>{2000, 2350, 2600, 3950}));
}

TEST_F(TimerTest, FreeingStopsItEvenFromItsOwnTick) {
  TTimer *timer = LoggingTimer();
  TTimer *other = LoggingTimer();
  other->SetInterval(700);
  timer->OnTimer = TNotifyEvent::FromFunction([&](TObject *sender) {
    // Negative times mark this timer's ticks, so one list shows the order of both timers.
    ticks.push_back(-NowMs());
    sender->Free();
  });
  Advance(1500ms);
  // The clock is at 2500. The other timer ticked at 1700 and 2400, and its tick due at 3100 must
  // not come.
  other->Free();
  Advance(3000ms);
  EXPECT_EQ(ticks, (std::vector<int64_t>{1700, -2000, 2400}));
}

TEST_F(TimerTest, AFailingTickIsReportedAndTheTimerGoesOn) {
  TTimer *timer = LoggingTimer();
  timer->SetInterval(100);
  timer->OnTimer = TNotifyEvent::FromFunction([](TObject *) { throw std::runtime_error("boom"); });
  std::vector<std::string> reported;
  // The exception does not leave Advance; it arrives here with the timer as sender.
  app.OnException = TExceptionEvent::FromFunction([&](TObject *sender, const std::exception &e) {
    EXPECT_EQ(sender, timer);
    reported.push_back(e.what());
  });
  Advance(250ms);
  // Ticks at 1100 and 1200 both fail, so the first failure did not stop the timer.
  EXPECT_EQ(reported, (std::vector<std::string>{"boom", "boom"}));
}

TEST_F(TimerTest, StreamedSettingsApplyOnceLoaded) {
  // No root is passed, so the reader creates the timer from its class name, with the application
  // as owner.
  auto *timer = static_cast<TTimer *>(forms_testing::ReadText(
      "object Timer1: TTimer\n  Enabled = False\n  Interval = 250\nend\n", nullptr, &app));
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->Enabled());
  EXPECT_EQ(timer->Interval(), 250u);
  timer->OnTimer = TNotifyEvent::FromFunction([this](TObject *) { ticks.push_back(NowMs()); });
  Advance(1000ms);
  EXPECT_TRUE(ticks.empty());
  // Enabled at 2000, so the streamed interval of 250 gives ticks at 2250 and 2500 by the time 2600
  // is reached.
  timer->SetEnabled(true);
  Advance(600ms);
  EXPECT_EQ(ticks, (std::vector<int64_t>{2250, 2500}));
  EXPECT_EQ(forms_testing::WriteText(timer),
            "object Timer1: TTimer\n  Interval = 250\nend\n"); // Enabled is back at its default
}

} // namespace
