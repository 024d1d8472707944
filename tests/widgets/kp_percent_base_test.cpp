/*
 * Checks a gauge whose percent value can glide to its target, and a shape that repaints when its
 * fill or pen changes. SetPercent clamps a value and either starts the gauge's own animation or
 * stores it at once, while SetPercentNoAni skips the animation. OnChange records the value reached
 * at that moment, not the target, so the announced list shows the course of a glide. Tests move
 * the glide with Ticks. The probe shape counts repaints and leaves an odd stroke on the canvas,
 * which shows what the base class resets after painting.
 */
#include "widgets/kp_percent_base.h"
#include "widgets/kp_shape.h"

#include "rtl/class_builder.h"
#include "tests/vector/core/visual_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "widgets/kp_widget_classes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using core_testing::VisualTest;

// Counts the repaints its fill and pen ask for, and leaves a wide dashed stroke on the canvas.
class TProbeShape : public TkeShape {
  TAMSEL_CLASS(TProbeShape, TkeShape)
public:
  using TkeShape::TkeShape;
  void Repaint() override {
    ++repaints;
    TkeShape::Repaint();
  }
  int repaints = 0;

protected:
  void PaintControl() override {
    Canvas()->SetStrokeThickness(5);
    Canvas()->SetStrokeDash(plDashDot);
  }
};
TAMSEL_PUBLISH(TProbeShape, b) {}

class PercentBase : public VisualTest {
protected:
  PercentBase() { RegisterWidgetClasses(); }

  // A gauge on the scene that records every value its change announces.
  TkeAniPercentBase *Gauge() {
    TkpVisualObject *root = Root(0, 0, 100, 100, 0);
    auto *gauge = new TkeAniPercentBase(nullptr);
    gauge->SetBounds(10, 10, 40, 40);
    root->AddObject(gauge);
    gauge->OnChange = TNotifyEvent::FromFunction(
        [this, gauge](TObject *) { announced.push_back(gauge->Percent()); });
    return gauge;
  }
  std::vector<float> announced;
};

// --- values ------------------------------------------------------------------------------------

TEST_F(PercentBase, ValuesAreClampedOnBothWaysIn) {
  struct Case {
    float in, out;
  };
  // NAN needs its own handling: it compares false with both 0 and 100, so a clamp made of two
  // plain comparisons would let it through.
  const Case cases[] = {{42, 42}, {150, 100}, {-5, 0}, {NAN, 0}, {INFINITY, 100}, {-INFINITY, 0}};
  TkeAniPercentBase *gauge = Gauge();
  gauge->SetEnabledAnimateChange(false);
  for (const Case &c : cases) {
    // Back to 50 before each call, or a result left over from the case before, such as the 0 of
    // -5, could pass for the 0 of NAN.
    gauge->SetPercentNoAni(50);
    gauge->SetPercent(c.in);
    EXPECT_FLOAT_EQ(gauge->Percent(), c.out) << c.in;
    gauge->SetPercentNoAni(50);
    gauge->SetPercentNoAni(c.in);
    EXPECT_FLOAT_EQ(gauge->PercentNoAni(), c.out) << c.in;
  }
}

TEST_F(PercentBase, TheSameValueAnnouncesNothing) {
  TkeAniPercentBase *gauge = Gauge();
  // A new gauge stands at 0, so all three calls end at the value it already has.
  gauge->SetPercent(0);
  gauge->SetPercent(-3); // clamped to the current 0
  gauge->SetPercentNoAni(NAN);
  EXPECT_TRUE(announced.empty());
  EXPECT_FALSE(gauge->PercentAnimation()->Running());
}

TEST_F(PercentBase, AnAnimatedChangeAnnouncesAtOnceAndOnEveryStep) {
  TkeAniPercentBase *gauge = Gauge();
  gauge->SetPercent(50);
  ASSERT_EQ(announced.size(), 1u);
  EXPECT_FLOAT_EQ(announced[0], 0); // the glide has not moved yet
  EXPECT_TRUE(gauge->PercentAnimation()->Running());
  Ticks(10);
  EXPECT_FALSE(gauge->PercentAnimation()->Running());
  EXPECT_GE(announced.size(), 5u);
  // The first announcement repeats the old 0, then each step has to raise the value; a value
  // announced twice would fail this strict comparison.
  for (size_t i = 1; i < announced.size(); ++i)
    EXPECT_GT(announced[i], announced[i - 1]);
  EXPECT_FLOAT_EQ(announced.back(), 50);
  EXPECT_EQ(gauge->Parent()->ChildrenCount(), 1); // the animation stays the gauge's own
  EXPECT_EQ(gauge->PercentAnimation()->Parent(), gauge);
}

TEST_F(PercentBase, ANewValueDuringAGlideStartsFromTheValueReached) {
  TkeAniPercentBase *gauge = Gauge();
  gauge->SetPercent(100);
  Ticks(2);
  const float reached = gauge->Percent();
  ASSERT_GT(reached, 0);
  ASSERT_LT(reached, 100);
  gauge->SetPercent(0);
  EXPECT_FLOAT_EQ(gauge->PercentAnimation()->StartValue(), reached);
  Ticks(10);
  EXPECT_FLOAT_EQ(gauge->Percent(), 0);
}

TEST_F(PercentBase, AShortDurationBecomesATenthOfASecondAndStaysSo) {
  struct Case {
    float in, out;
  };
  for (const Case &c : {Case{0.05f, 0.1f}, Case{NAN, 0.1f}, Case{0.3f, 0.3f}}) {
    TkeAniPercentBase *gauge = Gauge();
    gauge->SetAnimateDuration(c.in);
    gauge->SetPercent(30);
    // Read after the start and again after the glide, so the correction has to be stored and not
    // just used for one run.
    EXPECT_FLOAT_EQ(gauge->AnimateDuration(), c.out);
    EXPECT_FLOAT_EQ(gauge->PercentAnimation()->Duration(), c.out);
    Ticks(20);
    EXPECT_FLOAT_EQ(gauge->Percent(), 30);
    EXPECT_FLOAT_EQ(gauge->AnimateDuration(), c.out);
  }
}

TEST_F(PercentBase, WithoutAnimationOrWhileLoadingTheValueIsStoredAtOnce) {
  TkeAniPercentBase *gauge = Gauge();
  gauge->SetEnabledAnimateChange(false);
  gauge->SetPercent(70);
  EXPECT_FLOAT_EQ(gauge->Percent(), 70);
  EXPECT_EQ(announced, std::vector<float>{70});

  // Read from a stream, the value arrives whole, with the animation on.
  gauge->SetEnabledAnimateChange(true);
  gauge->SetAniDynamicEffect(plInterpolationBounce);
  const std::string text = widget_test::TextOf(*gauge);
  EXPECT_NE(text.find("Percent = 70"), std::string::npos) << text;
  TkeAniPercentBase *copy = Gauge();
  ASSERT_TRUE(widget_test::ReadText(text, *copy));
  EXPECT_FLOAT_EQ(copy->Percent(), 70);
  // The copy has the animation enabled, yet loading stores 70 without a glide. The interpolation
  // belongs to the animation inside the gauge and still has to come through the gauge's stream.
  EXPECT_FALSE(copy->PercentAnimation()->Running());
  EXPECT_EQ(copy->PercentAnimation()->Interpolation(), plInterpolationBounce);
}

TEST_F(PercentBase, AChangeReachesTheHandlerAndThenTheScriptRoutine) {
  TkeAniPercentBase *gauge = Gauge();
  gauge->SetEnabledAnimateChange(false);
  auto *runner = new TRecordingRunner(nullptr);
  gauge->SetScripter(runner);
  gauge->SetHandlerName(TkpHandler::OnChange_, "changed");
  gauge->SetPercent(10);
  EXPECT_EQ(announced.size(), 1u);
  ASSERT_EQ(runner->calls.size(), 1u);
  EXPECT_EQ(runner->calls[0].name, "changed");
  // With the native handler gone the script routine is still called, so it does not depend on one
  // being set.
  gauge->OnChange = {};
  gauge->SetPercent(20);
  EXPECT_EQ(runner->calls.size(), 2u);
  runner->Free();
}

// --- shape -------------------------------------------------------------------------------------

TEST_F(PercentBase, AShapeRepaintsOnFillAndPenChangesOutsideAnUpdate) {
  TkpVisualObject *root = Root(0, 0, 100, 100, 0);
  auto *shape = new TProbeShape(nullptr);
  root->AddObject(shape);
  EXPECT_EQ(shape->Fill()->SolidColor(), 0xFFE0E0E0u);
  EXPECT_EQ(shape->Pen()->SolidColor(), 0xFF000000u);
  EXPECT_EQ(shape->Pen()->Size(), 1);
  // Drops the repaints caused by setting the shape up, so the 2 below stands for one per change.
  shape->repaints = 0;
  shape->Fill()->SetSolidColor(0xFF00FF00u);
  shape->Pen()->SetSize(3);
  EXPECT_EQ(shape->repaints, 2);
  shape->BeginUpdate();
  TkpPen pen;
  pen.SetSize(7);
  shape->SetPen(&pen);
  shape->Fill()->SetSolidColor(0xFF0000FFu);
  // Checked before EndUpdate, which may repaint for the whole batch. The new pen size is already
  // in place, so only the repaint waits.
  EXPECT_EQ(shape->repaints, 2);
  EXPECT_EQ(shape->Pen()->Size(), 7);
  shape->EndUpdate();
}

TEST_F(PercentBase, AShapeLeavesASolidStrokeOfOneBehind) {
  auto *shape = new TProbeShape(nullptr);
  scene->AddObject(shape); // a root's OnPaint follows its AfterPaint
  // Both start with values that differ from the expected 1 and plDashSolid, so the test fails if
  // OnPaint is not called.
  float thickness = 0;
  TkpStrokeDash dash = plDashCustom;
  shape->OnPaint = TOnPaintEvent::FromFunction([&](TObject *, TkpCanvas *canvas, const TkpRect &) {
    thickness = canvas->StrokeThickness();
    dash = canvas->StrokeDash();
  });
  DrawAll();
  EXPECT_FLOAT_EQ(thickness, 1);
  EXPECT_EQ(dash, plDashSolid);
}

} // namespace
