/*
 * Drives the widget base class through a test scene and checks what comes out: pixels, opacities,
 * angles, pressed states, stream text and lifetimes. Most tests put a probe widget under a
 * transparent root, send mouse events or change settings, let time pass with Ticks or Advance, and
 * then read the state or draw and sample pixels. The root is shared through the fixture and is
 * built on first use from the scene's size at that moment, so a test that needs a larger root has
 * to resize the scene first. Widgets are placed in root coordinates, which match scene pixels as
 * long as the root is unscaled.
 */
#include "widgets/kp_control_base.h"

#include "rtl/class_builder.h"
#include "rtl/class_info.h"
#include "tests/support/expected_failures.h"
#include "tests/vector/core/visual_fixture.h"
#include "util/xtimer.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_effects.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_classes.h"
#include "widgets/kp_widget_scroll_box.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

namespace {

using core_testing::Near;
using core_testing::VisualTest;

// Colours are ARGB with alpha in the top byte, so 0xFFFF0000 is opaque red and a plain 0 is a
// fully transparent pixel.
constexpr TkpColor kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr TkpColor kWhite = 0xFFFFFFFFu, kGrid = 0xFF505050u;

// A widget that counts its hooks and finished animations.
class TProbeWidget : public TkpControlAdv {
  TAMSEL_CLASS(TProbeWidget, TkpControlAdv)
public:
  using TkpControlAdv::TkpControlAdv;
  void AnimationFinished(TObject *sender) override {
    // Counted before the base class runs, so the count is already up to date whatever the
    // inherited handler goes on to do.
    ++finished;
    TkpControlAdv::AnimationFinished(sender);
  }
  int paints = 0, finished = 0;

protected:
  void PaintControl() override {
    // Raised before the throw below, so a painting that fails is counted as well.
    ++paints;
    if (fail_paint)
      throw std::runtime_error("broken drawing");
  }

public:
  bool fail_paint = false;
};

TAMSEL_PUBLISH(TProbeWidget, b) {}

// A form whose published method the settings' change events name in streams.
class TSettingsForm : public TTestForm {
  TAMSEL_CLASS(TSettingsForm, TTestForm)
public:
  using TTestForm::TTestForm;
  void SettingsChanged(TObject *) { ++changes; }
  int changes = 0;
};
// Streams store an event as a method name. Publishing the method under this name is what lets the
// writer find a name for the event and the reader find the method again.
TAMSEL_PUBLISH(TSettingsForm, b) { b.Method<&TSettingsForm::SettingsChanged>("SettingsChanged"); }

int Alpha(TkpColor c) { return static_cast<int>(c >> 24); }

class ControlBase : public VisualTest {
protected:
  ControlBase() { RegisterWidgetClasses(); }

  // A widget of the given size at (X, Y) under a transparent root that fills the scene.
  TProbeWidget *Widget(float x, float y, float w, float h) {
    // The size is read from the scene once, on the first call. A later SetSize does not widen the
    // root, and a test may assign root itself beforehand to bypass this step.
    if (!root)
      root = Root(0, 0, static_cast<float>(scene->Width()), static_cast<float>(scene->Height()), 0);
    // The widget gets no owner. It hangs on the root alone, so the tests do not free it unless
    // freeing is what they check.
    auto *widget = new TProbeWidget(nullptr);
    widget->SetBounds(x, y, w, h);
    root->AddObject(widget);
    return widget;
  }
  void Solid(TkpControlBase *widget, TkpColor color) {
    // The brush has to be enabled as well as coloured, because the tests rely on a background
    // appearing only after this call.
    widget->Background()->SolidColor()->SetEnabled(true);
    widget->Background()->SolidColor()->SetColor(color);
  }
  TkpVisualObject *root = nullptr;
};

// --- geometry, flags, files, streams -----------------------------------------------------------

TEST_F(ControlBase, TheBorderInsetsThePaintRectangleByHalfAndTheInnerOneWhole) {
  struct Case {
    bool enabled;
    int32_t size;
    TkpRect paint, inner;
  };
  // With size 4 the paint rectangle moves in by 4 / 2 = 2 on each side, giving 2, 2, 38, 28, and
  // the inner one by 4, giving 4, 4, 36, 26. Size 1 shows that the half is not rounded: the inset
  // is 0.5. A disabled border insets nothing, whatever its size.
  const Case cases[] = {{false, 4, {0, 0, 40, 30}, {0, 0, 40, 30}},
                        {true, 4, {2, 2, 38, 28}, {4, 4, 36, 26}},
                        {true, 1, {0.5f, 0.5f, 39.5f, 29.5f}, {1, 1, 39, 29}}};
  TLocal<TkpControlBase> widget{nullptr};
  widget.SetBounds(0, 0, 40, 30);
  for (const Case &c : cases) {
    widget.Border()->SetEnabled(c.enabled);
    widget.Border()->SetSize(c.size);
    TkpRect paint, inner;
    widget.GetPaintRect(paint);
    widget.GetInnerRect(inner);
    EXPECT_EQ(paint, c.paint);
    EXPECT_EQ(inner, c.inner);
  }
}

TEST_F(ControlBase, MouseThroughIsTheNegationOfHitTest) {
  TLocal<TkpControlBase> widget{nullptr};
  // Going true, false, true makes each setting a real change, so a setter that works in one
  // direction only would be caught.
  for (const bool through : {true, false, true}) {
    widget.SetMouseThrough(through);
    EXPECT_EQ(widget.HitTest(), !through);
    EXPECT_EQ(widget.MouseThrough(), through);
  }
  widget.SetHitTest(true);
  EXPECT_FALSE(widget.MouseThrough());
}

TEST_F(ControlBase, ResolvePathJoinsOnlyRelativeNamesToTheRoot) {
  struct Case {
    const char16_t *root, *name, *resolved;
  };
  // Blanks around root and name are trimmed, a missing separator is added once, and ".." is
  // folded, so "/data/skin/" with "../b.png" gives "/data/b.png". Absolute paths and names with a
  // scheme ignore the root, a blank root leaves the name alone, and a blank name gives an empty
  // result.
  const Case cases[] = {
      {u"/data/skin", u"  pics/a.png ", u"/data/skin/pics/a.png"},
      {u"/data/skin/", u"pics/a.png", u"/data/skin/pics/a.png"},
      {u"/data/skin/", u"../b.png", u"/data/b.png"},
      {u"/data/skin", u" /abs/c.png ", u"/abs/c.png"},
      {u"/data/skin", u"http://host/d.png", u"http://host/d.png"},
      {u"/data/skin", u"file:///e.png", u"file:///e.png"},
      {u"  ", u" f.png ", u"f.png"},
      {u"/data/skin", u"   ", u""},
  };
  TLocal<TkpControlBase> widget{nullptr};
  for (const Case &c : cases) {
    widget.SetRootPath(c.root);
    EXPECT_EQ(widget.ResolvePath(c.name), WideString(c.resolved)) << WideToUtf8(c.name);
  }
}

TEST_F(ControlBase, DefaultAnimateDurationIsLeftOutOnlyJustAboveOne) {
  struct Case {
    float value;
    bool written;
  };
  // Exactly 1 is written although it lies next to the omitted value 1.005, and so are 0 and 2 on
  // either side... only the narrow band just above 1 is left out.
  for (const Case c : {Case{1, true}, Case{1.005f, false}, Case{2, true}, Case{0, false}}) {
    TLocal<TTestForm> form{nullptr};
    auto *widget = new TkpControlBase(&form);
    widget->SetName("W");
    widget->SetDefaultAnimateDuration(c.value);
    EXPECT_EQ(core_testing::Contains(core_testing::WriteText(&form), "DefaultAnimateDuration"),
              c.written)
        << c.value;
  }
}

TEST_F(ControlBase, TheSettingsChangeEventsTravelThroughStreams) {
  // The registration is global to the process, so it is taken back at the end of the test.
  RegisterClass(TSettingsForm::StaticClassInfo());
  TLocal<TSettingsForm> local{nullptr};
  TSettingsForm &form = local;
  auto *widget = new TkpControlAdv(&form);
  widget->SetName("W");
  // Both events are bound to this form, so the writer can express them as methods of the form
  // being streamed.
  widget->Effect()->OnChange = TNotifyEvent::Bind<&TSettingsForm::SettingsChanged>(&form);
  widget->Animation()->OnChange = TNotifyEvent::Bind<&TSettingsForm::SettingsChanged>(&form);
  const std::string text = core_testing::WriteText(&form);
  EXPECT_TRUE(core_testing::Contains(text, "Effect.OnChange = SettingsChanged")) << text;
  EXPECT_TRUE(core_testing::Contains(text, "Animation.OnChange = SettingsChanged")) << text;

  TLocal<TSettingsForm> local_copy{nullptr};
  TSettingsForm &copy = local_copy;
  ASSERT_TRUE(core_testing::ReadText(text, &copy));
  auto *read = dynamic_cast<TkpControlAdv *>(copy.FindComponent("W"));
  ASSERT_NE(read, nullptr);
  // Only the Animation settings change here, so exactly one event arrives, and it arrives at the
  // copy's counter.
  read->Animation()->FadeIn()->SetEnabled(true);
  EXPECT_EQ(copy.changes, 1);
  // The target has to be the copy. An event still bound to the first form would have the same
  // method but a different object, and the comparison would fail.
  EXPECT_EQ(read->Effect()->OnChange, TNotifyEvent::Bind<&TSettingsForm::SettingsChanged>(&copy));
  UnRegisterClass(TSettingsForm::StaticClassInfo());
}

// --- painting ------------------------------------------------------------------------------------

TEST_F(ControlBase, BackgroundLiesUnderTheChildrenAndTheBorderOverThem) {
  auto *widget = Widget(10, 10, 40, 40);
  Solid(widget, kRed);
  widget->Border()->SetEnabled(true);
  widget->Border()->SetColor(kBlue);
  widget->Border()->SetSize(4);
  // In scene pixels the child covers 10 to 30 across and 20 to 40 down, while the left border
  // covers columns 10 to 13. Pixel (20, 25) is therefore child only, and (11, 25) is where the two
  // overlap.
  Box(0, 10, 20, 20, kGreen, widget); // reaches under the left border
  DrawAll();
  EXPECT_GT(widget->paints, 0);
  EXPECT_EQ(Pixel(30, 30), kRed);
  EXPECT_EQ(Pixel(20, 25), kGreen);
  EXPECT_EQ(Pixel(11, 25), kBlue); // the border over the child
  EXPECT_EQ(Pixel(11, 15), kBlue);
  // A border with no alpha is not drawn: the background shows at its place.
  widget->Border()->SetColor(0x000000FFu);
  DrawAll();
  // Row 15 lies above the child, which starts at row 20, so the background is what shows here,
  // while (11, 25) below falls on the child.
  EXPECT_EQ(Pixel(12, 15), kRed);
  EXPECT_EQ(Pixel(11, 25), kGreen);
}

TEST_F(ControlBase, TheHighlightShinesInsideTheCornersAndFollowsItsSettings) {
  auto *widget = Widget(10, 10, 40, 40);
  // On opaque black any blue in a pixel comes from the shine, so the low byte alone measures its
  // strength.
  Solid(widget, 0xFF000000u);
  widget->Corner()->SetxRadius(10);
  widget->Corner()->SetyRadius(10);
  widget->Highlight()->SetEnabled(true);
  DrawAll();
  // Row 14 is 4 rows below the widget's top edge and row 45 is 35 rows below it, so one probe is
  // within the shine and the other is beyond it.
  const TkpColor shine = Pixel(30, 14), below = Pixel(30, 45);
  EXPECT_GT(shine & 0xFF, 30u);
  EXPECT_EQ(below, 0xFF000000u);
  EXPECT_EQ(Alpha(Pixel(10, 10)), 0); // outside the rounded corner
  widget->Highlight()->SetShine(80);
  DrawAll();
  EXPECT_GT(Pixel(30, 14) & 0xFF, (shine & 0xFF) + 20);
  // Under a parent at twice the size the shine covers twice the rows.
  root->Scale()->SetPoint({2, 2});
  // Scaled by 2, the widget covers 20 to 100 and needs a larger scene. The probes double too: (30,
  // 14) becomes (60, 28) and (30, 45) becomes (60, 90).
  scene->SetSize(200, 200);
  DrawAll();
  EXPECT_GT(Pixel(60, 28) & 0xFF, 30u);
  EXPECT_EQ(Pixel(60, 90), 0xFF000000u);
}

TEST_F(ControlBase, AFailingDrawingStepIsSkippedAndTheRestStillPaints) {
  auto *widget = Widget(10, 10, 40, 40);
  Solid(widget, kRed);
  widget->Border()->SetEnabled(true);
  widget->Border()->SetColor(kBlue);
  widget->Border()->SetSize(4);
  widget->fail_paint = true;
  {
    // The draw has to happen while this object lives, because it is what collects the failure
    // raised by the throwing paint hook.
    testing_support::ExpectedFailures expected;
    DrawAll();
    EXPECT_GE(expected.Count(), 1);
  }
  // Background and border belong to steps on either side of the failing hook, so both colours show
  // that the remaining steps were still carried out.
  EXPECT_EQ(Pixel(30, 30), kRed);
  EXPECT_EQ(Pixel(11, 30), kBlue);
  widget->fail_paint = false;
  // The failed attempts are already in the counter, so the comparison needs a fresh starting
  // value.
  const int paints = widget->paints;
  DrawAll();
  EXPECT_GT(widget->paints, paints);
}

TEST_F(ControlBase, TheGridHasCentreLinesTwoThickAndMajorLinesAtMultiplesOfMarks) {
  // Resized before the first Widget call, since the root takes its size from the scene there and
  // the widget is 300 wide.
  scene->SetSize(320, 240);
  auto *widget = Widget(0, 0, 300, 200);
  widget->Grid()->SetEnabled(true);
  DrawAll();
  // Row 102 meets no horizontal line (those lie at 100-101 and every 5 from there).
  struct Probe {
    int x;
    TkpColor color;
  };
  // The centre of 300 is 150, so columns 150 and 151 carry the thick line. Columns 25 and 275 are
  // 125 away from it and hold major lines one pixel wide. Columns 30, 145 and 155 are 120, 5 and 5
  // away and hold minor lines, whose alpha 0x66 is 102 of 255, or 0.4.
  const Probe probes[] = {{150, kGrid},       {151, kGrid},       {152, 0},         {149, 0},
                          {275, kGrid},       {25, kGrid},        {276, 0},         {26, 0},
                          {155, 0x66505050u}, {145, 0x66505050u}, {30, 0x66505050u}};
  for (const Probe &p : probes)
    EXPECT_TRUE(Near(Pixel(p.x, 102), p.color, 4)) << p.x << " " << std::hex << Pixel(p.x, 102);
  EXPECT_TRUE(Near(Pixel(120, 100), kGrid, 4)); // the horizontal centre line
  EXPECT_TRUE(Near(Pixel(120, 101), kGrid, 4));
  // Column 121 is 29 from the centre, not a multiple of 5, so no vertical line crosses here and
  // the colour comes from the horizontal line at row 105 alone.
  EXPECT_TRUE(Near(Pixel(121, 105), 0x66505050u, 4));
}

TEST_F(ControlBase, ADisabledWidgetDrawsAtSixTenths) {
  auto *widget = Widget(10, 10, 20, 20);
  Solid(widget, kWhite);
  widget->SetOpacity(0.5f);
  DrawAll();
  // Half of 255 is 127.5, hence 128 with a tolerance of 2 for rounding.
  EXPECT_NEAR(Alpha(Pixel(20, 20)), 128, 2);
  widget->SetEnabled(false);
  // The factor multiplies the widget's own opacity: 0.5 * 0.6 = 0.3, and 0.3 * 255 = 76.5 gives
  // the alpha of about 77 below.
  EXPECT_FLOAT_EQ(widget->GetAbsoluteOpacity(), 0.3f);
  DrawAll();
  EXPECT_NEAR(Alpha(Pixel(20, 20)), 77, 2);
}

TEST_F(ControlBase, TheCornerShapeMakesTheRegion) {
  auto *widget = Widget(10, 10, 40, 40);
  DrawAll();
  TkpRegionHandle square = widget->getShapeRGN();
  ASSERT_TRUE(square);
  EXPECT_TRUE(square->Contains(10, 10));
  widget->Corner()->SetxRadius(12);
  widget->Corner()->SetyRadius(12);
  TkpRegionHandle round = widget->getShapeRGN();
  ASSERT_TRUE(round);
  // The region is in scene coordinates: (10, 10) is the widget's own top left corner, which the
  // radius of 12 cuts off. In local coordinates the same point would lie inside the rounding.
  EXPECT_FALSE(round->Contains(10, 10));
  EXPECT_TRUE(round->Contains(30, 30));
  // The middle of the top edge lies beyond both corner arcs, so it stays in the region.
  EXPECT_TRUE(round->Contains(30, 11));
}

// --- the pressed state ---------------------------------------------------------------------------

TEST_F(ControlBase, DraggingOutAndBackFlipsIsPressedWithOneTriggerEachWay) {
  auto *widget = Widget(10, 10, 40, 40);
  int released = 0, pressed = 0;
  auto *on_out = new TkpFloatAnimation(nullptr);
  on_out->SetTrigger("IsPressed=False");
  on_out->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++released; });
  // With no duration the animation finishes as soon as its trigger starts it, so counting finishes
  // counts triggers without any ticks.
  on_out->SetDuration(0);
  widget->AddObject(on_out);
  auto *on_in = new TkpFloatAnimation(nullptr);
  on_in->SetTrigger("IsPressed=True");
  on_in->OnFinish = TNotifyEvent::FromFunction([&](TObject *) { ++pressed; });
  on_in->SetDuration(0);
  widget->AddObject(on_in);

  // The right button must leave the state alone. It is released again so that the left press below
  // starts from a clean state.
  scene->MouseDown(mbRight, {ssRight}, 20, 20);
  EXPECT_FALSE(widget->IsPressed());
  scene->MouseUp(mbRight, {}, 20, 20);

  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  EXPECT_TRUE(widget->IsPressed());
  EXPECT_EQ(pressed + released, 0); // no trigger on the press
  scene->MouseMove({ssLeft}, 25, 25);
  EXPECT_EQ(pressed + released, 0);
  // The widget spans 10 to 50, so (80, 70) is outside. Leaving clears the state although the
  // button is still down.
  scene->MouseMove({ssLeft}, 80, 70);
  EXPECT_FALSE(widget->IsPressed());
  EXPECT_EQ(released, 1);
  // Another move outside changes nothing, so the trigger must not fire a second time.
  scene->MouseMove({ssLeft}, 90, 70);
  EXPECT_EQ(released, 1);
  scene->MouseMove({ssLeft}, 50, 50); // the edge counts as inside
  EXPECT_TRUE(widget->IsPressed());
  EXPECT_EQ(pressed, 1);
  // The release clears the state without firing IsPressed=False, which is why both counters stay
  // at 1.
  scene->MouseUp(mbLeft, {}, 30, 30);
  EXPECT_FALSE(widget->IsPressed());
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(released, 1);
}

TEST_F(ControlBase, WithAutoCaptureIsPressedHoldsUntilTheRelease) {
  auto *widget = Widget(10, 10, 40, 40);
  widget->SetAutoCapture(true);
  scene->MouseDown(mbLeft, {ssLeft}, 20, 20);
  // The same drag that cleared the state in the test above; capturing the mouse makes the
  // difference.
  scene->MouseMove({ssLeft}, 80, 70);
  EXPECT_TRUE(widget->IsPressed());
  scene->MouseUp(mbLeft, {}, 80, 70);
  EXPECT_FALSE(widget->IsPressed());
}

// --- fades ---------------------------------------------------------------------------------------

TEST_F(ControlBase, FadeInGoesToItsOpacityAndBackKeepingTheSavedValueOnReentry) {
  auto *widget = Widget(10, 10, 40, 40);
  TkpFadeIn *fade = widget->Animation()->FadeIn();
  fade->SetEnabled(true); // 0.8 over 0.2 s
  scene->MouseMove({}, 20, 20);
  // Two ticks stop inside the 0.2 s fade, so the opacity must lie strictly between 1 and 0.8; the
  // eight that follow carry it to the end.
  Ticks(2);
  EXPECT_LT(widget->Opacity(), 1);
  EXPECT_GT(widget->Opacity(), 0.8f);
  Ticks(8);
  EXPECT_FLOAT_EQ(widget->Opacity(), 0.8f);
  scene->MouseMove({}, 90, 75); // leave, and come back while fading out
  Ticks(2);
  const float between = widget->Opacity();
  EXPECT_GT(between, 0.8f);
  EXPECT_LT(between, 1);
  scene->MouseMove({}, 20, 20);
  // At this moment the opacity is only partly restored. Saving it again would make that lower
  // value the new resting opacity, and each quick re-entry would dim the widget further.
  EXPECT_FLOAT_EQ(fade->SavedOpacity(), 1);
  Ticks(10);
  EXPECT_FLOAT_EQ(widget->Opacity(), 0.8f);
  scene->MouseMove({}, 90, 75);
  Ticks(10);
  EXPECT_FLOAT_EQ(widget->Opacity(), 1);
  EXPECT_GT(widget->finished, 0);
}

TEST_F(ControlBase, UnderAScrollBoxTheHoverFadesTheBox) {
  // The root is made by hand because the widget has to go into the box, whereas the Widget helper
  // adds to the root directly.
  root = Root(0, 0, 100, 80, 0);
  auto *box = new TkeScrollBox(nullptr);
  box->SetBounds(0, 0, 100, 80);
  root->AddObject(box);
  auto *widget = new TProbeWidget(nullptr);
  widget->SetBounds(10, 10, 40, 40);
  box->AddObject(widget);
  widget->Animation()->FadeIn()->SetEnabled(true);
  scene->MouseMove({}, 20, 20);
  Ticks(10);
  // The hover is on the widget but the box takes the fade, and the widget's own opacity stays at 1
  // so that the two do not multiply.
  EXPECT_FLOAT_EQ(box->Opacity(), 0.8f);
  EXPECT_FLOAT_EQ(widget->Opacity(), 1);
  // Out of the box, the widget fades itself again.
  root->AddObject(widget);
  widget->AnimateOpacity(0.5f, 0.2f, 0);
  Ticks(10);
  EXPECT_FLOAT_EQ(widget->Opacity(), 0.5f);
  // The box keeps the value it had when the widget moved out; the later fade no longer reaches it.
  EXPECT_FLOAT_EQ(box->Opacity(), 0.8f);
}

TEST_F(ControlBase, ATooltipPanelFadesThroughTheWidgetsOwnFade) {
  auto *button = Widget(10, 10, 20, 20);
  auto *panel = Widget(0, 50, 40, 10);
  // Starts fully transparent so that the fade has the whole way from 0 to 1 to go.
  panel->SetOpacity(0);
  button->SetTooltipPanel(panel);
  button->SetTooltipPanelFadeInDuration(0.3f);
  scene->MouseMove({}, 15, 15);
  ASSERT_NE(panel->FadeAnimation(), nullptr);
  EXPECT_TRUE(panel->FadeAnimation()->Running());
  // Four ticks fall within the 0.3 s fade and ten more take it past the end.
  Ticks(4);
  EXPECT_GT(panel->Opacity(), 0);
  EXPECT_LT(panel->Opacity(), 1);
  Ticks(10);
  EXPECT_FLOAT_EQ(panel->Opacity(), 1);
  EXPECT_EQ(panel->finished, 1);
  // The free routine reaches the same fade.
  AnimateOpacity(panel, 0.25f, 0, 0);
  // A duration of 0 finishes within the call, so neither the value nor the second finish needs a
  // tick.
  EXPECT_FLOAT_EQ(panel->Opacity(), 0.25f);
  EXPECT_EQ(panel->finished, 2);
}

TEST_F(ControlBase, AFadeThatCannotRunEndsAtOnceAtItsTarget) {
  struct Case {
    bool hosted, design, animations_off;
    float target, duration;
    float opacity;
  };
  // Each row has one reason not to run: no scene, design time, animations switched off, a zero
  // duration, a negative duration. The last row passes a target that is not a number, which ends
  // as 0.
  const Case cases[] = {{false, false, false, 0.4f, 1, 0.4f}, {true, true, false, 0.4f, 1, 0.4f},
                        {true, false, true, 0.4f, 1, 0.4f},   {true, false, false, 0.4f, 0, 0.4f},
                        {true, false, false, 0.4f, -3, 0.4f}, {true, false, false, NAN, 0, 0}};
  for (const Case &c : cases) {
    // A widget from Make has no parent here, while the hosted ones sit under the shared root.
    TProbeWidget *widget = c.hosted ? Widget(0, 0, 10, 10) : Make<TProbeWidget>();
    scene->SetDesignTime(c.design);
    scene->SetDisableAnimation(c.animations_off);
    widget->AnimateOpacity(c.target, c.duration, 0);
    EXPECT_FLOAT_EQ(widget->Opacity(), c.opacity);
    // The finish is reported exactly once even though nothing ran, so code waiting for it is not
    // left hanging.
    EXPECT_EQ(widget->finished, 1);
    EXPECT_FALSE(widget->FadeAnimation()->Running());
    // Each row needs a new widget, as the finish count and the opacity would otherwise carry over.
    TObject::Free(widget);
  }
}

TEST_F(ControlBase, TheGlowStartsAtAHundredthAndIsSwitchedOffBackAtZero) {
  auto *widget = Widget(10, 10, 40, 40);
  TkpGlowEffect *glow = widget->Effect()->Glow();
  TkpGlowIn *settings = widget->Animation()->GlowIn();
  settings->SetEnabled(true);
  settings->SetOpacity(0.6f);
  settings->SetColor(0xFF00FF00u);
  glow->SetOpacity(0.9f); // an unused glow counts as 0
  scene->MouseMove({}, 20, 20);
  EXPECT_TRUE(glow->Enabled());
  EXPECT_EQ(glow->Color(), 0xFF00FF00u);
  // The glow is disabled at the moment of entry, so the 0.9 set above is not taken as the value to
  // return to.
  EXPECT_FLOAT_EQ(settings->SavedOpacity(), 0);
  EXPECT_FLOAT_EQ(widget->GlowAnimation()->StartValue(), 0.01f);
  Ticks(10);
  EXPECT_FLOAT_EQ(glow->Opacity(), 0.6f);
  scene->MouseMove({}, 90, 75);
  Ticks(10);
  EXPECT_FLOAT_EQ(glow->Opacity(), 0);
  // Reaching the saved value of 0 also disables the effect, so the next entry again starts from an
  // unused glow.
  EXPECT_FALSE(glow->Enabled());
}

TEST_F(ControlBase, HidingAHoveredWidgetPutsBackItsSavedOpacityAndGlow) {
  auto *widget = Widget(10, 10, 40, 40);
  widget->Animation()->FadeIn()->SetEnabled(true);
  widget->Animation()->GlowIn()->SetEnabled(true);
  scene->MouseMove({}, 20, 20);
  Ticks(3); // mid-fade
  widget->SetVisible(false);
  // The saved value returns at once, without a tick, since a hidden widget would otherwise keep a
  // half-faded opacity.
  EXPECT_FLOAT_EQ(widget->Opacity(), 1);
  EXPECT_FALSE(widget->Effect()->Glow()->Enabled());
  widget->SetVisible(true);
  // Time passes after showing it again to prove that the interrupted animations do not resume and
  // overwrite the restored values.
  Ticks(10);
  EXPECT_FLOAT_EQ(widget->Opacity(), 1);
  EXPECT_FLOAT_EQ(widget->Effect()->Glow()->Opacity(), 0);
  // One never hovered keeps its own values.
  auto *calm = Widget(60, 10, 20, 20);
  calm->Animation()->FadeIn()->SetEnabled(true);
  calm->Animation()->GlowIn()->SetEnabled(true);
  // Without a hover nothing was saved, so hiding has nothing to put back and must leave 0.5, 0.3
  // and the enabled glow as they are.
  calm->SetOpacity(0.5f);
  calm->Effect()->Glow()->SetEnabled(true);
  calm->Effect()->Glow()->SetOpacity(0.3f);
  calm->SetVisible(false);
  EXPECT_FLOAT_EQ(calm->Opacity(), 0.5f);
  EXPECT_FLOAT_EQ(calm->Effect()->Glow()->Opacity(), 0.3f);
  EXPECT_TRUE(calm->Effect()->Glow()->Enabled());
}

TEST_F(ControlBase, AnAnimationWithHideOnFinishHidesTheWidget) {
  auto *widget = Widget(10, 10, 40, 40);
  widget->FadeAnimation()->SetHideOnFinish(true);
  widget->AnimateOpacity(0.5f, 0.1f, 0);
  // Five ticks outlast the 0.1 s fade; the hiding comes with its finish.
  Ticks(5);
  EXPECT_FALSE(widget->Visible());
}

// --- shake ---------------------------------------------------------------------------------------

TEST_F(ControlBase, TheShakeRocksByTheCosineRuleWithAPeriodOfFortyTicks) {
  auto *widget = Widget(10, 10, 40, 40);
  EXPECT_EQ(widget->Shake()->Interval(), 120u);
  widget->Shake()->SetEnabled(true);
  std::vector<float> angles;
  // Each step advances by one timer interval, so the timer fires once per turn and angles[i] holds
  // the angle after tick i + 1. Eighty ticks make two full periods.
  for (int i = 0; i < 80; ++i) {
    Advance(plat::Millis(120));
    angles.push_back(widget->RotateAngle());
  }
  ASSERT_EQ(widget->Shake()->Tag(), 80);
  // These are ticks 1 and 39, each 19 away from tick 20.
  EXPECT_FLOAT_EQ(angles[0], angles[38]); // cos is even about tick 20
  for (int i = 0; i < 40; ++i)
    EXPECT_FLOAT_EQ(angles[i], angles[i + 40]);
  EXPECT_NEAR(angles[19], -3.54f, 0.01f); // tick 20
  EXPECT_NEAR(angles[39], 2.19f, 0.01f);  // tick 40
  widget->SetShakeRange(0);               // no amplitude: the angle stays
  Advance(plat::Millis(120));
  // The timer still fires and counts, which brings the tag to 81, but the angle is not written.
  EXPECT_FLOAT_EQ(widget->RotateAngle(), angles[79]);
  widget->Shake()->SetEnabled(false);
  // 600 ms would be five intervals. The tag staying at 81 shows that the disabled timer did not
  // fire.
  Advance(plat::Millis(600));
  EXPECT_EQ(widget->Shake()->Tag(), 81);
  EXPECT_FLOAT_EQ(widget->RotateAngle(), angles[79]); // left where it was
}

// --- the content change --------------------------------------------------------------------------

TEST_F(ControlBase, AContentChangeShowsOneBitmapAndEndsIdle) {
  auto *widget = Widget(10, 10, 40, 40);
  Solid(widget, kRed);
  auto *shown = Box(5, 5, 10, 10, kGreen, widget);
  auto *hidden = Box(20, 20, 10, 10, kBlue, widget);
  // Hidden before the change, so ending the transition must restore each child's earlier
  // visibility and not simply show them all.
  hidden->SetVisible(false);
  ASSERT_TRUE(widget->BeginAnimateChange());
  EXPECT_TRUE(widget->ChangeUnderWay());
  // The new look has to be set between Begin, which takes the old picture, and End, which takes
  // the new one and starts the transition.
  Solid(widget, kBlue);
  widget->EndAnimateChange();
  EXPECT_TRUE(widget->ChangeShown());
  // Children are hidden during the transition because the bitmap already contains them.
  EXPECT_FALSE(shown->Visible());
  Ticks(3);
  ASSERT_TRUE(widget->AniBitmap());
  // A new change mid-transition finishes the running one first.
  ASSERT_TRUE(widget->BeginAnimateChange());
  EXPECT_FALSE(widget->ChangeShown());
  // Finishing the first transition has to bring the children back before the new picture is taken,
  // or the snapshot would lack them.
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(hidden->Visible());
  widget->EndAnimateChange();
  Ticks(20);
  EXPECT_FALSE(widget->ChangeShown());
  EXPECT_FALSE(widget->ChangeUnderWay());
  EXPECT_EQ(widget->AniBitmap(), nullptr);
  EXPECT_TRUE(shown->Visible());
  EXPECT_FALSE(hidden->Visible());
  // Once idle, the pictures are cut down to 1 by 1 so that a resting widget does not hold
  // full-size bitmaps.
  EXPECT_EQ(widget->AnimateChange()->StartValue()->Width(), 1);
  EXPECT_EQ(widget->AnimateChange()->Current()->Height(), 1);
  DrawAll();
  EXPECT_EQ(Pixel(30, 30), kBlue);
  EXPECT_EQ(Pixel(17, 17), kGreen);
}

TEST_F(ControlBase, ATranslucentWidgetsFirstTransitionFrameIsItsStillLook) {
  auto *widget = Widget(10, 10, 40, 40);
  Solid(widget, kRed);
  widget->SetOpacity(0.5f);
  DrawAll();
  // Half-transparent red. If the opacity went into the snapshot and was applied again on drawing,
  // the alpha would fall from about 128 to about 64.
  const TkpColor still = Pixel(30, 30);
  ASSERT_TRUE(widget->BeginAnimateChange());
  Solid(widget, kBlue);
  widget->EndAnimateChange();
  // No tick lies between End and this draw, so the transition is still at its start and shows the
  // old red look, not the blue one.
  DrawAll();
  EXPECT_TRUE(Near(Pixel(30, 30), still, 3)) << std::hex << Pixel(30, 30) << " " << still;
}

TEST_F(ControlBase, WithoutASnapshotTheWidgetChangesAtOnce) {
  auto *loose = Make<TProbeWidget>();
  // A widget outside a scene cannot be pictured. The false result tells the caller to change the
  // content directly, and no change is left open.
  EXPECT_FALSE(loose->BeginAnimateChange());
  EXPECT_FALSE(loose->ChangeUnderWay());
  TObject::Free(loose);
  auto *flat = Widget(10, 10, 0, 20);
  EXPECT_FALSE(flat->BeginAnimateChange());
  auto *widget = Widget(10, 10, 20, 20);
  ASSERT_TRUE(widget->BeginAnimateChange());
  // Begin succeeded at 20 by 20, so End has to drop the picture already taken when the second one
  // fails.
  widget->SetWidth(0); // the new look cannot be taken
  widget->EndAnimateChange();
  EXPECT_FALSE(widget->ChangeShown());
  EXPECT_FALSE(widget->ChangeUnderWay());
  EXPECT_EQ(widget->AniBitmap(), nullptr);
}

// --- lifetime ------------------------------------------------------------------------------------

TEST_F(ControlBase, PartsAndWidgetFreeInEveryOrder) {
  enum Order { WidgetOnly, EffectFirst, AnimationsFirst, OwnerFirst, ParentFirst };
  for (const Order order : {WidgetOnly, EffectFirst, AnimationsFirst, OwnerFirst, ParentFirst}) {
    TOwned<TTestForm> owner = MakeOwned<TTestForm>(nullptr);
    auto *parent = Box(0, 0, 50, 50);
    // The widget has both an owner and a parent, and either one frees it. Whichever goes first,
    // the other must lose its reference.
    auto *widget = new TProbeWidget(owner.get());
    parent->AddObject(widget);
    // The parts are children and components of the widget alike, so freeing two of them must lower
    // both counts by 2.
    const int children = widget->ChildrenCount();
    switch (order) {
    case EffectFirst:
      widget->Effect()->Glow()->Free();
      widget->Effect()->Shadow()->Free();
      // The settings object has to notice that its glow is gone and clear the pointer, or the
      // later calls would reach freed memory.
      EXPECT_EQ(widget->Effect()->Glow(), nullptr);
      EXPECT_EQ(widget->ChildrenCount(), children - 2);
      EXPECT_EQ(widget->ComponentCount(), children - 2);
      widget->AnimateGlow(1, 0); // nothing left to animate
      widget->Free();
      break;
    case AnimationsFirst:
      widget->FadeAnimation()->Free();
      widget->GlowAnimation()->Free();
      widget->AnimateChange()->Free();
      // The fade animation no longer exists, so this call and the content change below have to
      // cope without it.
      widget->AnimateOpacity(0.5f, 0, 0);
      EXPECT_FALSE(widget->BeginAnimateChange());
      widget->Free();
      break;
    case WidgetOnly:
      widget->Free();
      break;
    case OwnerFirst:
      owner.reset();
      EXPECT_EQ(parent->ChildrenCount(), 0);
      break;
    case ParentFirst:
      parent->Free();
      EXPECT_EQ(owner->ComponentCount(), 0);
      // The parent has already been freed, so the pointer is cleared to keep the step after the
      // switch from freeing it twice.
      parent = nullptr;
      break;
    }
    if (parent)
      parent->Free();
  }
}

} // namespace
