/*
 * Checks three gauges, a round line, a pie and a rotator, by setting angles and a percentage and
 * then probing drawn pixels or reading the resulting rotation. A gauge's value covers its
 * percentage of the sweep, counted from the start angle. Tests of a fixed value switch the
 * animated change off first, so that SetPercent takes effect at once; the glide tests switch it
 * back on and step time with Ticks. The last test sends each gauge through a text stream and
 * compares the copy.
 */
#include "widgets/kp_gauges.h"

#include "rtl/class_builder.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

// The background colour the gauges show when no test has set one.
constexpr TkpColor kTrack = 0xFF646464u;
constexpr TkpColor kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u;

class Gauges : public PictureTest {
protected:
  // The pixel at Angle degrees on a circle of Radius around (32, 32).
  TkpColor At(float angle, float radius) {
    // Pixel rows grow downwards, so positive angles run clockwise from three o'clock: At(0, 27)
    // reads (59, 32), At(90, 27) reads (32, 59), and -90 is twelve o'clock.
    const double a = angle * std::numbers::pi / 180;
    return Pixel(static_cast<int>(std::lround(32 + radius * std::cos(a))),
                 static_cast<int>(std::lround(32 + radius * std::sin(a))));
  }
  // A round line at (0, 0) drawing its value in opaque white.
  TkeRoundLine *RoundLine(float percent) {
    auto *gauge = Add(new TkeRoundLine(nullptr), 0, 0, 64, 64);
    // Switched off before the percentage is set, or the value would glide there over several ticks
    // and the first draw would show too little.
    gauge->SetEnabledAnimateChange(false);
    gauge->Fore()->SetSolidColor(kWhite);
    gauge->SetPercent(percent);
    return gauge;
  }
};

// --- round line --------------------------------------------------------------------------------

TEST_F(Gauges, TheRoundLineAtHalfRunsFromTwelveClockwiseToSix) {
  TkeRoundLine *gauge = RoundLine(50);
  // The probes depend on this width: a line of 10 inset by its half has its middle at radius 32 -
  // 5 = 27.
  EXPECT_EQ(gauge->LineSize(), 10);
  DrawAll();
  struct Probe {
    float angle;
    TkpColor color;
  };
  // Half of 360 from -90 ends at 90. The probes stay at least 10 degrees away from both ends,
  // clear of blended edge pixels.
  for (const Probe &p : {Probe{-80, kWhite}, Probe{0, kWhite}, Probe{80, kWhite},
                         Probe{100, kTrack}, Probe{180, kTrack}, Probe{260, kTrack}})
    EXPECT_TRUE(Near(At(p.angle, 27), p.color, 8)) << p.angle;
  // The ring stays inside the widget: the line's half width is inset.
  EXPECT_TRUE(Near(At(0, 31), kWhite, 40));
  // Only the ring is drawn; the middle stays transparent.
  EXPECT_EQ(Pixel(32, 32) >> 24, 0u);
  gauge->SetPercent(0);
  DrawAll();
  EXPECT_TRUE(Near(At(0, 27), kTrack, 8)); // only the track
}

TEST_F(Gauges, AThreeQuarterTrackIsOpenAtTheBottomAndFullAtHundred) {
  TkeRoundLine *gauge = RoundLine(0);
  gauge->SetStartAngle(135);
  // The end angle is a sweep, not a position: 135 + 270 = 405, which is 45 after a full turn. The
  // gap runs from 45 to 135 with its middle at 90, the bottom.
  gauge->SetEndAngle(270);
  DrawAll();
  EXPECT_EQ(At(90, 27) >> 24, 0u);
  EXPECT_TRUE(Near(At(-90, 27), kTrack, 8));
  EXPECT_TRUE(Near(At(150, 27), kTrack, 8));
  gauge->SetPercent(100);
  DrawAll();
  for (float angle : {150.0f, 270.0f, 390.0f})
    EXPECT_TRUE(Near(At(angle, 27), kWhite, 8)) << angle;
  EXPECT_EQ(At(90, 27) >> 24, 0u);
}

// Counts its repaints.
class TCountingRoundLine : public TkeRoundLine {
  TAMSEL_CLASS(TCountingRoundLine, TkeRoundLine)
public:
  using TkeRoundLine::TkeRoundLine;
  void Repaint() override {
    // Counted before the call is passed on, so every request is seen.
    ++repaints;
    TkeRoundLine::Repaint();
  }
  int repaints = 0;
};
TAMSEL_PUBLISH(TCountingRoundLine, b) {}

TEST_F(Gauges, LineSizeSetsBothPensAtLeastOne) {
  auto *gauge = Add(new TCountingRoundLine(nullptr), 0, 0, 64, 64);
  // Building and adding the gauge may already have asked for repaints, so counting starts here.
  gauge->repaints = 0;
  gauge->SetLineSize(10);
  // 10 is already the size, and setting the same value must not cause a repaint.
  EXPECT_EQ(gauge->repaints, 0);
  gauge->SetLineSize(0);
  // A size of 0 is raised to 1, and one setter reaches both pens so that value and track keep the
  // same width.
  EXPECT_EQ(gauge->Fore()->Size(), 1);
  EXPECT_EQ(gauge->Back()->Size(), 1);
  EXPECT_GT(gauge->repaints, 0);
}

// --- pie ---------------------------------------------------------------------------------------

TEST_F(Gauges, ThePieOutlinesAFullTurnAsAnEllipseAndASectorWithItsRadii) {
  auto *pie = Add(new TkePie(nullptr), 0, 0, 64, 64);
  pie->SetEnabledAnimateChange(false);
  pie->Frame()->SetSolidColor(kRed);
  pie->Frame()->SetSize(3);
  DrawAll();
  // Halfway between the centre and the top. A sector's first radius would pass through here, since
  // the start angle is -90.
  EXPECT_TRUE(Near(Pixel(32, 16), kTrack, 8)); // no radius line towards twelve o'clock
  // Close to the rim the colour is blended with its surroundings, hence the wide tolerance.
  EXPECT_TRUE(Near(At(45, 31), kRed, 60));     // the ellipse
  pie->SetEndAngle(300);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(32, 16), kRed, 8)); // the first radius
  pie->SetEndAngle(360);
  pie->Back()->SetStyle(plBrushNone); // the background brush decides the outline
  DrawAll();
  // The frame is still red and 3 wide, but with no background brush nothing is outlined.
  EXPECT_EQ(At(45, 31) >> 24, 0u);
}

TEST_F(Gauges, ThePieFillsItsValueSectorOverTheBackground) {
  auto *pie = Add(new TkePie(nullptr), 0, 0, 64, 64);
  pie->SetEnabledAnimateChange(false);
  pie->Fore()->SetSolidColor(kWhite);
  pie->SetPercent(25);
  DrawAll();
  // 25 percent of 360 is 90 degrees, so the sector runs from -90 to 0: -45 lies inside it and 45
  // outside.
  EXPECT_TRUE(Near(At(-45, 20), kWhite, 8));
  EXPECT_TRUE(Near(At(45, 20), kTrack, 8));
}

TEST_F(Gauges, AnglesThatAreNotFiniteAreRefusedAndHugeOnesDraw) {
  TkeRoundLine *gauge = RoundLine(60);
  auto *pie = Add(new TkePie(nullptr), 0, 0, 64, 64);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), INFINITY, -INFINITY}) {
    gauge->SetStartAngle(bad);
    gauge->SetEndAngle(bad);
    pie->SetStartAngle(bad);
    // The previous values stay in place, here the defaults -90 and 360, so no such number reaches
    // the drawing code.
    EXPECT_FLOAT_EQ(gauge->StartAngle(), -90);
    EXPECT_FLOAT_EQ(gauge->EndAngle(), 360);
    EXPECT_FLOAT_EQ(pie->StartAngle(), -90);
  }
  // Finite values are accepted however large, so drawing must not walk through the turns one at a
  // time.
  gauge->SetStartAngle(1e9f);
  gauge->SetEndAngle(-7e8f);
  pie->SetStartAngle(-3e7f);
  pie->SetEndAngle(1e10f);
  DrawAll(); // neither hangs nor fails
}

// --- rotator -----------------------------------------------------------------------------------

TEST_F(Gauges, TheRotatorTurnsByPercentWithinItsRange) {
  auto *rotator = Add(new TkeRotator(nullptr), 0, 0, 20, 60);
  rotator->SetEnabledAnimateChange(false);
  struct Case {
    float percent, stored, angle;
  };
  // The percentage is held within 0 to 100, and one that is not a number becomes 0. The angle
  // follows from it: 25 percent of 360 is 90.
  for (const Case &c : {Case{25, 25, 90}, Case{-3, 0, 0}, Case{100, 100, 360}, Case{NAN, 0, 0},
                        Case{1e9f, 100, 360}}) {
    rotator->SetPercent(c.percent);
    EXPECT_FLOAT_EQ(rotator->Percent(), c.stored) << c.percent;
    // The object keeps its angle within a turn: 360 reads as 0.
    EXPECT_FLOAT_EQ(rotator->RotateAngle(), std::fmod(c.angle, 360.0f)) << c.percent;
  }
  rotator->SetStartAngle(-45);
  rotator->SetEndAngle(90);
  // The last case left the percentage at 100, so the angle is -45 + 90 = 45.
  EXPECT_FLOAT_EQ(rotator->RotateAngle(), 45);
}

TEST_F(Gauges, AlwaysForwardTurnsADecreaseForwardThroughAFullTurn) {
  auto *rotator = Add(new TkeRotator(nullptr), 0, 0, 20, 60);
  rotator->SetEnabledAnimateChange(false);
  // Reached without animation, so that the decrease below is the only glide in the test.
  rotator->SetPercent(80);
  rotator->SetEnabledAnimateChange(true);
  rotator->SetPercent(20);
  TkpFloatAnimation *glide = rotator->PercentAnimation();
  ASSERT_TRUE(glide->Running());
  // Going forward from 80 to 20 passes 100, so the start is shifted down by a full turn: 80 - 100
  // = -20. The glide then rises from -20 to 20.
  EXPECT_FLOAT_EQ(glide->StartValue(), -20);
  EXPECT_FLOAT_EQ(glide->StopValue(), 20);
  // The values the glide writes, and what they show.
  struct Step {
    float value, percent, angle;
  };
  // Negative values stand for the part before the wrap and read back with 100 added: -10 gives 90
  // percent, or 324 degrees. From 0 on, they are taken as they are.
  for (const Step &s : {Step{-20, 80, 288}, Step{-10, 90, 324}, Step{-0.5f, 99.5f, 358.2f},
                        Step{0, 0, 0}, Step{10, 10, 36}, Step{20, 20, 72}}) {
    rotator->SetPercentNoAni(s.value);
    EXPECT_NEAR(rotator->Percent(), s.percent, 1e-4) << s.value;
    EXPECT_NEAR(rotator->RotateAngle(), s.angle, 1e-3) << s.value;
  }
  // The steps above ended at 20, so the gauge goes back to 80 before the glide is run again from
  // its start.
  rotator->SetPercentNoAni(80);
  glide->Start();
  std::vector<float> angles;
  for (int i = 0; i < 12; ++i) {
    Ticks(1);
    angles.push_back(rotator->RotateAngle());
  }
  EXPECT_FLOAT_EQ(angles.back(), 72);
  float unwrapped = 288, turned = 0;
  for (float a : angles) {
    float step = a - std::fmod(unwrapped, 360.0f);
    // Passing 360 makes the reading drop, for example from 350 to 10, a step of -340; adding 360
    // turns it into the true 20.
    if (step < -180)
      step += 360;
    EXPECT_GE(step, 0) << a; // never backwards
    unwrapped += step;
    turned += step;
  }
  // From 288 forward to 72 is 72 + 360 - 288 = 144 degrees, which is 40 percent of a turn.
  EXPECT_NEAR(turned, 144, 1e-3);
  EXPECT_FLOAT_EQ(rotator->Percent(), 20);
}

TEST_F(Gauges, WithoutAlwaysForwardADecreaseTurnsBack) {
  auto *rotator = Add(new TkeRotator(nullptr), 0, 0, 20, 60);
  rotator->SetEnabledAnimateChange(false);
  rotator->SetPercent(80);
  rotator->SetEnabledAnimateChange(true);
  rotator->SetAlwaysForward(false);
  rotator->SetPercent(20);
  float last = rotator->RotateAngle();
  // The glide has been started but no tick has passed, so the angle is still 80 percent of 360.
  EXPECT_FLOAT_EQ(last, 288);
  for (int i = 0; i < 12; ++i) {
    Ticks(1);
    // Equal angles are allowed because the glide rests once it has arrived.
    EXPECT_LE(rotator->RotateAngle(), last);
    last = rotator->RotateAngle();
  }
  EXPECT_FLOAT_EQ(last, 72);
}

// --- streams -----------------------------------------------------------------------------------

TEST_F(Gauges, EachGaugeRoundTripsThroughAStream) {
  {
    TLocal<TkeRoundLine> line(nullptr);
    line.SetStartAngle(135);
    line.SetEndAngle(270);
    line.Fore()->SetSolidColor(kRed);
    line.SetLineSize(4);
    TLocal<TkeRoundLine> copy(nullptr);
    ASSERT_TRUE(widget_test::ReadText(widget_test::TextOf(line), copy));
    EXPECT_FLOAT_EQ(copy.StartAngle(), 135);
    EXPECT_FLOAT_EQ(copy.EndAngle(), 270);
    EXPECT_EQ(copy.Fore()->SolidColor(), kRed);
    EXPECT_EQ(copy.LineSize(), 4);
    // The line size went to both pens on writing, so the copy's pen must agree with its LineSize.
    EXPECT_EQ(copy.Fore()->Size(), 4);
  }
  {
    TLocal<TkePie> pie(nullptr);
    pie.SetEndAngle(300);
    pie.SetShowFrame(false);
    pie.Back()->SetSolidColor(kRed);
    pie.Frame()->SetSize(2);
    TLocal<TkePie> copy(nullptr);
    ASSERT_TRUE(widget_test::ReadText(widget_test::TextOf(pie), copy));
    EXPECT_FLOAT_EQ(copy.EndAngle(), 300);
    EXPECT_FALSE(copy.ShowFrame());
    EXPECT_EQ(copy.Back()->SolidColor(), kRed);
    EXPECT_EQ(copy.Frame()->Size(), 2);
  }
  {
    TLocal<TkeRotator> rotator(nullptr);
    // Off while the percentage is set, so that 40 is stored whole, and on again afterwards so that
    // the stream carries the enabled state.
    rotator.SetEnabledAnimateChange(false);
    rotator.SetPercent(40);
    rotator.SetStartAngle(10);
    rotator.SetAlwaysForward(false);
    rotator.SetEnabledAnimateChange(true);
    TLocal<TkeRotator> copy(nullptr);
    ASSERT_TRUE(widget_test::ReadText(widget_test::TextOf(rotator), copy));
    EXPECT_FLOAT_EQ(copy.Percent(), 40); // whole: streams are read without a glide
    // 10 + 0.4 * 360 = 154, so the angle was worked out from the start angle and percentage
    // together after reading.
    EXPECT_FLOAT_EQ(copy.RotateAngle(), 154);
    EXPECT_FALSE(copy.AlwaysForward());
    EXPECT_TRUE(copy.EnabledAnimateChange());
  }
}

} // namespace
