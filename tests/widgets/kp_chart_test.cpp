/*
 * Checks a scrolling chart: how many values fit its width, how written values are clamped and
 * stored, how the area is scaled, mirrored and curved, and which settings survive streaming. Tests
 * push values through SetPercent, draw, and probe pixels for the red fill, which stands on the
 * bottom edge unless the direction is 1. The chart is 30 high, so expected heights come from value
 * / maximum * 30. Pushing 80 equal values replaces all the 65 that are visible at the default
 * width.
 */
#include "widgets/kp_chart.h"

#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kRed = 0xFFFF0000u;

class Chart : public PictureTest {
protected:
  // A 64 x 30 chart at the origin filling red, its line drawn in blue.
  TkeChart *Make(bool curve = false) {
    auto *chart = Add(new TkeChart(nullptr), 0, 0, 64, 30);
    chart->Fill()->SetSolidColor(kRed);
    chart->Pen()->SetSolidColor(0xFF0000FFu);
    chart->SetCurve(curve);
    return chart;
  }
  static void Push(TkeChart *chart, float value, int times) {
    for (int i = 0; i < times; ++i)
      chart->SetPercent(value);
  }
  // Whether the pixel in column X at row Y is the area's fill.
  bool Filled(int x, int y) { return Near(Pixel(x, y), kRed, 8); }
};

TEST_F(Chart, TheWidthDecidesHowManyValuesShow) {
  struct Case {
    float width;
    int space, shown;
  };
  // The count is the number of steps plus one: 64 / 4 = 16 steps give 17 values. It is capped at
  // 4001, a spacing below 1 acts as 1, and a width of only 0.4 or 0.32 of a step shows nothing.
  const Case cases[] = {{64, 1, 65}, {64, 4, 17},  {1, 1, 2},       {0.4f, 1, 0}, {5000, 1, 4001},
                        {64, 0, 65}, {64, -3, 65}, {9000, 2, 4001}, {64, 200, 0} /* 0.32 steps */};
  TkeChart *chart = Make();
  for (const Case &c : cases) {
    chart->SetWidth(c.width);
    chart->SetSpaceWidth(c.space);
    EXPECT_EQ(chart->ShownCount(), c.shown) << c.width << " / " << c.space;
    EXPECT_GE(chart->SpaceWidth(), 1);
  }
}

TEST_F(Chart, EveryWriteAppendsAClampedValue) {
  struct Case {
    float in, stored;
  };
  // NaN compares false with everything, so an ordinary range test would let it through; it has to
  // be stored as 0. The repeated 42 at the end shows that writing a value again still adds an
  // entry.
  const Case cases[] = {{42, 42},        {250, 100},     {-1, 0}, {NAN, 0},
                        {INFINITY, 100}, {-INFINITY, 0}, {42, 42}};
  TkeChart *chart = Make();
  for (const Case &c : cases)
    chart->SetPercent(c.in);
  // The newest value sits at the highest index and older ones move down. Seven writes therefore
  // fill newest - 6 to newest, and newest - 7 must still hold the initial 0.
  const int newest = TkeChart::kHistorySize - 1;
  for (int i = 0; i < 7; ++i)
    EXPECT_FLOAT_EQ(chart->History(newest - 6 + i), cases[i].stored) << i;
  EXPECT_FLOAT_EQ(chart->History(newest - 7), 0);
  EXPECT_FLOAT_EQ(chart->Percent(), 42);
}

TEST_F(Chart, AutoScaleFollowsThePeakButNotBelowTen) {
  TkeChart *chart = Make();
  chart->SetAutoScale(true);
  Push(chart, 5, 80);
  DrawAll();
  // With a peak of 5 the maximum stays at 10, so the area is 5 / 10 * 30 = 15 pixels high and its
  // edge is at y = 15.
  EXPECT_FLOAT_EQ(chart->MaxValue(), 10);
  EXPECT_TRUE(Filled(30, 16));  // half of 30 px
  EXPECT_FALSE(Filled(30, 13)); // above it
  // 80 more values push every 5 out of the visible range, leaving 40 as the peak and the maximum.
  Push(chart, 40, 80);
  DrawAll();
  EXPECT_FLOAT_EQ(chart->MaxValue(), 40);
  EXPECT_TRUE(Filled(30, 2)); // the peak reaches the top edge
}

TEST_F(Chart, WithoutAutoScaleFiftyIsHalfWhateverWasStreamed) {
  TkeChart *chart = Make();
  ASSERT_TRUE(widget_test::ReadText("object C: TkeChart\n  MaxValue = 7\nend\n", *chart));
  EXPECT_FLOAT_EQ(chart->MaxValue(), 7);
  // Bounds and fill are set again after reading, so the pixel checks do not depend on what the
  // text left in them.
  chart->SetBounds(0, 0, 64, 30);
  chart->Fill()->SetSolidColor(kRed);
  Push(chart, 50, 80);
  DrawAll();
  // The streamed 7 gives way to 100 once the chart has taken values and been drawn; with 7 kept,
  // 50 would fill the full height.
  EXPECT_FLOAT_EQ(chart->MaxValue(), 100);
  EXPECT_TRUE(Filled(30, 17));
  EXPECT_FALSE(Filled(30, 12));
}

TEST_F(Chart, DirectionOneMirrorsTheAreaFromTheTopEdge) {
  for (bool curve : {false, true}) {
    SCOPED_TRACE(curve);
    TkeChart *chart = Make(curve);
    // A value of 30 is 9 pixels high: rows 21..29 from the bottom, or 0..8 from the top. The
    // probes 26 and 4 mirror each other around the middle.
    Push(chart, 30, 80);
    DrawAll();
    EXPECT_TRUE(Filled(20, 26));
    EXPECT_FALSE(Filled(20, 4));
    chart->SetDirection(1);
    DrawAll();
    EXPECT_TRUE(Filled(20, 4));
    EXPECT_FALSE(Filled(20, 26));
    // Each pass places its chart at the same spot, so the previous one has to go before the next
    // is drawn.
    chart->Free();
  }
}

TEST_F(Chart, TheCurvePassesThroughARisingEdge) {
  TkeChart *chart = Make(true);
  Push(chart, 0, 40);
  // At one pixel per value the rise falls near x = 40, so x = 60 is well inside the full part and
  // x = 20 well inside the empty part.
  Push(chart, 100, 24); // the newest 24 values at the right are full
  DrawAll();
  EXPECT_TRUE(Filled(60, 3));
  EXPECT_FALSE(Filled(20, 25));
}

TEST_F(Chart, ControlPointsFollowTheNeighboursAndCoincidentPointsUseTheEnd) {
  struct Case {
    TkpPoint p0, p1, p2, p3, k;
  };
  // Coincident points have zero distance between them, so a ratio of distances could become 0 / 0.
  // The last two rows require a finite result there, and a NaN would fail the comparison.
  const Case cases[] = {
      {{0, 0}, {0, 0}, {1, 0}, {2, 0}, {0.5f, 0}}, // evenly along a line
      {{0, 0}, {1, 0}, {2, 0}, {2, 0}, {1.5f, 0}}, // no further step: halfway back
      {{3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}},    // all together
      {{0, 0}, {5, 5}, {5, 5}, {5, 5}, {5, 5}},
  };
  for (const Case &c : cases) {
    const TkpPoint k = ChartControlPoint(c.p0, c.p1, c.p2, c.p3);
    EXPECT_FLOAT_EQ(k.X, c.k.X);
    EXPECT_FLOAT_EQ(k.Y, c.k.Y);
  }
}

TEST_F(Chart, NarrowChartsDrawWithoutFailing) {
  // The widths give two values, none, and no area at all. No pixels are checked: the test passes
  // when both line styles get through drawing without values to connect.
  for (float width : {1.0f, 0.4f, 0.0f}) {
    for (bool curve : {false, true}) {
      TkeChart *chart = Make(curve);
      chart->SetWidth(width);
      Push(chart, 60, 3);
      DrawAll();
      chart->Free();
    }
  }
}

TEST_F(Chart, SettingsRoundTripThroughAStream) {
  TLocal<TkeChart> chart(nullptr);
  chart.SetDirection(1);
  chart.SetSpaceWidth(4);
  chart.SetAutoScale(true);
  chart.SetCurve(true);
  chart.Pen()->SetSize(3);
  chart.Fill()->SetSolidColor(kRed);
  chart.SetPercent(70);
  const std::string text = widget_test::TextOf(chart);
  // Percent is live data rather than a setting, so even a written 70 must leave no trace in the
  // text.
  EXPECT_EQ(text.find("Percent"), std::string::npos) << text;
  TLocal<TkeChart> copy(nullptr);
  ASSERT_TRUE(widget_test::ReadText(text, copy));
  EXPECT_EQ(copy.Direction(), 1);
  EXPECT_EQ(copy.SpaceWidth(), 4);
  EXPECT_TRUE(copy.AutoScale());
  EXPECT_TRUE(copy.Curve());
  EXPECT_EQ(copy.Pen()->Size(), 3);
  EXPECT_EQ(copy.Fill()->SolidColor(), kRed);
}

} // namespace
