// The controls' shapes on the headless scene: ellipse hit tests, the pie and the arc against each
// other and the circle in a wide box (probed in pixels), the blurred rectangle's inset and its
// cache, the callout rectangle's outline point by point, and shapes of no size.

#include "tests/vector/controls/controls_fixture.h"

#include "vector/controls/kp_blur_rectangle.h"
#include "vector/controls/kp_callout.h"
#include "vector/controls/kp_ellipses.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_path_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using controls_testing::Alpha;
using controls_testing::ControlsTest;
using controls_testing::Near;

constexpr TkpColor kFill = 0xFFE0E0E0u, kBlack = 0xFF000000u, kRed = 0xFFFF0000u;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// --- ellipse family --------------------------------------------------------------------------

struct HitCase {
  float x, y;
  bool hit;
};
class EllipseHits : public ControlsTest, public testing::WithParamInterface<HitCase> {};

TEST_P(EllipseHits, OnlyInsideTheInscribedEllipse) {
  auto *ellipse = Add<TkpEllipse>(0, 0, 100, 50);
  DrawAll();
  EXPECT_EQ(Hits(ellipse, GetParam().x, GetParam().y), GetParam().hit);
}
INSTANTIATE_TEST_SUITE_P(Shapes, EllipseHits,
                         testing::Values(HitCase{50, 25, true}, HitCase{0, 0, false},
                                         HitCase{99, 1, false}, HitCase{1, 25, true},
                                         HitCase{50, 49, true}, HitCase{-1, 25, false}));

TEST_F(ControlsTest, AnEllipseFillsAndStrokesItsShapeRect) {
  Add<TkpEllipse>(0, 0, 100, 50);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 25), kFill, 4));
  EXPECT_TRUE(Near(Pixel(50, 0), kBlack, 90)); // the outline at the top
  EXPECT_EQ(Pixel(2, 2), 0u);
}

TEST_F(ControlsTest, ACircleInAWideBoxIsAsHighAsTheBoxAndCentred) {
  Add<TkpCircle>(0, 0, 100, 40);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 20), kFill, 4));
  EXPECT_TRUE(Near(Pixel(50, 0), kBlack, 90)); // top of the circle, less the stroke inset
  EXPECT_EQ(Pixel(25, 20), 0u);                // beyond its left edge (30.5)
  EXPECT_EQ(Pixel(75, 20), 0u);                // beyond its right edge (69.5)
  EXPECT_NE(Pixel(32, 20), 0u);
}

// Probed at a point on the ring at Angle degrees (clockwise on screen) around the centre of a
// 100 x 100 shape, and inside the slice near the centre.
TkpPoint OnRing(float degrees, float radius = 49) {
  const double a = degrees * M_PI / 180;
  return {static_cast<float>(50 + radius * std::cos(a)),
          static_cast<float>(50 + radius * std::sin(a))};
}

TEST_F(ControlsTest, APieAndAnArcOfTheSameAnglesCoverTheSameQuarter) {
  auto *pie = Add<TkpPie>(0, 0, 100, 100);
  DrawAll();
  const TkpPoint pie_rim = OnRing(-45), pie_inside = OnRing(-45, 25), outside = OnRing(-135, 25);
  EXPECT_NE(Pixel(pie_rim.X, pie_rim.Y), 0u);
  EXPECT_TRUE(Near(Pixel(pie_inside.X, pie_inside.Y), kFill, 4));
  EXPECT_EQ(Pixel(outside.X, outside.Y), 0u);
  EXPECT_TRUE(Hits(pie, pie_inside.X, pie_inside.Y));
  EXPECT_FALSE(Hits(pie, outside.X, outside.Y));
  pie->SetVisible(false);

  Add<TkpArc>(0, 0, 100, 100);
  DrawAll();
  EXPECT_NE(Pixel(pie_rim.X, pie_rim.Y), 0u);       // the same rim
  EXPECT_EQ(Pixel(pie_inside.X, pie_inside.Y), 0u); // an arc is not filled
  const TkpPoint other_quarter = OnRing(-135);
  EXPECT_EQ(Pixel(other_quarter.X, other_quarter.Y), 0u);
}

TEST_F(ControlsTest, APieSweepsToItsEndAngleAndAnArcSweepsByIt) {
  auto *pie = Add<TkpPie>(0, 0, 100, 100);
  pie->SetStartAngle(30);
  pie->SetEndAngle(120);
  DrawAll();
  const TkpPoint in_both = OnRing(75), arc_only = OnRing(140);
  EXPECT_NE(Pixel(in_both.X, in_both.Y), 0u);
  EXPECT_EQ(Pixel(arc_only.X, arc_only.Y), 0u);
  pie->SetVisible(false);

  auto *arc = Add<TkpArc>(0, 0, 100, 100);
  arc->SetStartAngle(30);
  arc->SetEndAngle(120);
  DrawAll();
  EXPECT_NE(Pixel(in_both.X, in_both.Y), 0u);
  EXPECT_NE(Pixel(arc_only.X, arc_only.Y), 0u);
}

// --- no size -------------------------------------------------------------------------------------

struct NoSizeCase {
  float w, h;
};
class ShapesWithoutSize : public ControlsTest, public testing::WithParamInterface<NoSizeCase> {};

TEST_P(ShapesWithoutSize, DrawNothingAndAreNeverHit) {
  const float w = GetParam().w, h = GetParam().h;
  std::vector<TkpVisualObject *> shapes = {
      Add<TkpEllipse>(10, 10, w, h),       Add<TkpCircle>(10, 10, w, h),
      Add<TkpPie>(10, 10, w, h),           Add<TkpArc>(10, 10, w, h),
      Add<TkpBlurRectangle>(10, 10, w, h), Add<TkpCalloutRectangle>(10, 10, w, h)};
  DrawAll();
  for (int y = 0; y < 120; y += 3)
    for (int x = 0; x < 200; x += 3)
      ASSERT_EQ(Pixel(x, y), 0u) << x << "," << y;
  for (TkpVisualObject *shape : shapes) {
    EXPECT_FALSE(Hits(shape, 10, 10)) << shape->ClassName();
    EXPECT_FALSE(Hits(shape, 12, 12)) << shape->ClassName();
  }
}
INSTANTIATE_TEST_SUITE_P(Shapes, ShapesWithoutSize,
                         testing::Values(NoSizeCase{0, 40}, NoSizeCase{40, 0}, NoSizeCase{-40, -40},
                                         NoSizeCase{-40, 40}));

// --- blurred rectangle -----------------------------------------------------------------------

TkpBlurRectangle *RedBlur(TkpBlurRectangle *blur) {
  blur->Fill()->SetSolidColor(kRed);
  return blur;
}

TEST_F(ControlsTest, ABlurRectangleIsInsetByItsRadiusAndBlurredByIt) {
  RedBlur(Add<TkpBlurRectangle>(0, 0, 100, 60)); // Softness 0.3: radius 4
  DrawAll();
  EXPECT_LT(Alpha(Pixel(0, 30)), 16); // 4 outside the inset edge
  EXPECT_GT(Alpha(Pixel(4, 30)), 70); // the edge itself: about half
  EXPECT_LT(Alpha(Pixel(4, 30)), 190);
  EXPECT_TRUE(Near(Pixel(50, 30), kRed, 4)); // the middle stays solid
  EXPECT_TRUE(Near(Pixel(8, 30), kRed, 8));  // 4 inside the edge: solid again
  EXPECT_EQ(Pixel(101, 30), 0u);
}

TEST_F(ControlsTest, ABlurRectangleRendersItsCacheOnlyWhenWhatItShowsChanged) {
  auto *blur = RedBlur(Add<TkpBlurRectangle>(0, 0, 100, 60));
  DrawAll();
  ASSERT_EQ(blur->Renders(), 1);
  DrawAll();
  EXPECT_EQ(blur->Renders(), 1);
  blur->Stroke()->SetSolidColor(0xFF00FF00u); // no stroke is drawn: the picture stays
  DrawAll();
  EXPECT_EQ(blur->Renders(), 1);
  blur->SetSoftness(0.5f);
  DrawAll();
  EXPECT_EQ(blur->Renders(), 2);
  blur->SetxRadius(6);
  DrawAll();
  EXPECT_EQ(blur->Renders(), 3);
  blur->Fill()->SetSolidColor(kBlack);
  DrawAll();
  EXPECT_EQ(blur->Renders(), 4);
}

// A blurred shape first painted during a fade-in shows at full strength once it rests at 1: the
// cache follows the absolute opacity (one routine serves both blurred shapes).
class BlurFade : public ControlsTest {};

TEST_F(BlurFade, ABlurRectangleFirstPaintedFaintRestsSolid) {
  auto *blur = RedBlur(Add<TkpBlurRectangle>(0, 0, 100, 60));
  blur->SetOpacity(0.1f);
  DrawAll();
  EXPECT_LT(Alpha(Pixel(50, 30)), 30);
  blur->SetOpacity(1);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 30), kRed, 4));
  EXPECT_EQ(blur->Renders(), 2);
}

TEST_F(BlurFade, ABlurRoundRectFirstPaintedFaintRestsSolid) {
  auto *blur = Add<TkpBlurRoundRect>(0, 0, 100, 60);
  blur->Fill()->SetSolidColor(kRed);
  blur->SetOpacity(0.1f);
  DrawAll();
  EXPECT_LT(Alpha(Pixel(50, 30)), 30);
  blur->SetOpacity(1);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 30), kRed, 4));
  EXPECT_EQ(blur->Rebuilds(), 2);
}

TEST(BlurCache, SoftnessIsClampedBeforeItBecomesARadius) {
  EXPECT_EQ(TkpBlurCache::Radius(0.3f), 4);
  EXPECT_EQ(TkpBlurCache::Radius(0), 0);
  EXPECT_EQ(TkpBlurCache::Radius(-2), 0);
  EXPECT_EQ(TkpBlurCache::Radius(kNaN), 0);
  EXPECT_EQ(TkpBlurCache::Radius(1e30f), 1000);
  EXPECT_EQ(TkpBlurCache::Radius(std::numeric_limits<float>::infinity()), 1000);
}

TEST_F(ControlsTest, ABlurRectangleOfNaNOrHugeSoftnessStillPaints) {
  auto *blur = RedBlur(Add<TkpBlurRectangle>(0, 0, 100, 60));
  blur->SetSoftness(kNaN);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 30), kRed, 4)); // radius 0: a plain rectangle
  blur->SetSoftness(1e30f);
  DrawAll(); // blurred away, without a failure
  EXPECT_EQ(blur->Renders(), 2);
}

// --- callout rectangle -----------------------------------------------------------------------

std::vector<TkpPoint> PointsOf(const TkpPathData *path) {
  std::vector<TkpPoint> points;
  for (const TkpPathPoint &p : path->Points())
    points.push_back(p.Point);
  return points;
}

bool HasPoint(const std::vector<TkpPoint> &points, float x, float y) {
  for (const TkpPoint &p : points)
    if (std::fabs(p.X - x) < 0.001f && std::fabs(p.Y - y) < 0.001f)
      return true;
  return false;
}

struct CalloutCase {
  const char *name;
  float offset;
  std::vector<TkpPoint> pointer; // base start, tip, base end
};
class CalloutPointers : public ControlsTest, public testing::WithParamInterface<CalloutCase> {};

TEST_P(CalloutPointers, SitOnTheTopSideAtTheirOffset) {
  auto *callout = Add<TkpCalloutRectangle>(0, 0, 100, 60);
  callout->SetCalloutOffset(GetParam().offset);
  callout->BuildPath();
  const std::vector<TkpPoint> points = PointsOf(callout->Path());
  ASSERT_GE(points.size(), 4u);
  EXPECT_EQ(points[0], (TkpPoint{0.5f, 11.5f})); // the body starts below the pointer
  // the move, the corner's curve (of radius 0), then the pointer
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(points[4 + i].X, GetParam().pointer[i].X, 0.001f) << i;
    EXPECT_NEAR(points[4 + i].Y, GetParam().pointer[i].Y, 0.001f) << i;
  }
  EXPECT_FALSE(callout->Path()->Points().back().Kind == plPathPointClose); // never closed
  EXPECT_EQ(points.back(), points[0]);
}
INSTANTIATE_TEST_SUITE_P(
    Shapes, CalloutPointers,
    testing::Values(CalloutCase{"Centred", 0, {{38, 11.5f}, {49.5f, 0.5f}, {61, 11.5f}}},
                    CalloutCase{"FromTheLeft", 20, {{20.5f, 11.5f}, {32, 0.5f}, {43.5f, 11.5f}}},
                    CalloutCase{"FromTheRight", -20, {{56.5f, 11.5f}, {68, 0.5f}, {79.5f, 11.5f}}}),
    [](const auto &case_info) { return std::string(case_info.param.name); });

TEST_F(ControlsTest, ACalloutRadiusBeyondHalfTheBodyIsReducedToHalf) {
  auto *callout = Add<TkpCalloutRectangle>(0, 0, 100, 60);
  callout->SetxRadius(80);
  callout->SetyRadius(4);
  callout->BuildPath();
  const std::vector<TkpPoint> points = PointsOf(callout->Path());
  EXPECT_EQ(points[0], (TkpPoint{0.5f, 15.5f}));
  // the top-left curve ends half the body's width (99 / 2) along the top
  EXPECT_NEAR(points[3].X, 0.5f + 49.5f, 0.001f);
  EXPECT_NEAR(points[3].Y, 11.5f, 0.001f);
}

TEST_F(ControlsTest, ACalloutWhosePointerEatsTheBodyHasNoNaNInItsPath) {
  auto *callout = Add<TkpCalloutRectangle>(0, 0, 100, 20);
  callout->SetCalloutLength(28);
  DrawAll();
  for (const TkpPoint &p : PointsOf(callout->Path()))
    EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y));
}

TEST_F(ControlsTest, ACalloutPointsFromEachSide) {
  auto *callout = Add<TkpCalloutRectangle>(0, 0, 100, 60);
  struct Side {
    TkpCalloutPosition at;
    float offset;
    TkpPoint tip;
  };
  // the centred pointers are measured from 0, not from the body's edge
  for (const Side &side :
       {Side{plCalloutLeft, 0, {0.5f, 29.5f}}, Side{plCalloutBottom, 0, {49.5f, 59.5f}},
        Side{plCalloutRight, 0, {99.5f, 29.5f}},
        Side{plCalloutRight, 10, {99.5f, 0.5f + 10 + 11.5f}},
        Side{plCalloutLeft, -10, {0.5f, 59.5f - 10 + 11.5f}}}) {
    callout->SetCalloutPosition(side.at);
    callout->SetCalloutOffset(side.offset);
    callout->BuildPath();
    EXPECT_TRUE(HasPoint(PointsOf(callout->Path()), side.tip.X, side.tip.Y))
        << side.at << " " << side.offset;
  }
}

TEST_F(ControlsTest, ACalloutWithoutItsTopSideMovesAlongItAndPushesItOut) {
  auto *callout = Add<TkpCalloutRectangle>(0, 0, 100, 60);
  callout->SetSides(AllSides & ~SideBit(plSideTop));
  callout->BuildPath();
  const auto path = callout->Path()->Points();
  // R.Top = 11.5 - R.Left (0.5): the top edge lies at 11; the pointer is not drawn
  EXPECT_EQ(path[0].Point, (TkpPoint{0.5f, 11}));
  EXPECT_FALSE(HasPoint(PointsOf(callout->Path()), 49.5f, 0.5f));
  EXPECT_EQ(path[4].Kind, plPathPointMoveTo); // after the corner's curve
}

TEST_F(ControlsTest, ACalloutIsFilledUnderItsPointer) {
  Add<TkpCalloutRectangle>(0, 0, 100, 60);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(50, 30), kFill, 4));
  EXPECT_TRUE(Near(Pixel(49, 6), kFill, 30)); // inside the pointer
  EXPECT_EQ(Pixel(10, 5), 0u);                // beside it
}

} // namespace
