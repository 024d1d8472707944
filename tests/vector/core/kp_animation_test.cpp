/*
 * Drives animations of a TTestShape with a manual clock and checks their times, written values and
 * events. A tick moves the clock by 33 ms; the shared animation clock then steps what is running,
 * and an animation writes its value into the named property of its parent shape. OnProcess marks a
 * step and OnFinish the end of a run. Later tests start animations from trigger texts, free
 * objects inside handlers, and use the waiting calls, which run the event loop themselves until
 * the animation or its object is gone.
 */
#include "tests/vector/core/core_fixture.h"

#include "vector/core/kp_animation.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using core_testing::Contains;
using core_testing::CoreTest;
using core_testing::ReadText;
using core_testing::WriteText;

// A float animation of a hosted shape's Opacity, with its events counted.
class Timeline : public CoreTest {
protected:
  // The animation is a child of the shape, so freeing the shape frees it too. With values from 0
  // to 1 and the default duration of 0.2 s, Opacity reads directly as the fraction of the pass
  // that is done: 0.165 after one step.
  Timeline() {
    shape = Make<TTestShape>();
    scene->AddObject(shape);
    animation = Make<TkpFloatAnimation>(shape);
    animation->SetPropertyName("Opacity");
    animation->SetStartValue(0);
    animation->SetStopValue(1);
    animation->OnFinish = TNotifyEvent::FromFunction([this](TObject *) { ++finished; });
    animation->OnProcess = TNotifyEvent::FromFunction([this](TObject *) { ++processed; });
  }
  // The shape may be null here, because a test that frees it early clears the pointer. It goes
  // before the base destructor drops the scene that hosts it.
  ~Timeline() override { TObject::Free(shape); }

  // CurrentTime after each of Count steps.
  std::vector<double> Run(int count) {
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
      Ticks(1);
      times.push_back(animation->CurrentTime());
    }
    return times;
  }

  TTestShape *shape;
  TkpFloatAnimation *animation;
  int finished = 0, processed = 0;
};

void ExpectTimes(const std::vector<double> &actual, const std::vector<double> &expected) {
  // A length mismatch leaves the helper here, before the loop could index past the end of the
  // expected list.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-6) << "step " << i + 1;
}

// The same pass whatever the uptime: a fresh start, thirty days, and across the 32-bit
// millisecond tick's wrap.
class ClockStart : public Timeline, public testing::WithParamInterface<int64_t> {};
// Six steps reach 0.198 s, just short of the 0.2 s duration, so the seventh, at 0.231 s, is the
// one that ends the pass and is clamped to exactly 1.
TEST_P(ClockStart, StepsEveryThirtyThreeMilliseconds) {
  // The clock is moved before Start, so the jump itself is not counted as animation time.
  clock.set(plat::Millis(GetParam()));
  animation->Start();
  EXPECT_EQ(shape->Opacity(), 0); // the start value shows before the first step
  std::vector<float> values;
  for (int i = 0; i < 7; ++i) {
    Ticks(1);
    values.push_back(shape->Opacity());
  }
  for (int i = 0; i < 6; ++i)
    EXPECT_NEAR(values[static_cast<size_t>(i)], 0.033 * (i + 1) / 0.2, 1e-5) << i;
  EXPECT_EQ(values[6], 1);
  EXPECT_FALSE(animation->Running());
  EXPECT_TRUE(animation->Enabled()); // a natural end leaves it enabled
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(processed, 7);
  EXPECT_NEAR(AniThread()->DeltaTime(), 0.033, 1e-9);
  Ticks(5);
  EXPECT_EQ(processed, 7); // out of the clock
}
// Thirty days is 2,592,000,000 ms, already beyond a signed 32-bit value. The last start lies 50 ms
// before the wrap: the first step ends 17 ms short of it and the second 16 ms past it, in the
// middle of the pass.
INSTANTIATE_TEST_SUITE_P(Uptimes, ClockStart,
                         testing::Values(int64_t{1000}, int64_t{30} * 24 * 3600 * 1000,
                                         (int64_t{1} << 32) - 50));

TEST_F(Timeline, DelayHoldsTheValueAndTakesTheStartWhenItEnds) {
  animation->SetDelay(0.5f);
  // The configured start value of 0 is replaced by the shape's own value, read when the delay ends
  // and not when Start is called. That is why 0.3 counts below and 0.9 does not.
  animation->SetStartFromCurrent(true);
  shape->SetOpacity(0.9f);
  animation->Start();
  Ticks(2);
  shape->SetOpacity(0.3f); // the value the pass will start from
  // Fifteen steps so far make 0.495 s, still inside the 0.5 s delay.
  Ticks(13);
  EXPECT_EQ(shape->Opacity(), 0.3f);
  EXPECT_GT(animation->DelayTime(), 0);
  Ticks(1); // 0.528 s: the delay is over, the pass is set up
  EXPECT_EQ(animation->DelayTime(), 0);
  EXPECT_EQ(animation->StartValue(), 0.3f);
  EXPECT_EQ(shape->Opacity(), 0.3f);
  Ticks(1);
  // The step that ended the delay did not advance the pass. This one covers 0.033 / 0.2 = 0.165 of
  // the way from 0.3 to 1, giving 0.4155.
  EXPECT_NEAR(shape->Opacity(), 0.3 + 0.7 * 0.165, 1e-5);
}

TEST_F(Timeline, LoopWithAutoReverseHoldsEachEndForOneStep) {
  animation->SetDuration(0.099f);
  animation->SetLoop(true);
  animation->SetAutoReverse(true);
  animation->Start();
  // The duration is three steps long. Both turning points, 0.099 and 0, show for one step before
  // the time runs the other way.
  ExpectTimes(Run(8), {0.033, 0.066, 0.099, 0.066, 0.033, 0, 0.033, 0.066});
  EXPECT_EQ(finished, 0);
  EXPECT_TRUE(animation->Running());
}

TEST_F(Timeline, LoopJumpsBackToTheStartOfThePass) {
  animation->SetDuration(0.099f);
  animation->SetLoop(true);
  animation->Start();
  // Without auto-reverse the step that reaches the end shows the start of the next pass instead,
  // so 0.099 does not appear here. The inverse run below mirrors this: its third step shows 0.099
  // where 0 would be.
  ExpectTimes(Run(4), {0.033, 0.066, 0, 0.033});
  animation->StopAtCurrent();
  animation->SetInverse(true);
  animation->Start();
  ExpectTimes(Run(4), {0.066, 0.033, 0.099, 0.066});
}

TEST_F(Timeline, PauseFreezesAndPauseAniLeaves) {
  animation->Start();
  Ticks(2);
  // SetPause keeps the animation running but holds its time. The three paused steps are not made
  // up later: two steps before and one after give 0.099. PauseAni instead ends the run where it
  // is, clearing Enabled without calling OnFinish.
  animation->SetPause(true);
  const float held = shape->Opacity();
  Ticks(3);
  EXPECT_EQ(shape->Opacity(), held);
  EXPECT_TRUE(animation->Running());
  animation->SetPause(false);
  Ticks(1);
  EXPECT_NEAR(animation->CurrentTime(), 0.099, 1e-6);
  animation->PauseAni();
  EXPECT_FALSE(animation->Running());
  EXPECT_FALSE(animation->Enabled());
  Ticks(3);
  EXPECT_NEAR(animation->CurrentTime(), 0.099, 1e-6);
  EXPECT_EQ(finished, 0);
}

// Both ways of stopping call OnFinish; they differ in the value left behind. Two steps give 2 *
// 0.165 = 0.33, which StopAtCurrent keeps, while Stop jumps to the stop value 1.
TEST_F(Timeline, StopWritesTheEndStopAtCurrentKeepsTheValue) {
  animation->Start();
  Ticks(2);
  animation->StopAtCurrent();
  EXPECT_NEAR(shape->Opacity(), 0.33, 1e-5);
  EXPECT_EQ(finished, 1);
  animation->Start();
  Ticks(1);
  animation->Stop();
  EXPECT_EQ(shape->Opacity(), 1);
  EXPECT_EQ(finished, 2);
  EXPECT_FALSE(animation->Enabled());
  animation->Stop(); // not running: nothing
  EXPECT_EQ(finished, 2);
}

TEST_F(Timeline, HidingTheParentStopsAtTheNextStep) {
  animation->Start();
  Ticks(1);
  // The shape reports HidesAnimations when it is not visible. The running animation notices this
  // at its next step and finishes as Stop would, with the end value and OnFinish.
  shape->SetVisible(false);
  Ticks(1);
  EXPECT_EQ(shape->Opacity(), 1);
  EXPECT_FALSE(animation->Running());
  EXPECT_EQ(finished, 1);
  shape->SetOpacity(0.5f);
  animation->Start(); // a hidden parent starts nothing
  EXPECT_FALSE(animation->Running());
  EXPECT_EQ(shape->Opacity(), 0.5f);
}

// The binding name alone selects the slower rate. Tag rises on the skipped ticks as well, so a
// caret animation's Tag cannot hold anything else. The loop keeps it running past 0.2 s, as nine
// ticks last 0.297 s.
TEST_F(Timeline, ACaretStepsOnEveryThirdTick) {
  animation->SetBindingName("Caret");
  animation->SetLoop(true);
  animation->Start();
  Ticks(9);
  EXPECT_EQ(processed, 3);
  EXPECT_EQ(animation->Tag(), 9);
}

// Animations that cannot run finish at once with their end value and keep their Duration.
struct ImmediateCase {
  const char *name;
  float duration;
  // A false hosted, or a true design_time or animations_off, is enough by itself to prevent a
  // timed run. The inverse flag just chooses which end value is written.
  bool hosted, design_time, animations_off, inverse;
};
class FinishAtOnce : public CoreTest, public testing::WithParamInterface<ImmediateCase> {};
TEST_P(FinishAtOnce, WritesTheEndAndKeepsTheDuration) {
  const ImmediateCase &p = GetParam();
  auto *shape = Make<TTestShape>();
  if (p.hosted)
    scene->AddObject(shape);
  scene->SetDesignTime(p.design_time);
  scene->SetDisableAnimation(p.animations_off);
  auto *animation = Make<TkpFloatAnimation>(shape);
  animation->SetPropertyName("Opacity");
  animation->SetStartValue(0.25f);
  animation->SetStopValue(0.75f);
  animation->SetDuration(p.duration);
  animation->SetInverse(p.inverse);
  int finished = 0, processed = 0;
  animation->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++finished; });
  animation->OnProcess = TNotifyEvent::FromFunction([&](TObject *) { ++processed; });
  animation->Start();
  EXPECT_EQ(shape->Opacity(), p.inverse ? 0.25f : 0.75f);
  EXPECT_EQ(finished, 1);
  // Finishing at once takes no steps, so OnFinish comes without an OnProcess before it.
  EXPECT_EQ(processed, 0);
  EXPECT_FALSE(animation->Running());
  EXPECT_FALSE(animation->Enabled());
  EXPECT_EQ(animation->Duration(), p.duration);
  // A duration of zero gives a normalized time of 0 even though the stop value was written, so
  // this time cannot tell whether such an animation has finished.
  EXPECT_EQ(animation->GetNormalizedTime(), p.inverse || p.duration <= 0 ? 0.0f : 1.0f);
  // Further ticks show that the animation was not left in the clock to finish a second time.
  Ticks(10);
  EXPECT_EQ(finished, 1);
  shape->Free();
}
// The tiny duration is half a millisecond and must behave like zero. Two of the cases are inverse,
// so both end values, 0.25 and 0.75, are covered.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishAtOnce,
    testing::Values(ImmediateCase{"ZeroDuration", 0, true, false, false, false},
                    ImmediateCase{"TinyDuration", 0.0005f, true, false, false, true},
                    ImmediateCase{"NoScene", 0.2f, false, false, false, false},
                    ImmediateCase{"DesignTime", 0.2f, true, true, false, false},
                    ImmediateCase{"AnimationsOff", 0.2f, true, false, true, true}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

// The first Start finishes inside the call. It must leave nothing behind that would make the
// second one, now in a scene, finish at once as well.
TEST_F(CoreTest, AnAnimationFinishedOutsideASceneRunsNormallyOnceHosted) {
  auto *shape = Make<TTestShape>();
  auto *animation = Make<TkpFloatAnimation>(shape);
  animation->SetPropertyName("Opacity");
  animation->SetStopValue(0.5f);
  animation->Start();
  EXPECT_EQ(shape->Opacity(), 0.5f);
  scene->AddObject(shape);
  animation->SetStopValue(1);
  animation->Start();
  EXPECT_TRUE(animation->Running());
  Ticks(1);
  EXPECT_NEAR(animation->CurrentTime(), 0.033, 1e-6);
  shape->Free();
}

TEST_F(CoreTest, EnabledInAStreamStartsWhenLoaded) {
  auto *shape = Make<TTestShape>();
  // Enabled stands first in the text, before the property name and stop value are known. Starting
  // as soon as it is read would animate nothing, so the start has to wait until loading is done.
  ASSERT_TRUE(ReadText("object TTestShape\n  object TkpFloatAnimation\n    Enabled = True\n"
                       "    Duration = 0.2\n    Delay = 0\n    PropertyName = 'Opacity'\n"
                       "    StopValue = 0.7\n  end\nend\n",
                       shape));
  EXPECT_FLOAT_EQ(shape->Opacity(), 0.7f); // outside a scene: finished at once
  ASSERT_EQ(shape->ChildrenCount(), 1);
  EXPECT_FALSE(dynamic_cast<TkpAnimation *>(shape->Children(0))->Enabled());
  shape->Free();
}

// dynamicEffect and Interpolation are two stream names for one property, as are occasion and
// AnimationType. Reading accepts either name, and writing puts out both.
TEST_F(CoreTest, EitherStreamNameSetsTheEasing) {
  auto *shape = Make<TTestShape>();
  ASSERT_TRUE(ReadText("object TTestShape\n  object TkpFloatAnimation\n"
                       "    dynamicEffect = plInterpolationBack\n    occasion = plAnimationOut\n"
                       "  end\n  object TkpFloatAnimation\n"
                       "    Interpolation = plInterpolationBounce\n"
                       "    AnimationType = plAnimationInOut\n  end\nend\n",
                       shape));
  ASSERT_EQ(shape->ChildrenCount(), 2);
  auto *aliased = dynamic_cast<TkpAnimation *>(shape->Children(0));
  auto *plain = dynamic_cast<TkpAnimation *>(shape->Children(1));
  EXPECT_EQ(aliased->Interpolation(), plInterpolationBack);
  EXPECT_EQ(aliased->AnimationType(), plAnimationOut);
  EXPECT_EQ(plain->Interpolation(), plInterpolationBounce);
  EXPECT_EQ(plain->AnimationType(), plAnimationInOut);
  const std::string text = WriteText(shape);
  EXPECT_TRUE(Contains(text, "Interpolation = plInterpolationBack"));
  EXPECT_TRUE(Contains(text, "dynamicEffect = plInterpolationBack"));
  EXPECT_TRUE(Contains(text, "occasion = plAnimationOut"));
  EXPECT_TRUE(Contains(text, "Duration = 0.2")); // always written
  shape->Free();
}

// Neither a fresh animation nor one with a negative duration may divide its way to a meaningless
// time; both give 0.
TEST_F(CoreTest, NormalizedTimeEases) {
  TLocal<TkpFloatAnimation> animation(nullptr);
  EXPECT_EQ(animation.GetNormalizedTime(), 0);
  animation.SetDuration(-1);
  EXPECT_EQ(animation.GetNormalizedTime(), 0);
}

// --- triggers ------------------------------------------------------------------------------------

struct TriggerCase {
  const char *text;
  bool holds;
};
class TriggerTexts : public CoreTest, public testing::WithParamInterface<TriggerCase> {};
TEST_P(TriggerTexts, HoldForTheInstance) {
  // The texts are judged against this state: the mouse is over, Mood is tmBusy, Caption is x, and
  // IsPressed keeps its default of false.
  TLocal<TTestShape> shape(nullptr);
  shape.SetIsMouseOver(true);
  shape.SetMood(tmBusy);
  shape.SetCaption("x");
  EXPECT_EQ(TriggerHolds(&shape, GetParam().text), GetParam().holds) << GetParam().text;
}
// Conditions are separated by semicolons, and case and outer spaces do not matter. A property the
// instance lacks is passed over, but at least one condition must really match, so Missing=true
// alone fails and passes when IsMouseOver=true follows. A string property such as Caption does not
// match. An empty condition ends the list: in IsMouseOver=true;;IsPressed=true the last part is
// not looked at, which is why the text holds although IsPressed is false.
INSTANTIATE_TEST_SUITE_P(Texts, TriggerTexts,
                         testing::Values(TriggerCase{"IsMouseOver=true", true},
                                         TriggerCase{" ismouseover = TRUE ", true},
                                         TriggerCase{"IsMouseOver=false", false},
                                         TriggerCase{"IsMouseOver=true;IsPressed=false", true},
                                         TriggerCase{"IsMouseOver=true;IsPressed=true", false},
                                         TriggerCase{"IsPressed=true;IsMouseOver=true", false},
                                         TriggerCase{"Missing=true", false},
                                         TriggerCase{"Missing=true;IsMouseOver=true", true},
                                         TriggerCase{"Caption=x", false},
                                         TriggerCase{"Mood=tmBusy", true},
                                         TriggerCase{"IsMouseOver=true;;IsPressed=true", true},
                                         TriggerCase{"", false},
                                         TriggerCase{"IsMouseOver", false}));

class Triggers : public Timeline {};

// With both texts set, the one that holds decides the direction: StartTrigger clears Inverse for
// Trigger and sets it for TriggerInverse. Ten ticks are 0.33 s, enough to complete the 0.2 s pass,
// so the backward run ends at the start value 0.
TEST_F(Triggers, PressAndReleaseRunForwardsAndBackwards) {
  animation->SetTrigger("IsPressed=true");
  animation->SetTriggerInverse("IsPressed=false");
  shape->SetIsPressed(true);
  animation->StartTrigger(shape, "IsPressed");
  EXPECT_TRUE(animation->Running());
  EXPECT_FALSE(animation->Inverse());
  Ticks(10);
  shape->SetIsPressed(false);
  animation->StartTrigger(shape, "Pressed"); // a part of the name selects the texts too
  EXPECT_TRUE(animation->Inverse());
  Ticks(10);
  EXPECT_EQ(shape->Opacity(), 0);
}

// Without a TriggerInverse text, StartTrigger leaves the Inverse set by the caller alone. The
// property must already have its new value when StartTrigger is called, because the text is
// checked against the instance at that moment. A null instance is accepted and starts nothing.
TEST_F(Triggers, ATriggerAloneKeepsInverseAndNeedsItsState) {
  animation->SetTrigger("IsMouseOver=true");
  animation->SetInverse(true);
  animation->StartTrigger(shape, "IsMouseOver");
  EXPECT_FALSE(animation->Running());
  animation->StartTrigger(nullptr, "IsMouseOver");
  shape->SetIsMouseOver(true);
  animation->StartTrigger(shape, "IsFocused"); // another name: not looked at
  EXPECT_FALSE(animation->Running());
  animation->StartTrigger(shape, "IsMouseOver");
  EXPECT_TRUE(animation->Running());
  EXPECT_TRUE(animation->Inverse());
  animation->SetTrigger("IsDragOver=true"); // the instance lacks it: never starts
  // The animation still runs from the previous trigger. It is stopped first so that the last check
  // can tell whether the new text started it.
  animation->Stop();
  animation->StartTrigger(shape, "IsDragOver");
  EXPECT_FALSE(animation->Running());
}

TEST_F(Triggers, StartTriggerAnimationStopsTriggeredOnesAndEntersStyleParts) {
  animation->SetTrigger("IsMouseOver=true");
  auto *inverse_only = Make<TkpFloatAnimation>(shape);
  inverse_only->SetPropertyName("RotateAngle");
  inverse_only->SetStopValue(90);
  inverse_only->SetTriggerInverse("IsMouseOver=true");
  auto *part = Make<TTestShape>(shape);
  // Locked without HitTest is what makes this shape a style part, so the trigger calls descend
  // into it. The plain sibling keeps its defaults and its animation is not reached.
  part->SetLocked(true);
  part->SetHitTest(false);
  auto *part_animation = Make<TkpFloatAnimation>(part);
  part_animation->SetTrigger("IsMouseOver=true");
  auto *plain = Make<TTestShape>(shape);
  auto *plain_animation = Make<TkpFloatAnimation>(plain);
  plain_animation->SetTrigger("IsMouseOver=true");

  TLocal<TTestShape> other(nullptr);
  other.SetIsMouseOver(true);
  animation->Start();
  inverse_only->Start();
  // The other shape has the mouse over it, so the animation's text would hold. It is the name
  // IsPressed, which the text does not contain, that keeps the animation from restarting after it
  // was stopped.
  shape->StartTriggerAnimation(&other, "IsPressed"); // stops those with a Trigger only
  EXPECT_FALSE(animation->Running());
  EXPECT_TRUE(inverse_only->Running());

  shape->SetIsMouseOver(true);
  shape->StartTriggerAnimation(shape, "IsMouseOver");
  EXPECT_TRUE(animation->Running());
  EXPECT_TRUE(part_animation->Running());
  EXPECT_FALSE(plain_animation->Running());
  // Stopping follows the same rule as above: an animation that has just a TriggerInverse text is
  // left running.
  shape->StopTriggerAnimation(shape);
  EXPECT_FALSE(part_animation->Running());
  EXPECT_TRUE(inverse_only->Running());
}

// Names are matched without regard to case, and StopAnimation writes the stop value, as Stop does.
TEST_F(Timeline, NamedAnimationsStartAndStop) {
  animation->SetName("Fade");
  shape->StartAnimation("fade");
  EXPECT_TRUE(animation->Running());
  shape->StopAnimation("FADE");
  EXPECT_FALSE(animation->Running());
  EXPECT_EQ(shape->Opacity(), 1);
}

// --- handlers that free, animations made on the fly ------------------------------------------

TEST_F(Timeline, AFinishHandlerMayFreeItsAnimation) {
  // The sender is destroyed inside its own OnFinish, so neither the clock nor the code that called
  // the handler may touch the animation afterwards. The second half checks the same for a finish
  // inside SetEnabled.
  animation->OnFinish = TNotifyEvent::FromFunction([](TObject *sender) { sender->Free(); });
  animation->Start();
  Ticks(10);
  EXPECT_EQ(shape->ChildrenCount(), 0);
  auto *immediate = Make<TkpFloatAnimation>(shape);
  immediate->SetDuration(0);
  immediate->OnFinish = TNotifyEvent::FromFunction([](TObject *sender) { sender->Free(); });
  immediate->SetEnabled(true); // finishes at once, inside this call
  EXPECT_EQ(shape->ChildrenCount(), 0);
}

TEST_F(Timeline, AStepHandlerMayFreeTheParent) {
  auto *sibling = Make<TkpFloatAnimation>(shape);
  sibling->SetPropertyName("RotateAngle");
  sibling->Start();
  animation->OnProcess = TNotifyEvent::FromFunction([this](TObject *) {
    // This frees both running animations while the clock is in the middle of a step, so the clock
    // must cope with entries vanishing from its list. Clearing the pointer keeps the fixture's
    // destructor from freeing the shape again.
    shape->Free();
    shape = nullptr;
  });
  animation->Start();
  Ticks(3);
  EXPECT_EQ(shape, nullptr);
  EXPECT_TRUE(AniThread()->Animations().empty());
}

TEST_F(CoreTest, AnimateFloatAndColorFreeTheirAnimation) {
  auto *shape = Make<TTestShape>();
  shape->AnimateFloat("Opacity", 0.2f); // not hosted: finished and freed at once
  EXPECT_FLOAT_EQ(shape->Opacity(), 0.2f);
  EXPECT_EQ(shape->ChildrenCount(), 0);
  scene->AddObject(shape);
  shape->AnimateFloat("Opacity", 1.0f, 0.1f, plAnimationIn, plInterpolationQuadratic);
  shape->AnimateColor("ColorText", "#FF0000FF");
  // An unknown property does not end the animation early: it still counts as a child until its
  // time is up, when it is freed like the other two.
  shape->AnimateFloat("NoSuchProperty", 3); // runs its time all the same
  EXPECT_EQ(shape->ChildrenCount(), 3);
  Ticks(10);
  EXPECT_EQ(shape->ChildrenCount(), 0);
  EXPECT_EQ(shape->Opacity(), 1);
  EXPECT_EQ(shape->ColorText(), "#FF0000FF");
  // Delay and duration add up to 0.2 s, within the ten ticks. Unlike AnimateFloat, this call
  // leaves its finished animation as a child, so the count stays at 1 from here on.
  shape->AnimateFloatDelay("RotateAngle", 45, 0.1f, 0.1f);
  Ticks(10);
  EXPECT_EQ(shape->RotateAngle(), 45);
  EXPECT_EQ(shape->ChildrenCount(), 1); // kept
  shape->AnimateMove(10, 20);
  Ticks(10);
  EXPECT_EQ(shape->Position()->Point(), (TkpPoint{10, 20}));
  EXPECT_EQ(shape->ChildrenCount(), 1);
  shape->Free();
}

// --- waiting -------------------------------------------------------------------------------------

TEST_F(CoreTest, AnimateFloatWaitReturnsWhenTheAnimationEnds) {
  auto *shape = Make<TTestShape>();
  scene->AddObject(shape);
  const int64_t began = NowMs();
  // No Ticks call is needed, since the wait runs the loop itself. A 0.2 s animation ends on its
  // seventh step, hence the 231 ms below.
  shape->AnimateFloatWait("Opacity", 0.0f, 0.2f);
  EXPECT_EQ(shape->Opacity(), 0);
  EXPECT_EQ(shape->ChildrenCount(), 0);
  EXPECT_EQ(NowMs() - began, 7 * 33); // slept from step to step: the manual clock moved
  shape->Free();
}

TEST_F(CoreTest, AWaitEndsWhenItsObjectIsFreed) {
  auto *shape = Make<TTestShape>();
  scene->AddObject(shape);
  // The timer fires inside the wait and frees the object the wait was called on. The wait must
  // notice this soon after 100 ms instead of lasting 60 s, and must not use the shape again; nor
  // does the test, which asks the scene instead.
  loop.start_one_shot(plat::Millis(100), [shape] { shape->Free(); });
  const int64_t began = NowMs();
  shape->AnimateFloatWait("Opacity", 0.0f, 60.0f);
  EXPECT_LE(NowMs() - began, 150);
  EXPECT_EQ(scene->RootCount(), 0);
}

// A looping animation does not finish by itself, so the wait is bounded by one duration, without
// the way back that auto-reverse adds. The limits of 200 and 250 ms leave room for the seventh
// step at 231 ms, and the animation goes on running afterwards.
TEST_F(Timeline, AWaitForALoopingAnimationEndsAfterOnePass) {
  animation->SetTrigger("IsMouseOver=true");
  animation->SetLoop(true);
  animation->SetAutoReverse(true);
  shape->SetIsMouseOver(true);
  const int64_t began = NowMs();
  shape->StartTriggerAnimationWait(shape, "IsMouseOver");
  EXPECT_TRUE(animation->Running());
  EXPECT_GE(NowMs() - began, 200);
  EXPECT_LE(NowMs() - began, 250);
}

} // namespace
