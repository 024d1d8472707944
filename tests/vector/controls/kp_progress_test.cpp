// The progress bar and the busy indicator on the headless scene: the indicator part sized to the
// value's share and kept inside its track, the data value, and the ring painted in the central
// square with its highlight following the clock.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_progress.h"
#include "vector/graphics/kp_bounds.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>

using namespace std::chrono_literals;

namespace {

using controls_testing::ControlsTest;

class ProgressTest : public ControlsTest {
protected:
  TkpVisualObject *Part(TkpControl *control, const char *name) {
    return dynamic_cast<TkpVisualObject *>(control->FindResource(name));
  }
  // A 100 x 20 bar whose track has inner margins 4 and whose indicator pads 1 on each side: the
  // indicator can be 100 - 8 - 2 = 90 wide.
  TkpProgressBar *Bar(TkpOrientation orientation = plHorizontal) {
    auto *bar = Add<TkpProgressBar>(0, 0, orientation == plHorizontal ? 100 : 20,
                                    orientation == plHorizontal ? 20 : 100);
    bar->SetOrientation(orientation);
    DrawAll();
    for (const char *track : {"htrack", "vtrack"})
      Part(bar, track)->Margins()->SetRect({4, 4, 4, 4});
    for (const char *indicator : {"hindicator", "vindicator"})
      Part(bar, indicator)->Padding()->SetRect({1, 1, 1, 1});
    return bar;
  }
};

struct FillCase {
  float value;
  float size;
  bool visible;
};

class ProgressFill : public ProgressTest, public testing::WithParamInterface<FillCase> {};

TEST_P(ProgressFill, TheIndicatorTakesTheValuesShareOfTheTrackAndNeverLeavesIt) {
  for (TkpOrientation orientation : {plHorizontal, plVertical}) {
    auto *bar = Bar(orientation);
    bar->SetValue(50); // a change, so each case lays out afresh
    bar->SetValue(GetParam().value);
    const bool vertical = orientation == plVertical;
    TkpVisualObject *shown = Part(bar, vertical ? "vindicator" : "hindicator");
    EXPECT_FLOAT_EQ(vertical ? shown->Height() : shown->Width(), GetParam().size);
    EXPECT_EQ(shown->Visible(), GetParam().visible);
    EXPECT_FALSE(Part(bar, vertical ? "hindicator" : "vindicator")->Visible());
    EXPECT_FALSE(Part(bar, vertical ? "htrack" : "vtrack")->Visible());
    TObject::Free(bar);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Values, ProgressFill,
    testing::Values(FillCase{0, 0, false}, FillCase{2, 1.8f, false}, FillCase{50, 45, true},
                    FillCase{100, 90, true}, FillCase{250, 90, true}, FillCase{-40, 0, false},
                    FillCase{std::numeric_limits<float>::quiet_NaN(), 0, false}));

TEST_F(ProgressTest, EqualEndsLeaveTheIndicatorAsItWas) {
  auto *bar = Bar();
  bar->SetValue(50);
  TkpVisualObject *indicator = Part(bar, "hindicator");
  ASSERT_FLOAT_EQ(indicator->Width(), 45);
  bar->SetMin(100);
  bar->SetMax(100);
  bar->SetValue(100);
  EXPECT_FLOAT_EQ(indicator->Width(), 45);
  EXPECT_TRUE(indicator->Visible());
}

TEST_F(ProgressTest, TheDataValueIsTheValueAndAnythingButANumberGivesMin) {
  auto *bar = Bar();
  bar->SetMin(10);
  bar->SetData(Variant(75.0));
  EXPECT_FLOAT_EQ(bar->Value(), 75);
  EXPECT_DOUBLE_EQ(bar->GetData().ToDouble(), 75);
  bar->SetData(Variant(WideString(u"abc")));
  EXPECT_FLOAT_EQ(bar->Value(), 10);
}

TEST_F(ProgressTest, ACellTakesItsOwnStyleWithAPlainTrack) {
  auto *cell = Add<TkpProgressCell>(0, 0, 80, 20);
  DrawAll();
  ASSERT_NE(Part(cell, "track"), nullptr);
  cell->SetValue(100);
  // 80 wide less the track's outer padding of 3 and inner margins of 1 on each side.
  EXPECT_FLOAT_EQ(Part(cell, "hindicator")->Width(), 72);
}

// --- busy indicator ------------------------------------------------------------------------

class IndicatorTest : public ControlsTest {
protected:
  // The red channel at a point; 0 where nothing was drawn.
  int Red(int x, int y) { return static_cast<int>((Pixel(x, y) >> 16) & 0xFF); }
};

TEST_F(IndicatorTest, ADisabledIndicatorShowsTheGreyRingInTheCentralSquare) {
  auto *indicator = Add<TkpAniIndicator>(0, 0, 40, 20);
  DrawAll();
  // Ring radius 10 - 10 / 3.7 around (20, 10): spoke 0 runs right from x 23.6 to 27.3, spoke 3
  // down from y 13.6 to 17.3.
  for (TkpPoint p : {TkpPoint{26, 10}, TkpPoint{20, 16}}) {
    const TkpColor c = Pixel(static_cast<int>(p.X), static_cast<int>(p.Y));
    EXPECT_GT(controls_testing::Alpha(c), 100) << p.X << "," << p.Y; // thin spokes: partly covered
    EXPECT_TRUE(controls_testing::Near(c | 0xFF000000u, 0xFFBABABAu, 20)) << p.X << "," << p.Y;
  }
  EXPECT_EQ(controls_testing::Alpha(Pixel(35, 10)), 0);
  EXPECT_EQ(controls_testing::Alpha(Pixel(20, 10)), 0);
  // The clock child stays visible but draws nothing and takes no hits.
  ASSERT_NE(indicator->Rotor(), nullptr);
  EXPECT_TRUE(indicator->Rotor()->Visible());
  EXPECT_EQ(indicator->ObjectByPoint(26, 10), indicator);
}

TEST_F(IndicatorTest, TheHighlightRunsAt36DegreesASecondWhileEnabled) {
  auto *indicator = Add<TkpAniIndicator>(0, 0, 40, 40);
  indicator->SetEnabled(true);
  EXPECT_TRUE(indicator->TkpVisualObject::Enabled());
  // 37.5 degrees after 1.04 s: spoke 0 (right, phase 0) is 7 degrees past its peak, spoke 6
  // (left, phase 15) 22 degrees past.
  Advance(1042ms);
  DrawAll();
  EXPECT_NEAR(indicator->Rotor()->RotateAngle(), 37.5, 2);
  EXPECT_LT(Red(31, 20) + 50, Red(9, 20));
  // 52 degrees after 1.44 s: the other way round.
  Advance(402ms);
  DrawAll();
  EXPECT_NEAR(indicator->Rotor()->RotateAngle(), 52, 2);
  EXPECT_LT(Red(9, 20) + 50, Red(31, 20));
  // Off: the grey ring again, and the clock stands still.
  indicator->SetEnabled(false);
  const float angle = indicator->Rotor()->RotateAngle();
  Advance(500ms);
  DrawAll();
  EXPECT_EQ(indicator->Rotor()->RotateAngle(), angle);
  EXPECT_TRUE(controls_testing::Near(Pixel(31, 20), 0xFFBABABAu, 20));
}

TEST_F(IndicatorTest, DotsPulseTheFirstAndLastTogether) {
  auto *indicator = Add<TkpAniIndicator>(0, 0, 40, 40);
  indicator->SetStyle(plAniIndicatorCircle);
  for (int i = 0; i < 8; ++i)
    EXPECT_FLOAT_EQ(indicator->Highlight(i),
                    i == 0 || i == 7 ? 1.0f : 1 - (30 - (i * 30 / 7)) / 30.0f)
        << i;
  DrawAll();
  // Dot 0 centred at (20 + 14.6, 20), radius 5.4.
  EXPECT_TRUE(controls_testing::Near(Pixel(34, 20), 0xFFBABABAu, 20));
}

} // namespace
