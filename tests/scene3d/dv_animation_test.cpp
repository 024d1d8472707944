/*
 * Runs property animations on a clock that the tests move by hand and reads the outcome from a
 * box's published properties. Ticks moves the loop's time, which steps the shared animation timer;
 * Frame moves the clock and ticks the scene's roots, which is what steps animations in a RealTime
 * scene. Helpers build boxes and animations, and the animations they make count their finishes in
 * one shared counter. The tests lead from timing through hiding, triggers and property paths to
 * the calls with which an object animates itself.
 */
#include "forms/application.h"
#include "rtl/class_builder.h"
#include "scene3d/dv_animations.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_visual_object.h"
#include "tests/support/dv_test_scene.h"
#include "tests/support/loop_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

// A box whose trigger state a test sets (it publishes IsMouseOver as a plain value), with a
// float and colours as a text and as an integer.
class TdvAnimationTestBox : public TdvVisualObject {
  TAMSEL_CLASS(TdvAnimationTestBox, TdvVisualObject)
public:
  using TdvVisualObject::TdvVisualObject;
  bool MouseOver() const { return mouse_over; }
  void SetMouseOver(bool value) { mouse_over = value; }
  float Level() const { return level; }
  void SetLevel(float value) { level = value; }
  std::string ColorText() const { return color_text; }
  void SetColorText(const std::string &value) { color_text = value; }
  int64_t ColorValue() const { return color_value; }
  void SetColorValue(int64_t value) { color_value = value; }

  // Writing this starts no trigger; a test sets it first and then calls StartTrigger or
  // StartTriggerAnimation, which read it.
  bool mouse_over = false;
  float level = 0;
  std::string color_text;
  int64_t color_value = 0;
};

// Animation paths and trigger clauses find properties by these strings, not by the member names.
// "Color" and "ColorValue" give one colour animation a text target and an integer target.
TAMSEL_PUBLISH(TdvAnimationTestBox, b) {
  b.Bool("IsMouseOver", &Self::MouseOver, &Self::SetMouseOver).Default(false).Stored(false);
  b.Float("Level", &Self::Level, &Self::SetLevel);
  b.String("Color", &Self::ColorText, &Self::SetColorText);
  b.Int64("ColorValue", &Self::ColorValue, &Self::SetColorValue);
}

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Animations : public testing_support::LoopTest {
protected:
  Animations() {
    RegisterScene3DClasses();
    box = Box(nullptr);
  }
  // The body runs before the members are destroyed, so the shared timer goes before the scene and
  // the application do, and the next test inherits neither its list nor its time.
  ~Animations() override { dvFreeAniThread(); }

  // A box in the scene, a root or a child of Parent.
  TdvAnimationTestBox *Box(TdvObject *parent) {
    auto *made = new TdvAnimationTestBox(&scene);
    // A root has to be added to the scene, because Frame reaches objects through scene.Roots(); a
    // child is reached through its parent.
    if (parent)
      made->SetParent(parent);
    else
      scene.AddObject(made);
    return made;
  }
  // An animation of Parent's Path from Start to Stop, its finishes counted.
  template <class A = TdvFloatAnimation>
  A *Animation(TdvObject *parent, const std::string &path = "Level", float duration = 0.09f) {
    // The default duration of 0.09 s is no multiple of the 25 ms step: three steps reach 0.075 and
    // the fourth is cut off at the end. Tests that want a finished run therefore use four ticks.
    auto *animation = new A(&scene);
    if (parent)
      animation->SetParent(parent);
    animation->SetPropertyName(path);
    animation->SetDuration(duration);
    // The counter is shared, so a test with several animations reads the sum of their finishes.
    animation->OnFinish = TNotifyEvent::FromFunction([this](TObject *) { ++finished; });
    return animation;
  }
  TdvFloatAnimation *Level(float start, float stop, float duration = 0.09f) {
    auto *animation = Animation(box, "Level", duration);
    animation->SetStartValue(start);
    animation->SetStopValue(stop);
    return animation;
  }
  // Steps of the shared timer: each lets 25 ms pass.
  void Ticks(int count) { Advance(plat::Millis(25 * count)); }
  // One RealTime frame of Ms milliseconds, as the scene's frame loop runs it: the roots' ticks.
  void Frame(int ms) {
    clock.advance(plat::Millis(ms));
    // The loop walks a copy of the roots, so a tick that changes the scene's list cannot
    // invalidate the iteration.
    for (TdvObject *root : std::vector<TdvObject *>(scene.Roots()))
      root->ProcessTick(0, static_cast<float>(ms) / 1000.0f);
  }

  // Declared before the scene, so the application is built first and destroyed last.
  TLocal<TApplication> app{nullptr};
  TLocal<TdvTestScene> scene{nullptr};
  TdvAnimationTestBox *box;
  int finished = 0;
};

// --- timing ----------------------------------------------------------------------------------

struct TimelineCase {
  const char *name;
  float delay;
  bool loop, auto_reverse, inverse;
  std::vector<double> times; // CurrentTime after each 25 ms step (Duration 0.09 s)
  // Finishes counted after all the listed steps; the looping cases expect 0.
  int finished;
};

// GoogleTest finds this by its name and prints the case's name in failures instead of the raw
// bytes of the struct.
void PrintTo(const TimelineCase &c, std::ostream *os) { *os << c.name; }

class Timeline : public Animations, public testing::WithParamInterface<TimelineCase> {};

TEST_P(Timeline, StepsByTheTimeThatPassed) {
  const TimelineCase &c = GetParam();
  // The value runs from 0 to 0.09 in 0.09 s, so it equals the current time and one list of numbers
  // checks both.
  TdvFloatAnimation *animation = Level(0, 0.09f);
  animation->SetDelay(c.delay);
  animation->SetLoop(c.loop);
  animation->SetAutoReverse(c.auto_reverse);
  animation->SetInverse(c.inverse);
  animation->Start();
  EXPECT_FLOAT_EQ(box->Level(), c.inverse ? 0.09f : 0); // the first value shows at once
  for (size_t i = 0; i < c.times.size(); ++i) {
    Ticks(1);
    // Duration is a single: its ends lie within 1e-8 of the decimal times.
    EXPECT_NEAR(animation->CurrentTime(), c.times[i], 1e-7) << "step " << i + 1;
    EXPECT_NEAR(box->Level(), c.times[i], 1e-6) << "step " << i + 1;
  }
  EXPECT_EQ(finished, c.finished);
}

// "Once" repeats 0.09 to show that a step after the end neither moves nor finishes again. In
// "Delay" the first step leaves 0.015 s of the 0.04 s, the second uses that up and drops the
// surplus 0.01, and time first moves in the third. "Loop" likewise restarts at 0 after 0.075, not
// at 0.01. "LoopAutoReverse" stops at 0.09 and at 0 for one step each before it turns.
INSTANTIATE_TEST_SUITE_P(
    Passes, Timeline,
    testing::Values(
        TimelineCase{"Once", 0, false, false, false, {0.025, 0.05, 0.075, 0.09, 0.09}, 1},
        TimelineCase{"Inverse", 0, false, false, true, {0.065, 0.04, 0.015, 0, 0}, 1},
        TimelineCase{"Delay", 0.04f, false, false, false, {0, 0, 0.025, 0.05}, 0},
        TimelineCase{"LoopAutoReverse",
                     0,
                     true,
                     true,
                     false,
                     {0.025, 0.05, 0.075, 0.09, 0.065, 0.04, 0.015, 0, 0.025},
                     0},
        TimelineCase{"Loop", 0, true, false, false, {0.025, 0.05, 0.075, 0, 0.025}, 0}),
    [](const testing::TestParamInfo<TimelineCase> &c) { return std::string(c.param.name); });

class Jump : public Animations, public testing::WithParamInterface<float> {};

// Such a duration is stored as 0, and the whole run happens inside the call that starts it: no
// tick is needed for the end value, the finish or the cleared Enabled.
TEST_P(Jump, ADurationUnderAMillisecondEndsAtOnce) {
  TdvFloatAnimation *animation = Level(2, 5, GetParam());
  animation->SetEnabled(true);
  EXPECT_EQ(box->Level(), 5);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(animation->Duration(), 0);
  EXPECT_FALSE(animation->Enabled());
  EXPECT_FALSE(animation->Running());
  // An inverse run ends at the start value, so the jump now goes to 2.
  animation->SetInverse(true);
  animation->Start();
  EXPECT_EQ(box->Level(), 2);
}

// NaN compares false with everything, so a test of the form "duration < 0.001" alone would let it
// through.
INSTANTIATE_TEST_SUITE_P(Durations, Jump, testing::Values(0.0f, 0.0005f, -1.0f, kNaN));

TEST_F(Animations, NaNAndNegativeDelaysCountAsZero) {
  for (float delay : {kNaN, -1.0f}) {
    TdvFloatAnimation *animation = Level(0, 0.09f);
    animation->SetDelay(delay);
    EXPECT_EQ(animation->Delay(), 0);
    animation->Start();
    Ticks(1);
    EXPECT_NEAR(animation->CurrentTime(), 0.025, 1e-9);
    // Freed here so that the first pass's animation does not go on writing Level beside the
    // second's.
    animation->Free();
  }
}

TEST_F(Animations, TwoTicksInOneMillisecondAdvanceOnce) {
  TdvFloatAnimation *animation = Level(0, 0.09f);
  animation->Start();
  Ticks(1);
  // The clock has not moved since the tick, so neither this step nor the frame below adds time.
  // The frame's own 0.025 is not taken over either; if it were, the time would read 0.05.
  dvAniThread()->Step();
  box->ProcessTick(0, 0.025f); // a frame in the same millisecond
  EXPECT_NEAR(animation->CurrentTime(), 0.025, 1e-9);
}

TEST_F(Animations, AThirtyDayUptimeStepsAsAFreshOne) {
  // Thirty days are 2,592,000,000 ms, more than a signed 32-bit count holds, and as seconds in a
  // single they would be 0.25 s apart, ten times the step that is measured here.
  clock.set(std::chrono::hours(24 * 30));
  TdvFloatAnimation *animation = Level(0, 0.09f);
  animation->Start();
  Ticks(3);
  EXPECT_NEAR(animation->CurrentTime(), 0.075, 1e-9);
  EXPECT_NEAR(dvAniThread()->DeltaTime(), 0.025, 1e-12);
}

TEST_F(Animations, AnAnimationIsListedOnceAndLeavesTheListWhenFreed) {
  TdvFloatAnimation *animation = Level(0, 0.09f);
  animation->Start();
  // The second Start must not add a second entry, or each tick would advance the animation twice.
  animation->Start();
  EXPECT_EQ(dvAniThread()->Animations().size(), 1u);
  Ticks(2);
  EXPECT_NEAR(animation->CurrentTime(), 0.05, 1e-9); // one advance per tick
  animation->Free();
  EXPECT_TRUE(dvAniThread()->Animations().empty());
  Ticks(2); // nothing left to step
  // An animation freed in the middle of its run does not report a finish.
  EXPECT_EQ(finished, 0);
}

TEST_F(Animations, WithoutASceneAnAnimationThatRunsOutLeavesTheListAndReportsIt) {
  // This box has no owner and joins no scene, so the test frees it itself.
  auto *loose = new TdvAnimationTestBox(nullptr);
  TdvFloatAnimation *animation = Animation(loose);
  animation->SetStopValue(1);
  animation->Start();
  Ticks(4);
  EXPECT_EQ(loose->Level(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_TRUE(dvAniThread()->Animations().empty());
  loose->Free();
}

// --- hiding and RealTime ------------------------------------------------------------------

TEST_F(Animations, HidingTheParentStopsAtTheEndValueOnce) {
  TdvFloatAnimation *animation = Level(0, 1);
  animation->Start();
  Ticks(1);
  box->SetVisible(false);
  Ticks(3);
  EXPECT_EQ(box->Level(), 1);
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(animation->Running());
  animation->Start(); // nothing starts under a hidden parent
  EXPECT_FALSE(animation->Running());
}

TEST_F(Animations, AHiddenParentInARealTimeSceneFinishesOnceOverTenFrames) {
  scene.real_time = true;
  Level(0, 1)->Start();
  box->SetVisible(false);
  // Ten frames still give one finish: the end that hiding forces must also take the animation out
  // of its running state, or each further frame would end it again.
  for (int i = 0; i < 10; ++i)
    Frame(16);
  EXPECT_EQ(box->Level(), 1);
  EXPECT_EQ(finished, 1);
}

TEST_F(Animations, SwitchingRealTimeMidRunStepsEveryAnimationOncePerStep) {
  // Ten seconds are far more than the test lets pass, so neither animation ends. The second sits
  // on a child box, which shows that ticking a root reaches nested objects as well.
  TdvFloatAnimation *first = Level(0, 1, 10);
  TdvFloatAnimation *second = Animation(Box(box), "Level", 10);
  const int64_t began = NowMs();
  first->Start();
  second->Start();
  // Each has run exactly the time Seconds, whichever clock stepped it.
  const auto expect_run = [&](double seconds, const char *step) {
    EXPECT_NEAR(first->CurrentTime(), seconds, 1e-9) << step;
    EXPECT_NEAR(second->CurrentTime(), seconds, 1e-9) << step;
  };
  Ticks(2);
  expect_run(dvAniThread()->Time(), "the timer");
  scene.real_time = true;
  Ticks(2);
  // The clock went on by 50 ms here, but both animations stay at 0.05.
  expect_run(0.05, "the timer passes RealTime scenes by");
  // The frame brings no time of its own, yet the animations catch up to 0.1 s, because they
  // measure from the clock and not from the frame's delta.
  Frame(0);
  expect_run((NowMs() - began) / 1000.0, "the first frame");
  Frame(16);
  Frame(0); // a second frame in the same millisecond
  expect_run((NowMs() - began) / 1000.0, "frames");
  scene.real_time = false;
  Ticks(2);
  // After the 16 ms frame the clock is off the 25 ms grid, so the timer's own Time() is the
  // reference, not a round number.
  expect_run(dvAniThread()->Time(), "the timer again");
}

// --- triggers ------------------------------------------------------------------------------

struct TriggerCase {
  const char *trigger_name;
  bool mouse_over;
  bool starts;
};

void PrintTo(const TriggerCase &c, std::ostream *os) {
  *os << c.trigger_name << (c.mouse_over ? " over" : " not over");
}

class Triggers : public Animations, public testing::WithParamInterface<TriggerCase> {};

// The box publishes no IsPressed. That clause is dropped, and the remaining one alone decides
// whether the animation starts.
TEST_P(Triggers, AClauseNamingAMissingPropertyIsSkipped) {
  TdvFloatAnimation *animation = Level(0, 1);
  animation->SetTrigger("IsMouseOver=true;IsPressed=false");
  // The state has to be set before the call, because the clause is compared with the property's
  // present value.
  box->mouse_over = GetParam().mouse_over;
  animation->StartTrigger(box, GetParam().trigger_name);
  EXPECT_EQ(animation->Running(), GetParam().starts);
}

// The last row satisfies the condition but still does not start: the property reported as changed
// must itself be named in the trigger.
INSTANTIATE_TEST_SUITE_P(States, Triggers,
                         testing::Values(TriggerCase{"IsMouseOver", true, true},
                                         TriggerCase{"ismouseOVER", true, true},
                                         TriggerCase{"IsMouseOver", false, false},
                                         TriggerCase{"IsFocused", true, false}));

TEST_F(Animations, ALockedChildThatCannotBeHitFollowsItsParentsTriggers) {
  TdvAnimationTestBox *part = Box(box), *hittable = Box(box);
  part->SetLocked(true);
  // Both children are locked; only this one also gives up hit testing. A part that can be hit has
  // a mouse state of its own, so its animation stays still when the parent's trigger fires.
  part->SetHitTest(false);
  hittable->SetLocked(true);
  TdvFloatAnimation *follows = Animation(part), *stays = Animation(hittable);
  follows->SetTrigger("IsMouseOver=True");
  stays->SetTrigger("IsMouseOver=True");
  box->mouse_over = true;
  box->StartTriggerAnimation(box, "IsMouseOver");
  EXPECT_TRUE(follows->Running());
  EXPECT_FALSE(stays->Running());
  box->StopTriggerAnimation(box);
  EXPECT_FALSE(follows->Running());
}

// --- property paths ------------------------------------------------------------------------

TEST_F(Animations, PathsResolveThroughObjectPropertiesIgnoringCase) {
  // With a duration of 0, Start alone writes the end value.
  TdvFloatAnimation *turn = Animation(box, "RotateAngle.z", 0);
  turn->SetStopValue(90);
  turn->Start();
  EXPECT_EQ(box->RotateAngle()->Z(), 90);
  // A quarter turn makes this entry the sine of 90 degrees; the absolute value leaves the
  // direction of rotation open.
  EXPECT_NEAR(std::fabs(box->LocalMatrix().m[0][1]), 1, 1e-6); // the object turned

  box->Position()->SetZ(5);
  TdvFloatAnimation *rise = Animation(box, "position.Z");
  // The start value is read from the property when the animation starts, so it becomes the 5 set
  // above.
  rise->SetStartFromCurrent(true);
  rise->SetStopValue(14);
  rise->Start();
  EXPECT_EQ(rise->StartValue(), 5);
  Ticks(1);
  // One step covers 0.025 of 0.09 s, so 2.5 of the 9 units: Z is 7.5.
  EXPECT_NEAR(box->Position()->Z(), 5 + 9 * 0.025 / 0.09, 1e-5);

  TdvFloatAnimation *fade = Animation(box, "Foo.Opacity", 0); // Foo names nothing: skipped
  fade->SetStartValue(1);
  // The stop value was left at its default of 0, so a finished fade makes Opacity 0. That it does
  // shows the path went on from the box itself after the unknown part.
  fade->Start();
  EXPECT_EQ(box->Opacity(), 0);
}

TEST_F(Animations, APathThatNamesNothingRunsTheTimingAndWritesNothing) {
  TdvFloatAnimation *unparented = Animation(nullptr);
  TdvFloatAnimation *unnamed = Animation(box, "");
  TdvFloatAnimation *missing = Animation(box, "Position.Nothing");
  // The three fail at different points: no object to start from, no path, and a path whose first
  // part exists but whose last does not. Each still runs its time and reports its finish.
  for (TdvFloatAnimation *animation : {unparented, unnamed, missing}) {
    animation->SetStopValue(3);
    animation->Start();
  }
  Ticks(4);
  EXPECT_EQ(finished, 3);
  EXPECT_EQ(box->Level(), 0);
  EXPECT_EQ(box->Position()->GetPoint(), (TdvPoint{0, 0, 0}));
  unparented->Free();
}

TEST_F(Animations, AColourIsWrittenAsTextAndAsAnInteger) {
  for (const char *path : {"Color", "ColorValue"}) {
    auto *animation = Animation<TdvColorAnimation>(box, path, 0);
    animation->SetStartValue("#FF000000");
    animation->SetStopValue("#FF303030");
    animation->Start();
  }
  EXPECT_EQ(box->color_text, "#FF303030");
  // The integer is the unsigned ARGB value 4281348144; sign extension from 32 bits would make it
  // -13619152.
  EXPECT_EQ(box->color_value, 0xFF303030);
  auto *invalid = Animation<TdvColorAnimation>(box, "Color");
  invalid->SetStartValue("no colour");
  // Text that is no colour is replaced by transparent black rather than kept.
  EXPECT_EQ(invalid->StartValue(), "#00000000");
}

TEST_F(Animations, APositionMovesFromWhereItIsThroughAssign) {
  // This path names the Position object as a whole, not one coordinate, so start and stop are
  // points that the animation holds and the test edits in place.
  auto *move = Animation<TdvPositionAnimation>(box, "Position");
  box->Position()->SetPoint({1, 2, 3});
  move->SetStartFromCurrent(true);
  move->StopValue()->SetPoint({10, 2, 3});
  move->Start();
  Ticks(4);
  EXPECT_EQ(box->Position()->GetPoint(), (TdvPoint{10, 2, 3}));
}

// --- animating objects ---------------------------------------------------------------------

TEST_F(Animations, AnimateFloatTwiceEndsTheFirstAndStartsFromItsValue) {
  box->AnimateFloat("Level", 1, 0.09f, plAnimationIn, plInterpolationLinear);
  Ticks(1);
  // The first animation has covered only about 0.28, but being superseded sends it to its end
  // value of 1, from which the second starts. The differing letter case shows that both count as
  // the same property.
  box->AnimateFloat("level", 3, 0.09f, plAnimationIn, plInterpolationLinear);
  EXPECT_EQ(box->Level(), 1);
  ASSERT_EQ(box->GetChildrenCount(), 1);
  EXPECT_EQ(static_cast<TdvFloatAnimation *>(box->GetChild(0))->StartValue(), 1);
  Ticks(4);
  EXPECT_EQ(box->Level(), 3);
  EXPECT_EQ(box->GetChildrenCount(), 0); // it freed itself
}

TEST_F(Animations, AnimateFloatDelayWaitsBeforeMoving) {
  box->AnimateFloatDelay("Level", 1, 0.09f, 0.05f, plAnimationIn, plInterpolationLinear);
  // Two ticks use up the 0.05 s delay exactly; the run then needs four of the six that follow.
  Ticks(2);
  EXPECT_EQ(box->Level(), 0);
  Ticks(6);
  EXPECT_EQ(box->Level(), 1);
}

TEST_F(Animations, AnimatePositionTwiceStopsTheFirstWhereItIs) {
  box->AnimatePosition(9, 0, 0, 0.09f, plAnimationIn, plInterpolationLinear);
  // The object is freed further down, so a weak reference is needed to ask whether it is gone; a
  // plain pointer would dangle.
  TWeakRef<TdvObject> first(box->GetChild(0));
  Ticks(1);
  const float reached = box->Position()->X();
  EXPECT_NEAR(reached, 2.5f, 1e-5f);
  // Unlike AnimateFloat, a superseded move does not jump to its end: the box stays at 2.5 and the
  // new move starts there.
  box->AnimatePosition(0, 9, 0, 0.09f, plAnimationIn, plInterpolationLinear);
  ASSERT_EQ(box->GetChildrenCount(), 1);
  auto *second = static_cast<TdvPositionAnimation *>(box->GetChild(0));
  EXPECT_EQ(second->StartValue()->GetPoint(), (TdvPoint{reached, 0, 0}));
  Advance(plat::Millis(0)); // the superseded move is freed after the current message
  EXPECT_EQ(first.Get(), nullptr);
  Ticks(4);
  EXPECT_EQ(box->Position()->GetPoint(), (TdvPoint{0, 9, 0}));
}

TEST_F(Animations, AThousandMovesKeepOneChild) {
  for (int i = 0; i < 1000; ++i) {
    box->AnimatePosition(static_cast<float>(i), 0, 0, 1, plAnimationOut, plInterpolationQuintic);
    ASSERT_EQ(box->GetChildrenCount(), 1);
  }
  // Superseded moves leave the list of children at once but are freed when the loop runs. Only
  // after this call can the component count show that none of the 999 remains.
  Advance(plat::Millis(0));
  EXPECT_EQ(box->ComponentCount(), 1);
}

TEST_F(Animations, StopPropertyAnimationSkipsNoAdjacentChild) {
  for (int i = 0; i < 3; ++i) {
    TdvFloatAnimation *fade = Animation(box, "Opacity", 1);
    // This replaces the counting handler: with it, an ended animation leaves the box, so the list
    // shrinks while it is walked. A plain forward loop would remove child 0, see the old child 1
    // move to 0, and go on with the old child 2.
    fade->OnFinish = TNotifyEvent::Bind<&TdvObject::DoAniFinished>(box);
    fade->Start();
  }
  box->StopPropertyAnimation("opacity");
  EXPECT_EQ(box->GetChildrenCount(), 0);
}

TEST_F(Animations, StartAndStopByNameIgnoringCase) {
  TdvFloatAnimation *named = Level(0, 1), *resource = Level(0, 1);
  named->SetName("Glow");
  resource->SetResourceName("Pulse");
  box->StartAnimation("GLOW");
  box->StartAnimation("pulse");
  EXPECT_TRUE(named->Running());
  EXPECT_TRUE(resource->Running());
  box->StopAnimation("glow");
  EXPECT_FALSE(named->Running());
  // Stopping by name counts as a finish; the other animation is still running and adds none.
  EXPECT_EQ(finished, 1);
}

TEST_F(Animations, AnimateFloatWaitServesARealTimeScenesFrames) {
  scene.real_time = true;
  // AnimateFloatWait returns when the animation is over and serves the loop meanwhile. The timer
  // skips RealTime scenes, so these frames are what moves the animation; done = false asks for
  // further idle calls.
  app.AddIdleHandler(TIdleEvent::FromFunction([&](TObject *, bool &done) {
    Frame(0); // the scene's frame loop, on the time the loop's timers move
    done = false;
  }));
  box->AnimateFloatWait("Level", 2, 0.09f, plAnimationIn, plInterpolationLinear);
  EXPECT_EQ(box->Level(), 2);
  EXPECT_EQ(box->GetChildrenCount(), 0);
}

TEST_F(Animations, AnimateFloatWaitEndsWhenItsObjectIsFreed) {
  TWeakRef<TdvObject> alive(box);
  // The box goes after 100 ms of a 60 s animation, from inside the wait. The wait has to notice
  // this and return without touching the box again.
  loop.start_one_shot(plat::Millis(100), [this] { box->Free(); });
  box->AnimateFloatWait("Level", 2, 60, plAnimationIn, plInterpolationLinear);
  EXPECT_EQ(alive.Get(), nullptr);
}

} // namespace
