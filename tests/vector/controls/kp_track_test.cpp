// Tracks, scroll bars and the angle knob on the headless scene: snapping, the range rules, the
// thumb's layout, dragging and paging, keys with Tracking off, scroll-bar parts, knob angles,
// and values that are not numbers.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_info.h"
#include "tests/support/expected_failures.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_track.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using controls_testing::ControlsTest;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Most tests build their controls through Styled, which wires OnChange to the one changes counter.
// A test with two styled controls therefore counts both together, and one that compares counts
// must reset the counter or use a single control.
class TrackTest : public ControlsTest {
protected:
  // A styled control of class T at (10, 10), W x H, counting its OnChange.
  template <class T> T *Styled(float w, float h) {
    // Controls sit at (10, 10) in the scene, so the tests write scene points as 10 plus the
    // control's own coordinate. A second control made here would cover the first.
    auto *control = Add<T>(10, 10, w, h);
    control->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    // The style is applied at once because the tests look up parts such as the thumb before
    // anything is drawn.
    control->ApplyResource();
    return control;
  }
  // Null when the control has no part named "thumb" or that part is of another class, so callers
  // assert on the result before using it.
  static TkpThumb *Thumb(TkpControl *control) {
    return dynamic_cast<TkpThumb *>(control->FindResource("thumb"));
  }
  // Calls the object directly with no character, so the scene's focus plays no part in the key
  // tests.
  static void Key(TkpVisualObject *object, uint16_t code) {
    char16_t ch = 0;
    object->KeyDown(code, ch, {});
  }
  // A press at the scene point (X, Y), moves through Points, and a release at the last point.
  void Drag(float x, float y, std::initializer_list<TkpPoint> points) {
    // The button is in the shift state for the press and the moves but not for the release. With
    // no points given, the release lands on the press point.
    scene->MouseDown(mbLeft, {ssLeft}, x, y);
    TkpPoint last{x, y};
    for (const TkpPoint &p : points) {
      scene->MouseMove({ssLeft}, p.X, p.Y);
      last = p;
    }
    scene->MouseUp(mbLeft, {}, last.X, last.Y);
  }

  // Counts OnChange calls from every control made by Styled in the current test.
  int changes = 0;
};

// --- templates ---------------------------------------------------------------------------------

struct StyleCase {
  const TClassInfo *cls;
  const char *style;
  std::vector<std::string> parts;
};
class TrackStyles : public TrackTest, public testing::WithParamInterface<StyleCase> {};

// Creates each class through its class info, as a streamed object would be, rather than with
// Styled. ApplyResource is not called, so the style has to arrive through DrawAll alone.
TEST_P(TrackStyles, LoadWithTheirParts) {
  auto *control = dynamic_cast<TkpControl *>(GetParam().cls->Create(nullptr));
  ASSERT_NE(control, nullptr);
  control->SetBounds(0, 0, 150, 30);
  scene->AddObject(control);
  DrawAll();
  ASSERT_NE(control->StyleObject(), nullptr);
  EXPECT_EQ(control->StyleObject()->ResourceName(), GetParam().style);
  for (const std::string &part : GetParam().parts) {
    TkpObject *found = control->FindResource(part);
    ASSERT_NE(found, nullptr) << part;
    // The tracks of a scroll bar hold thumbs of their own.
    if (auto *track = dynamic_cast<TkpCustomTrack *>(found); track && track->Visible()) {
      EXPECT_NE(Thumb(track), nullptr) << part;
    }
  }
}

// These lists name the parts looked up by string, so renaming a part in a style without changing
// them fails the lookup. The small scroll bar gets its own shorter list, with the two tracks and
// no buttons.
const std::vector<std::string> kTrackParts = {"thumb"};
const std::vector<std::string> kBarParts = {"htrack",      "vtrack",    "leftbutton",
                                            "rightbutton", "topbutton", "bottombutton"};
const std::vector<std::string> kKnobParts = {"tick", "text", "tracktext"};

INSTANTIATE_TEST_SUITE_P(
    Family, TrackStyles,
    testing::Values(StyleCase{&TkpTrack::StaticClassInfo(), "trackstyle", kTrackParts},
                    StyleCase{&TkpHudTrack::StaticClassInfo(), "hudtrackstyle", kTrackParts},
                    StyleCase{&TkpTrackBar::StaticClassInfo(), "trackbarstyle", kTrackParts},
                    StyleCase{&TkpHudTrackBar::StaticClassInfo(), "hudtrackbarstyle", kTrackParts},
                    StyleCase{&TkpScrollBar::StaticClassInfo(), "scrollbarstyle", kBarParts},
                    StyleCase{&TkpHudScrollBar::StaticClassInfo(), "hudscrollbarstyle", kBarParts},
                    StyleCase{&TkpSmallScrollBar::StaticClassInfo(),
                              "smallscrollbarstyle",
                              {"htrack", "vtrack"}},
                    StyleCase{&TkpAngleButton::StaticClassInfo(), "anglebuttonstyle", kKnobParts},
                    StyleCase{&TkpHudAngleButton::StaticClassInfo(), "hudanglebuttonstyle",
                              kKnobParts}));

// --- values --------------------------------------------------------------------------------------

TEST_F(TrackTest, FrequencySnapsValueAndSteps) {
  // With a frequency of 10, 47 lies nearest to 50 and is stored as that. The same 10 is the step
  // of the arrow key, so Left takes 50 to 40.
  auto *track = Styled<TkpTrackBar>(120, 18);
  track->SetFrequency(10);
  track->SetValue(47);
  EXPECT_FLOAT_EQ(track->Value(), 50);
  Key(track, 35); // End
  EXPECT_FLOAT_EQ(track->Value(), 100);
  // Moves away from the end so that Left starts from a known step.
  track->SetValue(50);
  Key(track, 37); // Left
  EXPECT_FLOAT_EQ(track->Value(), 40);
  Key(track, 36); // Home
  EXPECT_FLOAT_EQ(track->Value(), 0);
}

// A Max at or under Min would leave an empty range, so the setter places it 0.001 above: asking
// for 5 with Min 20 gives 20.001. Track and scroll bar have to keep the same rule.
TEST_F(TrackTest, MaxBelowMinBecomesJustAboveMin) {
  auto *track = Styled<TkpTrack>(100, 15);
  auto *bar = Styled<TkpScrollBar>(150, 18);
  track->SetMin(20);
  track->SetMax(5);
  EXPECT_FLOAT_EQ(track->Max(), 20.001f);
  bar->SetMin(20);
  bar->SetMax(5);
  EXPECT_FLOAT_EQ(bar->Max(), 20.001f);
}

// The value may go no further than Max minus ViewportSize. On 0 to 100 with a viewport of 30 the
// limit is 70, so 90 becomes 70.
TEST_F(TrackTest, ViewportIsCutToRangeAndHoldsValueBelowMax) {
  auto *bar = Styled<TkpScrollBar>(150, 18);
  bar->SetViewportSize(30);
  bar->SetValue(90);
  EXPECT_FLOAT_EQ(bar->Value(), 70);
  // A viewport of 150 is cut to the whole range of 100, which leaves 100 - 100 = 0 as the one
  // possible value.
  bar->SetViewportSize(150);
  EXPECT_FLOAT_EQ(bar->ViewportSize(), 100);
  EXPECT_FLOAT_EQ(bar->Value(), 0);

  auto *track = Styled<TkpTrack>(100, 15);
  // Here the value is set before the viewport, so the viewport setter itself has to pull 90 back
  // to 0.
  track->SetValue(90);
  track->SetViewportSize(150);
  EXPECT_FLOAT_EQ(track->ViewportSize(), 100);
  EXPECT_FLOAT_EQ(track->Value(), 0);
  // A negative viewport counts as 0, which brings the limit back to Max itself: 500 then ends at
  // 100.
  track->SetViewportSize(-20);
  EXPECT_FLOAT_EQ(track->ViewportSize(), 0);
  track->SetValue(500);
  EXPECT_FLOAT_EQ(track->Value(), 100);
}

// The fields are in reading order, not in the order the test applies them, which is frequency,
// min, max, viewport, value.
struct BadCase {
  const char *name;
  float min, max, value, viewport, frequency;
};
class TrackBadInput : public TrackTest, public testing::WithParamInterface<BadCase> {};

// Feeds the same bad numbers to a track, a scroll bar and a knob, then checks what can be read
// back, the thumb's geometry and a full draw.
TEST_P(TrackBadInput, StaysFiniteAndOrdered) {
  const BadCase &c = GetParam();
  auto *track = Styled<TkpTrack>(100, 15);
  auto *bar = Styled<TkpScrollBar>(150, 18);
  auto *knob = Styled<TkpAngleButton>(30, 30);
  // The frequency goes in first, so each later setter already works with the bad snapping step.
  track->SetFrequency(c.frequency);
  track->SetMin(c.min);
  track->SetMax(c.max);
  track->SetViewportSize(c.viewport);
  track->SetValue(c.value);
  bar->SetMin(c.min);
  bar->SetMax(c.max);
  bar->SetViewportSize(c.viewport);
  bar->SetValue(c.value);
  knob->SetFrequency(c.frequency);
  knob->SetValue(c.value);
  // Neither a NaN nor an infinity may be stored by a setter. The failure message prints the number
  // but not which getter gave it, so the position in this list has to be worked out from the
  // value.
  for (float v :
       {track->Min(), track->Max(), track->Value(), track->ViewportSize(), track->Frequency(),
        bar->Min(), bar->Max(), bar->Value(), bar->ViewportSize(), knob->Value()})
    EXPECT_TRUE(std::isfinite(v)) << v;
  EXPECT_GE(track->ViewportSize(), 0);
  EXPECT_LE(track->Value(), track->Max());
  EXPECT_LE(bar->Value(), bar->Max());
  // The thumb is checked separately because finite properties do not make its layout finite: with
  // Min -3e38 and Max 3e38, the difference is 6e38, beyond the largest float of about 3.4e38.
  TkpThumb *thumb = Thumb(track);
  ASSERT_NE(thumb, nullptr);
  for (float v : {thumb->Position()->X(), thumb->Position()->Y(), thumb->Width(), thumb->Height()})
    EXPECT_TRUE(std::isfinite(v)) << v;
  // Drawing comes last, so the painting code also runs with the resulting geometry.
  DrawAll();
}

INSTANTIATE_TEST_SUITE_P(Values, TrackBadInput,
                         testing::Values(BadCase{"NaN", kNaN, kNaN, kNaN, kNaN, kNaN},
                                         BadCase{"Infinite", -kInf, kInf, kInf, kInf, kInf},
                                         BadCase{"Huge", -3e38f, 3e38f, 3e38f, 3e38f, 1e-38f},
                                         BadCase{"NegativeViewport", 0, 100, 100, -50, 0},
                                         BadCase{"InvertedHuge", 3e38f, -3e38f, -kInf, 1, 7}),
                         [](const auto &param_info) { return std::string(param_info.param.name); });

TEST_F(TrackTest, DataIsTheValue) {
  auto *track = Styled<TkpTrackBar>(120, 18);
  // Min is raised to 10 so that the result for unusable text differs both from 0 and from the 42
  // stored before it.
  track->SetMin(10);
  track->SetData(Variant(42.0));
  EXPECT_DOUBLE_EQ(track->GetData().ToDouble(), 42);
  track->SetData(Variant("text"));
  EXPECT_FLOAT_EQ(track->Value(), 10);
}

// --- thumb ---------------------------------------------------------------------------------------

TEST_F(TrackTest, ThumbOfPlainTrackIsCentredOnValue) {
  // A track without a viewport has a thumb as long as the track is thick, here 18. At 50 its
  // centre is at 60 of 120, so its left edge is at 60 - 9 = 51. At 100 the edge would be 111 and
  // is moved to 102; at 0 it would be -9 and is moved to 0.
  auto *track = Styled<TkpTrackBar>(120, 18);
  track->SetValue(50);
  TkpThumb *thumb = Thumb(track);
  ASSERT_NE(thumb, nullptr);
  EXPECT_FLOAT_EQ(thumb->Position()->X(), 60 - 9);
  EXPECT_FLOAT_EQ(thumb->Width(), 18);
  track->SetValue(100); // pushed back inside the track
  EXPECT_FLOAT_EQ(thumb->Position()->X() + thumb->Width(), 120);
  track->SetValue(0);
  EXPECT_FLOAT_EQ(thumb->Position()->X(), 0);
}

TEST_F(TrackTest, ScrollThumbNeverShorterThanThickness) {
  auto *track = Styled<TkpTrack>(200, 15);
  // In proportion the thumb would be 200 * 10 / 10000 = 0.2 pixels long, too short to grip, so the
  // thickness of 15 is its lower limit. With a viewport of 5000 the proportion gives 100 and the
  // limit no longer matters.
  track->SetMax(10000);
  track->SetViewportSize(10);
  track->SetValue(5000);
  TkpThumb *thumb = Thumb(track);
  ASSERT_NE(thumb, nullptr);
  EXPECT_GE(thumb->Width(), 15);
  track->SetViewportSize(5000); // half the range: half the track
  EXPECT_FLOAT_EQ(thumb->Width(), 100);
}

TEST_F(TrackTest, PressBesideThumbJumpsOrPages) {
  auto *track = Styled<TkpTrackBar>(100, 18);
  // The point is 80 along the track and 9 down, half its thickness. The thumb at value 0 covers 0
  // to 18, so this press misses it and the value jumps to 80.
  scene->MouseDown(mbLeft, {ssLeft}, 10 + 80, 19);
  scene->MouseUp(mbLeft, {}, 10 + 80, 19);
  EXPECT_FLOAT_EQ(track->Value(), 80);

  // Added without Styled because it must lie below the first track, at y = 60, where the presses
  // cannot reach the wrong control. Its changes are not counted.
  auto *paged = Add<TkpTrack>(10, 60, 100, 15);
  paged->ApplyResource();
  paged->SetViewportSize(20);
  // A viewport turns the same kind of press into paging: the press at 90 is past the thumb's 0 to
  // 20, and the value goes up by one viewport, from 0 to 20.
  scene->MouseDown(mbLeft, {ssLeft}, 10 + 90, 67);
  scene->MouseUp(mbLeft, {}, 10 + 90, 67);
  EXPECT_FLOAT_EQ(paged->Value(), 20); // one page, not a jump
}

TEST_F(TrackTest, ScrollThumbKeepsItsGripPointUnderTheMouse) {
  auto *track = Styled<TkpTrack>(100, 15);
  track->SetViewportSize(20); // the thumb spans 20 of the 100 pixels
  track->SetValue(30);
  TkpThumb *thumb = Thumb(track);
  ASSERT_NE(thumb, nullptr);
  const float grip = thumb->Position()->X() + 5; // 5 pixels into the thumb
  // The press is at 35 and the move ends at 47, so the value rises by 12, from 30 to 42. A thumb
  // that centred itself on the mouse would start at 37 instead.
  Drag(10 + grip, 17, {{10 + grip + 12, 17}});
  EXPECT_FLOAT_EQ(track->Value(), 42);
  EXPECT_FLOAT_EQ(thumb->Position()->X(), 42);
}

// How many OnChange calls are expected by the end of the moves and after the release, for each
// Tracking setting.
struct DragCase {
  bool tracking;
  int changes_before_release, changes_after_release;
};
class TrackDrag : public TrackTest, public testing::WithParamInterface<DragCase> {};

TEST_P(TrackDrag, AnnouncesAsTrackingSays) {
  auto *track = Styled<TkpTrackBar>(100, 18);
  track->SetTracking(GetParam().tracking);
  int tracked = 0;
  track->OnTracking = TNotifyEvent::FromFunction([&](TObject *) { ++tracked; });
  // The thumb covers 0 to 18, so a press at 2 starts a drag without moving the value. The counts
  // below therefore come from the two moves and the release.
  scene->MouseDown(mbLeft, {ssLeft}, 10 + 2, 19); // on the thumb at 0
  ASSERT_TRUE(track->IsTracking());
  scene->MouseMove({ssLeft}, 10 + 30, 19);
  scene->MouseMove({ssLeft}, 10 + 60, 19);
  EXPECT_EQ(changes, GetParam().changes_before_release);
  scene->MouseUp(mbLeft, {}, 10 + 60, 19);
  EXPECT_FALSE(track->IsTracking());
  EXPECT_EQ(changes, GetParam().changes_after_release);
  EXPECT_FLOAT_EQ(track->Value(), 60); // the thumb centres on the mouse
  // OnTracking runs in both modes, once more with Tracking off. The count is read after the
  // release, so the test does not say which step makes the extra call.
  EXPECT_EQ(tracked, GetParam().tracking ? 2 : 3);
}

// With Tracking on, each of the two moves announces and the release adds nothing. With it off, the
// moves are silent and the release announces once.
INSTANTIATE_TEST_SUITE_P(Tracking, TrackDrag,
                         testing::Values(DragCase{true, 2, 2}, DragCase{false, 0, 1}));

TEST_F(TrackTest, TrackingOffReleaseAnnouncesMaximumValue) {
  // A final value of 65535 is announced like any other.
  auto *track = Styled<TkpTrackBar>(100, 18);
  // On 100 pixels a range of 70000 moves 700 per pixel, so whole-pixel mouse moves cannot reach
  // 65535.
  track->SetMax(70000);
  track->SetTracking(false);
  // The press on the thumb opens the drag; without it the release would have nothing to finish.
  scene->MouseDown(mbLeft, {ssLeft}, 10 + 2, 19);
  // Calls the track's drag entry directly with a fractional position of about 93.62 pixels, which
  // maps back to 65535. The tolerance of 1 below covers float rounding.
  track->ThumbDragged(65535.0f / 70000 * 100, 0);
  // The release point is back at 2, yet the value has to stay where the drag left it.
  scene->MouseUp(mbLeft, {}, 10 + 2, 19);
  EXPECT_NEAR(track->Value(), 65535, 1);
  EXPECT_EQ(changes, 1);
}

// A starting value, a virtual-key code and the number of OnChange calls that one key press should
// make.
struct KeyCase {
  float start;
  uint16_t key;
  int changes;
};
class TrackKeysTrackingOff : public TrackTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(TrackKeysTrackingOff, FireOnceMoreAfterTheSetter) {
  auto *track = Styled<TkpTrackBar>(100, 18);
  // The start value is set while Tracking is still on, and the counter is cleared afterwards, so
  // only the key's own calls are counted.
  track->SetValue(GetParam().start);
  track->SetTracking(false);
  changes = 0;
  Key(track, GetParam().key);
  EXPECT_EQ(changes, GetParam().changes);
}

// 39 is Right, 37 Left and 36 Home. A key that moves the value gives one call from the setter and
// one after it, so 2. At 100 Right has no room, and at 0 Left has none, so the setter is silent
// and 1 remains.
INSTANTIATE_TEST_SUITE_P(Keys, TrackKeysTrackingOff,
                         testing::Values(KeyCase{50, 39, 2}, KeyCase{100, 39, 1}, KeyCase{0, 37, 1},
                                         KeyCase{50, 36, 2}));

// --- scroll bar ----------------------------------------------------------------------------------

TEST_F(TrackTest, VerticalScrollBarShowsOnlyItsOwnParts) {
  auto *bar = Styled<TkpScrollBar>(18, 150);
  // The style holds the parts of both directions; changing the orientation switches their
  // visibility, and the hidden ones can still be found by name.
  bar->SetOrientation(plVertical);
  for (const char *name : {"leftbutton", "rightbutton", "htrack"}) {
    auto *part = AsVisual(bar->FindResource(name));
    ASSERT_NE(part, nullptr) << name;
    EXPECT_FALSE(part->Visible()) << name;
  }
  for (const char *name : {"topbutton", "bottombutton", "vtrack"}) {
    auto *part = AsVisual(bar->FindResource(name));
    ASSERT_NE(part, nullptr) << name;
    EXPECT_TRUE(part->Visible()) << name;
  }
}

TEST_F(TrackTest, ScrollBarButtonsAndTrackMoveTheBar) {
  auto *bar = Styled<TkpScrollBar>(150, 18);
  bar->SetViewportSize(10);
  // Each button click moves by SmallChange: 0 to 5, to 10, then back to 5, with one OnChange for
  // each click.
  bar->SetSmallChange(5);
  auto *right = dynamic_cast<TkpCustomButton *>(bar->FindResource("rightbutton"));
  auto *left = dynamic_cast<TkpCustomButton *>(bar->FindResource("leftbutton"));
  ASSERT_TRUE(right && left);
  right->Click();
  right->Click();
  left->Click();
  EXPECT_FLOAT_EQ(bar->Value(), 5);
  EXPECT_EQ(changes, 3);
  // The bar and its inner track are tied both ways. The clicks have already passed the bar's value
  // and viewport to the track, and setting the track's value must come back to the bar. 40 is
  // under the limit of 100 - 10 = 90, so it arrives uncut.
  auto *track = dynamic_cast<TkpCustomTrack *>(bar->FindResource("htrack"));
  ASSERT_NE(track, nullptr);
  EXPECT_FLOAT_EQ(track->Value(), 5);
  EXPECT_FLOAT_EQ(track->ViewportSize(), 10);
  track->SetValue(40);
  EXPECT_FLOAT_EQ(bar->Value(), 40);
}

// --- angle knob ----------------------------------------------------------------------------------

struct AngleCase {
  float x, y, angle; // the mouse relative to the centre
};
class KnobAngle : public TrackTest, public testing::WithParamInterface<AngleCase> {};

TEST_P(KnobAngle, FollowsTheMouseAndTurnsTheTick) {
  auto *knob = Styled<TkpAngleButton>(30, 30);
  // Starts at an angle that no case expects, so the case whose answer is 0 cannot pass with an
  // untouched knob.
  knob->SetValue(33);
  // The knob's centre is at scene point (25, 25). For the case (0, -10) the mouse goes to (25,
  // 15), straight up, and the angle becomes 90.
  Drag(10 + 15, 10 + 15, {{10 + 15 + GetParam().x, 10 + 15 + GetParam().y}});
  EXPECT_NEAR(knob->Value(), GetParam().angle, 0.01);
  auto *tick = AsVisual(knob->FindResource("tick"));
  ASSERT_NE(tick, nullptr);
  // The knob's angle grows counter-clockwise while RotateAngle turns the other way, hence the
  // changed sign.
  EXPECT_NEAR(tick->RotateAngle(), -GetParam().angle, 0.01);
}

// Straight left could be 180 or -180; the last case fixes it as -180.
INSTANTIATE_TEST_SUITE_P(Directions, KnobAngle,
                         testing::Values(AngleCase{10, 0, 0}, AngleCase{0, -10, 90},
                                         AngleCase{0, 10, -90}, AngleCase{-10, 0, -180}));

TEST_F(TrackTest, KnobShowsValueWithDegreeSign) {
  auto *knob = Styled<TkpAngleButton>(30, 30);
  // Rounding gives 45 where cutting off the fraction would give 44. The text is kept up to date
  // even while it is hidden.
  knob->SetValue(44.6f);
  auto *text = dynamic_cast<TkpText *>(knob->FindResource("text"));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->Text(), u"45\u00B0");
  EXPECT_FALSE(text->Visible());
  knob->SetShowValue(true);
  EXPECT_TRUE(text->Visible());
  // Visibility alone would not prove that the text can be seen, so its opacity is checked as well.
  EXPECT_FLOAT_EQ(text->Opacity(), 1);
}

TEST_F(TrackTest, KnobWithTrackingOffAnnouncesOnRelease) {
  auto *knob = Styled<TkpAngleButton>(30, 30);
  knob->SetTracking(false);
  // The mouse passes through 0 degrees at (35, 25) and ends at 90 at (25, 15). The two moves stay
  // silent and the release makes the one call.
  Drag(25, 25, {{35, 25}, {25, 15}});
  EXPECT_NEAR(knob->Value(), 90, 0.01);
  EXPECT_EQ(changes, 1);
}

} // namespace
