/*
 * Checks the application's message loop, timers and idle handlers on a simulated clock that stands
 * at 1000 ms when a test begins. Most tests queue work, drive the loop a step at a time and
 * compare the log or the clock with what should have happened. Others cover objects freed after
 * the current message and failures passed to OnException. The last fixture builds its own
 * application, because that one must be created while the failure reporter slot is empty.
 */
#include "forms/timer.h"
#include "platform/event_loop.h"
#include "rtl/failure.h"
#include "tests/forms/forms_fixture.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using forms_testing::FormsTest;

class ApplicationTest : public FormsTest {
protected:
  // The handler's Done result tells the loop whether it may wait: with done false, the application
  // counts as still having idle work.
  TIdleEvent Logger(const std::string &name, bool done = true) {
    return TIdleEvent::FromFunction([this, name, done](TObject *sender, bool &Done) {
      EXPECT_EQ(sender, &app);
      log.push_back(name);
      Done = done;
    });
  }
};

TEST_F(ApplicationTest, IsTheApplicationWhileItLives) {
  EXPECT_EQ(Application, &app);
  EXPECT_EQ(app.Loop(), &loop);
  EXPECT_EQ(app.WindowSystem(), &screen);
}

TEST_F(ApplicationTest, EveryIdleHandlerRunsOncePerRound) {
  const TIdleEvent a = Logger("a"), b = Logger("b");
  app.AddIdleHandler(a);
  app.AddIdleHandler(b);
  // An equal handler is not added twice, so the first round logs "a" and "b", and the single
  // removal leaves only "b" for the second.
  app.AddIdleHandler(a); // already there
  EXPECT_TRUE(app.Idle());
  app.RemoveIdleHandler(a);
  EXPECT_TRUE(app.Idle());
  EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "b"}));
}

TEST_F(ApplicationTest, HandleMessageServesOneMessageElseIdlesAndWaits) {
  const plat::Handle target = loop.create_target([this](const plat::Message &m) {
    log.push_back("msg" + std::to_string(m.id));
    return int64_t{0};
  });
  app.AddIdleHandler(Logger("idle"));
  loop.post(target, 1);
  loop.post(target, 2);
  app.HandleMessage();
  EXPECT_EQ(log, (std::vector<std::string>{"msg1"}));
  app.HandleMessage();
  // The clock is at 1000, so this timer is due at 1500. The next call idles and moves the clock
  // there without running the callback; the call after it runs the callback.
  loop.start_one_shot(500ms, [this] { log.push_back("timer@" + std::to_string(NowMs())); });
  app.HandleMessage(); // nothing waiting: idle, then the wait jumps to the timer
  EXPECT_EQ(NowMs(), 1500);
  app.HandleMessage();
  EXPECT_EQ(log, (std::vector<std::string>{"msg1", "msg2", "idle", "timer@1500"}));
}

TEST_F(ApplicationTest, AnIdleHandlerThatIsNotDoneKeepsTheLoopFromSleeping) {
  app.AddIdleHandler(Logger("busy", false));
  loop.start_one_shot(500ms, [] {});
  app.HandleMessage();
  app.HandleMessage();
  EXPECT_EQ(NowMs(), 1000); // no wait for the timer
  EXPECT_EQ(log, (std::vector<std::string>{"busy", "busy"}));
}

TEST_F(ApplicationTest, TerminateEndsRun) {
  auto *timer = new TTimer(&app);
  timer->SetInterval(300);
  timer->OnTimer = TNotifyEvent::FromFunction([&](TObject *) {
    log.push_back("tick");
    // With a 300 ms interval the ticks come at 1300 and 1600. The second one ends Run, which
    // otherwise would keep waiting for more.
    if (log.size() == 2)
      app.Terminate();
  });
  EXPECT_FALSE(app.Terminated());
  app.Run();
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(NowMs(), 1600);
}

TEST_F(ApplicationTest, AFailingHandlerIsReportedAndTheLoopGoesOn) {
  std::vector<std::string> reported;
  app.OnException = TExceptionEvent::FromFunction(
      [&](TObject *, const std::exception &e) { reported.push_back(e.what()); });
  // The thrown int is not a std::exception and has no message of its own, so the handler receives
  // the text "Unknown failure". The next idle handler still runs.
  app.AddIdleHandler(TIdleEvent::FromFunction([](TObject *, bool &) { throw 42; }));
  app.AddIdleHandler(Logger("after"));
  EXPECT_TRUE(app.Idle());
  EXPECT_EQ(reported, (std::vector<std::string>{"Unknown failure"}));
  EXPECT_EQ(log, (std::vector<std::string>{"after"}));
}

TEST_F(ApplicationTest, FreeLaterFreesAfterTheCurrentMessageAndOnlyOnce) {
  auto *first = new TComponent(nullptr);
  auto *second = new TComponent(nullptr);
  // Weak references let the test see whether each object is gone without touching a freed pointer.
  const TWeakRef<TComponent> first_ref(first), second_ref(second);
  app.FreeLater(first);
  app.FreeLater(second);
  second->Free(); // freed meanwhile: not freed again
  EXPECT_TRUE(first_ref);
  app.ProcessMessages();
  EXPECT_FALSE(first_ref);
  EXPECT_FALSE(second_ref);
}

// The object tree's Release: a one-shot timer owned by the application frees an object.
TEST_F(ApplicationTest, AOneShotTimerOwnedByTheApplicationFreesAnObject) {
  auto *doomed = new TComponent(nullptr);
  const TWeakRef<TComponent> ref(doomed);
  auto *timer = new TTimer(&app);
  timer->SetName("ReleaseTimer");
  timer->SetInterval(100);
  timer->OnTimer = TNotifyEvent::FromFunction([ref](TObject *sender) {
    auto *self = static_cast<TTimer *>(sender);
    // Disabling the timer first keeps it from firing again before it is freed. Its own release
    // must wait, because this handler is still running from the timer's OnTimer.
    self->SetEnabled(false);
    TObject::Free(ref.Get());
    Application->FreeLater(self);
  });
  Advance(50ms);
  EXPECT_TRUE(ref);
  Advance(100ms);
  EXPECT_FALSE(ref);
  EXPECT_EQ(app.FindComponent("ReleaseTimer"), nullptr);
}

// The program's failure path: an application made while no reporter is installed takes the
// reporter slot, so a guarded step's failure reaches its exception handler.
class ApplicationReporter : public testing_support::LoopTest {
protected:
  // The test's own reporter is taken out and kept before the application is made, since an
  // application takes the slot only when it finds it empty.
  ApplicationReporter() : m_test_reporter(SetFailureReporter(nullptr)) {
    app.emplace(nullptr);
    app->OnException =
        TExceptionEvent::FromFunction([this](TObject *sender, const std::exception &e) {
          EXPECT_TRUE(loop.is_loop_thread());
          reported.emplace_back(sender, e.what());
        });
  }
  // The application goes first, and only then does the saved reporter return to the slot for the
  // tests that follow.
  ~ApplicationReporter() override {
    app.reset();
    SetFailureReporter(m_test_reporter);
  }

  std::vector<std::pair<TObject *, std::string>> reported;
  // Optional, so that construction can wait for the constructor body, after the slot has been
  // emptied.
  std::optional<TLocal<TApplication>> app;

private:
  TFailureReporter m_test_reporter;
};

TEST_F(ApplicationReporter, AFailedStepOfTheUiThreadReachesTheHandlerWithItsSender) {
  TApplication *sender = &*app;
  // On the UI thread the failure arrives before Guarded returns, so no messages need serving here.
  // Guarded answers false for a step that threw.
  EXPECT_FALSE(Guarded([] { throw std::runtime_error("step failed"); }, sender));
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, sender);
  EXPECT_EQ(reported[0].second, "step failed");
}

TEST_F(ApplicationReporter, AWorkersFailureReachesTheHandlerOnTheUiThread) {
  std::thread worker([] { ReportFailure("worker failed"); });
  // Joining first makes sure the report has been made, so the empty list below shows that it waits
  // for the UI thread rather than that the worker was slow.
  worker.join();
  EXPECT_TRUE(reported.empty()); // handed over, not yet served
  loop.process_messages();
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0].first, nullptr);
  EXPECT_EQ(reported[0].second, "worker failed");
}

} // namespace
