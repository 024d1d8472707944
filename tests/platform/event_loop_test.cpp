/*
 * Drives an event loop on two kinds of clock: a manual one, where expected times are exact, and
 * the real one, with worker threads. The manual cases take their loop and clock from LoopTest, and
 * their handlers append to a shared log that is compared as a whole, so order and time stamps are
 * checked together. That clock starts at 1000 ms. Advance moves it and serves what falls due on
 * the way, while clock.advance moves time alone and leaves the loop to catch up. The threaded
 * cases run their own loop on the test's thread and join the workers before reading results.
 */
#include "tests/support/loop_fixture.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::Message;
using testing_support::LoopTest;

class EventLoopTest : public LoopTest {
protected:
  // Entries in the order they were served. GoogleTest builds a new fixture object for each test,
  // so the log starts empty.
  std::vector<std::string> log;

  // Makes a target that logs each message as name:id@time, so message 1 to "a" at the start reads
  // "a:1@1000". The name is captured by value because the handler outlives this call.
  plat::Handle Recorder(const std::string &name) {
    return loop.create_target([this, name](const Message &m) {
      log.push_back(name + ":" + std::to_string(m.id) + "@" + std::to_string(NowMs()));
      return int64_t{0};
    });
  }
};

// Messages and tasks share one queue, so the task keeps its place between two messages. The clock
// stands still, hence 1000 in each stamp.
TEST_F(EventLoopTest, PostedMessagesAndTasksRunInPostingOrder) {
  const plat::Handle a = Recorder("a"), b = Recorder("b");
  loop.post(a, 1);
  loop.post_task([&] { log.push_back("task"); });
  loop.post(b, 2);
  loop.post(a, 3);
  EXPECT_TRUE(loop.process_messages());
  EXPECT_EQ(log, (std::vector<std::string>{"a:1@1000", "task", "b:2@1000", "a:3@1000"}));
}

// A target's timer arrives as message 275, whatever timer id was given (7 here). From 1000, the 30
// ms timer falls due at 1030, 1060 and 1090 and the 50 ms one at 1050 and 1100. Each stamp is the
// due time and not 1100, so Advance has to stop at every timer on its way.
TEST_F(EventLoopTest, TimersFireInDueOrderOnTheManualClock) {
  const plat::Handle t = Recorder("t");
  loop.set_timer(t, 7, 30ms);
  loop.start_timer(50ms, [&] { log.push_back("cb@" + std::to_string(NowMs())); });
  loop.start_one_shot(70ms, [&] { log.push_back("once@" + std::to_string(NowMs())); });
  Advance(100ms);
  EXPECT_EQ(log, (std::vector<std::string>{"t:275@1030", "cb@1050", "t:275@1060", "once@1070",
                                           "t:275@1090", "cb@1100"}));
  EXPECT_EQ(loop.timer_count(), 2u); // the one-shot is gone
}

// The tick is served at 1100 although 1030, 1060 and 1090 have all passed. The next is due at
// 1130, 30 ms after the serving and not on the old grid at 1120, which is why 29 ms more bring
// nothing.
TEST_F(EventLoopTest, ALateLoopSeesOneTickNotABurst) {
  int ticks = 0;
  loop.start_timer(30ms, [&] { ++ticks; });
  clock.advance(100ms); // the loop did not run while time passed
  loop.process_messages();
  EXPECT_EQ(ticks, 1);
  Advance(29ms); // the interval counts again from the tick
  EXPECT_EQ(ticks, 1);
  Advance(1ms);
  EXPECT_EQ(ticks, 2);
}

// Set at 1000 with 1 ms, the timer first fires at 1010. Setting the same id there starts a fresh
// 40 ms, so the second tick comes at 1050. The second kill_timer returns false because the first
// one already removed the timer.
TEST_F(EventLoopTest, TimerRestartKillAndMinimumInterval) {
  const plat::Handle t = Recorder("t");
  loop.set_timer(t, 1, 1ms); // counts as 10 ms
  Advance(9ms);
  EXPECT_TRUE(log.empty());
  Advance(1ms);
  EXPECT_EQ(log.size(), 1u);
  loop.set_timer(t, 1, 40ms); // same id: restarted with the new interval
  Advance(39ms);
  EXPECT_EQ(log.size(), 1u);
  Advance(1ms);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(loop.kill_timer(t, 1));
  EXPECT_FALSE(loop.kill_timer(t, 1));
  Advance(200ms);
  EXPECT_EQ(log.size(), 2u);
  EXPECT_FALSE(loop.set_timer(0x12345, 1, 10ms)); // no such target
}

// At 1010 the first callback removes its own timer while that timer is being served, and also the
// one due at 1020. Both ids are captured by reference: they are filled in after the lambda is made
// but before Advance lets it run.
TEST_F(EventLoopTest, ACallbackTimerMayStopItselfAndOthers) {
  int first = 0, second = 0;
  plat::TimerId other = 0;
  plat::TimerId self = loop.start_timer(10ms, [&] {
    ++first;
    loop.stop_timer(self);
    loop.stop_timer(other);
  });
  other = loop.start_timer(20ms, [&] { ++second; });
  Advance(100ms);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(loop.timer_count(), 0u);
}

// Message 1 is still open when the inner call serves 2, which was already waiting, and then 3,
// posted from inside. "end 1" therefore comes last, and the outer call finds the queue empty.
TEST_F(EventLoopTest, NestedProcessingServesWhatIsQueuedAndWhatIsPostedInside) {
  plat::Handle target = 0;
  target = loop.create_target([&](const Message &m) {
    log.push_back("begin " + std::to_string(m.id));
    if (m.id == 1) {
      loop.post(target, 3);
      loop.process_messages();
    }
    log.push_back("end " + std::to_string(m.id));
    return int64_t{0};
  });
  loop.post(target, 1);
  loop.post(target, 2);
  loop.process_messages();
  EXPECT_EQ(log,
            (std::vector<std::string>{"begin 1", "begin 2", "end 2", "begin 3", "end 3", "end 1"}));
}

TEST_F(EventLoopTest, PaintComesAfterPostedMessagesAndBeforeTimersAndCoalesces) {
  const plat::Handle w = Recorder("w");
  loop.set_timer(w, 9, 10ms);
  // Moves time without serving, so that the timer, the paint and the message are all waiting when
  // process_messages starts. Advance would have delivered the timer first.
  clock.advance(10ms);
  loop.request_paint(w);
  loop.request_paint(w);
  loop.post(w, 100);
  loop.process_messages();
  // Message 15 is the paint: two requests give one. The message was posted last and still goes
  // first.
  EXPECT_EQ(log, (std::vector<std::string>{"w:100@1010", "w:15@1010", "w:275@1010"}));
}

// Nine messages are queued, three of each kind. The first removal takes target a's 1147s and
// leaves b's alone, the second takes the 5s of any target, and so only b's three remain to be
// served.
TEST_F(EventLoopTest, RemovePendingDropsOneKindOnly) {
  const plat::Handle a = Recorder("a"), b = Recorder("b");
  for (int i = 0; i < 3; ++i) {
    loop.post(a, 1147);
    loop.post(a, 5);
    loop.post(b, 1147);
  }
  EXPECT_TRUE(loop.has_pending(a, 1147));
  EXPECT_EQ(loop.remove_pending(a, 1147), 3u);
  EXPECT_FALSE(loop.has_pending(a, 1147));
  EXPECT_TRUE(loop.has_pending(b, 1147));
  EXPECT_EQ(loop.remove_pending(0, 5), 3u); // any target
  loop.process_messages();
  EXPECT_EQ(log, (std::vector<std::string>(3, "b:1147@1000")));
}

TEST_F(EventLoopTest, AQueueThatNeverDrainsKeepsItsOrderAndItsRemovals) {
  // Each message below 300 posts the one 100 later, so about 100 wait at any time while
  // hundreds pass through; at 150 the pending 240 is removed (and with it 340).
  std::vector<uint32_t> served;
  size_t removed = 0;
  uint32_t next = 0;
  plat::Handle target = 0;
  target = loop.create_target([&](const Message &m) {
    served.push_back(m.id);
    // When 150 is served, 151 to 249 are waiting, since 250 is posted only further down in this
    // call. So 240, posted by 140, is there to be removed, and 151 is next. 340 never appears
    // because 240 would have posted it.
    if (m.id == 150) {
      removed = loop.remove_pending(target, 240);
      next = loop.next_pending(target);
    }
    if (m.id < 300)
      loop.post(target, m.id + 100);
    return int64_t{0};
  });
  for (uint32_t id = 0; id < 100; ++id)
    loop.post(target, id);
  loop.process_messages();
  std::vector<uint32_t> expected;
  for (uint32_t id = 0; id < 400; ++id)
    if (id != 240 && id != 340)
      expected.push_back(id);
  EXPECT_EQ(served, expected);
  EXPECT_EQ(removed, 1u);
  EXPECT_EQ(next, 151u);
  EXPECT_FALSE(loop.has_pending(target, 399));
}

// The task and b's message stand ahead of 7 in the queue and are passed over. With nothing queued
// for the target the answer is msg::Null.
TEST_F(EventLoopTest, NextPendingIsTheFirstQueuedMessageOfThatTarget) {
  const plat::Handle a = Recorder("a"), b = Recorder("b");
  EXPECT_EQ(loop.next_pending(a), plat::msg::Null);
  loop.post(b, 5);
  loop.post_task([] {});
  loop.post(a, 7);
  loop.post(a, 9);
  EXPECT_EQ(loop.next_pending(a), 7u);
  EXPECT_EQ(loop.next_pending(b), 5u);
}

// The first wait ends at its own limit, 1010, because the timer is due later. The second has no
// limit and goes straight to 1040.
TEST_F(EventLoopTest, WaitJumpsToTheNextTimerOnTheManualClock) {
  loop.start_one_shot(40ms, [&] { log.push_back("once@" + std::to_string(NowMs())); });
  loop.wait(10ms);
  EXPECT_EQ(NowMs(), 1010);
  loop.wait();
  EXPECT_EQ(NowMs(), 1040);
  EXPECT_TRUE(log.empty()); // waiting serves nothing
  EXPECT_TRUE(loop.process_one());
  EXPECT_EQ(log, (std::vector<std::string>{"once@1040"}));
}

// The one-shot posts a message whose handler calls quit. The nested process_messages returns false
// at once, and the outer run still returns the code 3, so the nested call must not use up the
// request.
TEST_F(EventLoopTest, QuitEndsRunAndNestedProcessing) {
  const plat::Handle t = loop.create_target([&](const Message &) {
    loop.quit(3);
    EXPECT_FALSE(loop.process_messages()); // a nested loop sees the request too
    return int64_t{0};
  });
  loop.start_one_shot(50ms, [&] { loop.post(t, 1); });
  EXPECT_EQ(loop.run(), 3);
  EXPECT_EQ(NowMs(), 1050); // run() jumped the manual clock to the timer
  EXPECT_TRUE(loop.quit_requested());
}

// The first posted message is served before the timer is due, and its handler destroys the target.
// The second message and the timer go with it, so calls stays at 1 over 50 ms. The old handle must
// not reach the new target that takes the slot.
TEST_F(EventLoopTest, DestroyedTargetsLoseTheirMessagesAndTimers) {
  plat::Handle t = 0;
  int calls = 0;
  t = loop.create_target([&](const Message &) {
    ++calls;
    loop.destroy_target(t); // from inside its own handler
    return int64_t{0};
  });
  loop.set_timer(t, 1, 10ms);
  loop.post(t, 1);
  loop.post(t, 2);
  Advance(50ms);
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(loop.is_target(t));
  EXPECT_EQ(loop.timer_count(), 0u);
  const plat::Handle reused = Recorder("r"); // the slot is reused under a new handle
  EXPECT_NE(reused, t);
  EXPECT_EQ(loop.send(t, 1), 0);
}

// The class name is matched with its case, and 0 means that nothing was found. Destroying the
// target also takes its name out of the search.
TEST_F(EventLoopTest, FindTargetByClassName) {
  const plat::Handle a =
      loop.create_target([](const Message &) { return int64_t{7}; }, "TfrmTamsel");
  EXPECT_EQ(loop.find_target("TfrmTamsel"), a);
  EXPECT_EQ(loop.find_target("tfrmtamsel"), 0u);
  EXPECT_EQ(loop.send(a, 1), 7);
  loop.destroy_target(a);
  EXPECT_EQ(loop.find_target("TfrmTamsel"), 0u);
}

TEST_F(EventLoopTest, IdleHandlersRunWhenNothingIsWaiting) {
  int idle = 0;
  const uint64_t id = loop.add_idle_handler([&] {
    // No timer or message exists here, so the third idle call is what ends run().
    if (++idle == 3)
      loop.quit();
    return true; // wants to be called again at once, like a real-time renderer
  });
  loop.run();
  EXPECT_EQ(idle, 3);
  loop.remove_idle_handler(id);
}

// Delays near the largest duration mean "practically never": their due time saturates instead
// of wrapping into the past.
class HugeTimerDelay : public LoopTest, public testing::WithParamInterface<plat::Duration> {};
TEST_P(HugeTimerDelay, NeverFiresEarly) {
  int fired = 0;
  // Counts deliveries of the message timer, as the two callbacks below count theirs, so one number
  // covers all three kinds of timer.
  const plat::Handle t = loop.create_target([&](const Message &) { return int64_t{++fired}; });
  loop.set_timer(t, 1, GetParam());
  loop.start_timer(GetParam(), [&] { ++fired; });
  loop.start_one_shot(GetParam(), [&] { ++fired; });
  loop.start_one_shot(10ms, [] {}); // an ordinary timer beside them still fires
  Advance(std::chrono::hours(24 * 365));
  EXPECT_EQ(fired, 0);
  // The three huge timers are still registered after a year. The 10 ms one-shot has fired and is
  // gone.
  EXPECT_EQ(loop.timer_count(), 3u);
}
INSTANTIATE_TEST_SUITE_P(
    Delays, HugeTimerDelay,
    testing::Values(plat::Duration::max(), plat::Duration::max() - 1ms,
                    plat::Duration::max() / 2 + 1s,
                    std::chrono::duration_cast<plat::Duration>(std::chrono::years(290))));
// Worker threads run on the real clock: these tests wait on real wake-ups.
class EventLoopThreads : public testing::Test {
protected:
  // Built on the test's thread, which becomes the UI thread, and found by run_on_ui_thread as the
  // main loop.
  plat::EventLoop loop;
};

// The quit task is posted by the same worker after its 100 messages, so posting order guarantees
// that they are all served before run() returns 5. The vector needs no lock because the handler
// touches it on the UI thread and the test reads it after the loop has ended.
TEST_F(EventLoopThreads, TasksAndMessagesFromWorkersRunOnTheUiThread) {
  const auto ui = std::this_thread::get_id();
  std::vector<int> seen;
  const plat::Handle t = loop.create_target([&](const Message &m) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    seen.push_back(static_cast<int>(m.wparam));
    return int64_t{0};
  });
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i)
      loop.post(t, 1, static_cast<uint64_t>(i));
    EXPECT_TRUE(plat::run_on_ui_thread([&] {
      EXPECT_EQ(std::this_thread::get_id(), ui);
      loop.quit(5);
    }));
  });
  EXPECT_EQ(loop.run(), 5);
  worker.join();
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i)
    EXPECT_EQ(seen[static_cast<size_t>(i)], i);
}

// The worker blocks in send until the UI thread has run the handler, so run() must come before
// join(): joining first would leave both threads waiting. The result, 21 * 2 = 42, is read after
// the join.
TEST_F(EventLoopThreads, SendFromAWorkerWaitsForTheResult) {
  const plat::Handle t =
      loop.create_target([&](const Message &m) { return static_cast<int64_t>(m.wparam * 2); });
  int64_t result = 0;
  std::thread worker([&] {
    result = loop.send(t, 1, 21);
    loop.quit();
  });
  loop.run();
  worker.join();
  EXPECT_EQ(result, 42);
}

TEST_F(EventLoopThreads, RealTimersFireAfterTheirInterval) {
  const auto start = std::chrono::steady_clock::now();
  loop.start_one_shot(30ms, [&] { loop.quit(); });
  loop.run();
  // Only a lower bound is checked, as a busy machine may wake the loop late. The start is taken
  // before the timer is set, so the time measured covers the whole interval.
  EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}

// The worker's calls may land before, during or after the life of any of the 1000 loops, so their
// result is ignored. The test passes by finishing without a crash or a hang.
TEST(run_on_ui_thread, AWorkerNeverPostsToALoopBeingDestroyed) {
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    while (!stop.load())
      plat::run_on_ui_thread([] {});
  });
  for (int i = 0; i < 1000; ++i) {
    plat::EventLoop loop; // becomes the main loop, then goes while the worker keeps posting
    // Drain up to a quit of our own: a worker posting without pause may outrun the draining
    // on a slow (sanitised, loaded) machine.
    loop.post_task([&loop] { loop.quit(); });
    loop.process_messages();
  }
  // Must come before the join, because the worker leaves its loop only when it sees the flag.
  stop = true;
  worker.join();
}

// Relies on earlier loops having withdrawn themselves as the main loop when they were destroyed.
TEST(run_on_ui_thread, FailsWithoutAMainLoop) {
  EXPECT_EQ(plat::EventLoop::main(), nullptr);
  EXPECT_FALSE(plat::run_on_ui_thread([] {}));
}

} // namespace
