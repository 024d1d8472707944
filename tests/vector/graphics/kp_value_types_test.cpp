/*
 * Checks the small value objects behind drawing and layout: positions, bounds, transforms,
 * splines, pens and size constraints. Two questions recur: when a setter raises OnChange, and when
 * a value differs enough from its default to be written to a stream. Objects built from others,
 * such as the transform with its positions, pass a change in a part on as their own. Rules differ
 * between classes, for example whether an equal or a clamped value still notifies, so the counts
 * are exact and running totals within a test.
 */
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_pen.h"
#include "vector/graphics/kp_position.h"
#include "vector/graphics/kp_size_constraints.h"
#include "vector/graphics/kp_spline.h"
#include "vector/graphics/kp_transform.h"

#include "rtl/class_info.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts the change notifications of any value object.
template <typename T> int *CountChanges(T &object) {
  // The counter is owned by the handler alone. The returned pointer is valid only while the object
  // lives and keeps this OnChange; replacing the handler frees the counter.
  auto count = std::make_shared<int>(0);
  object.OnChange = TNotifyEvent::FromFunction([count](TObject *) { ++*count; });
  return count.get(); // kept alive by the handler
}

TEST(Position, StreamsItsPointOnlyWhenItDiffersFromTheDefault) {
  // The constructor argument is also the default that PointStored compares with, so a position
  // built at (0.5, 0.5) has nothing to write.
  TkpPosition position({0.5f, 0.5f});
  EXPECT_FALSE(position.PointStored());
  position.SetX(0.25f);
  EXPECT_TRUE(position.PointStored());
  EXPECT_EQ(position.PointText(), "(0.250,0.500)");
  TkpPosition read({0.5f, 0.5f});
  read.SetPointText(position.PointText());
  EXPECT_EQ(read.Point(), position.Point());
  // Unreadable text gives (0, 0), not the default of (0.5, 0.5) and not the point held before.
  read.SetPointText("nonsense");
  EXPECT_EQ(read.Point(), (TkpPoint{0, 0}));
}

TEST(Position, SettersNotifyOnChangeAndPointAlways) {
  TkpPosition position({1, 2});
  int *changes = CountChanges(position);
  position.SetX(1);
  position.SetY(2);
  EXPECT_EQ(*changes, 0);
  position.SetY(3);
  EXPECT_EQ(*changes, 1);
  // SetPoint notifies even for the point already held, unlike SetX and SetY, which compare first.
  position.SetPoint(position.Point());
  EXPECT_EQ(*changes, 2);
  TkpPosition other({7, 8});
  position.Assign(&other);
  EXPECT_EQ(position.Point(), (TkpPoint{7, 8}));
  EXPECT_EQ(*changes, 3);
  // Mirrors at the line whose normal is (0, 1): v - 2(v·n)n turns (7, 8) into (7, 8 - 16) = (7,
  // -8).
  position.Reflect({0, 1, 0});
  EXPECT_EQ(position.Point(), (TkpPoint{7, -8}));
  EXPECT_EQ(position.Vector(), (TkpVector{7, -8, 1}));
  EXPECT_FALSE(position.Empty());
}

TEST(Bounds, RectNotifiesOnceAndOnlyOnChange) {
  TkpBounds bounds({2, 2, 2, 2});
  int *changes = CountChanges(bounds);
  EXPECT_FALSE(bounds.RectStored());
  bounds.SetRect({2, 2, 2, 2});
  EXPECT_EQ(*changes, 0);
  bounds.SetRect({2, 2, 2, 3});
  EXPECT_EQ(*changes, 1);
  EXPECT_TRUE(bounds.RectStored());
  EXPECT_EQ(bounds.RectText(), "(2,2,2,3)");
  // Left is already 2, so the count stays at 1.
  bounds.SetLeft(2);
  EXPECT_EQ(*changes, 1);
  bounds.SetLeft(1.5f);
  EXPECT_EQ(*changes, 2);
  TkpBounds read;
  read.SetRectText(bounds.RectText());
  EXPECT_EQ(read.Rect(), bounds.Rect());
}

TEST(Bounds, MarginsShrinkAndPaddingsGrow) {
  TkpBounds bounds({5, 5, 5, 5});
  EXPECT_EQ(bounds.MarginRect({0, 0, 100, 50}), (TkpRect{5, 5, 95, 45}));
  EXPECT_EQ(bounds.PaddinRect({0, 0, 100, 50}), (TkpRect{-5, -5, 105, 55}));
  // The same four numbers answer two questions. As margins, (5,5,5,5) is not empty because its
  // sides are not zero; as a rectangle it is.
  EXPECT_FALSE(bounds.MarginEmpty());
  EXPECT_TRUE(bounds.Empty()); // (5,5,5,5) has no area
  EXPECT_TRUE(TkpBounds().MarginEmpty());
  TkpBounds area({0, 0, 4, 3});
  EXPECT_FALSE(area.Empty());
  EXPECT_EQ(area.Width(), 4);
  EXPECT_EQ(area.Height(), 3);
}

TEST(Transform, BuildsItsMatrixFromPositionScaleAndAngle) {
  TkpTransform transform;
  int *changes = CountChanges(transform);
  EXPECT_EQ(transform.Matrix(), TkpMatrix{});
  transform.Scale()->SetPoint({2, 3});
  // Scale and Position are objects of their own, and a change in either reaches the transform's
  // OnChange: two calls, two notifications.
  transform.Position()->SetPoint({10, 20});
  EXPECT_EQ(*changes, 2);
  EXPECT_EQ(transform.Matrix(), (TkpMatrix{2, 0, 0, 0, 3, 0, 10, 20, 1}));
  // A quarter turn is (0, 1; -1, 0). Scaling by (2, 3) afterwards multiplies the columns, so m12 =
  // 1 * 3 = 3 and m21 = -1 * 2 = -2. Scaling first would swap the two factors.
  transform.SetRotateAngle(90);
  const TkpMatrix &m = transform.Matrix(); // rotation first, then scale and translation
  EXPECT_NEAR(m.m11, 0, 1e-6);
  EXPECT_NEAR(m.m12, 3, 1e-6);
  EXPECT_NEAR(m.m21, -2, 1e-6);
  EXPECT_NEAR(m.m22, 0, 1e-6);
  EXPECT_EQ(m.m31, 10);
  transform.SetRotateAngle(90);
  EXPECT_EQ(*changes, 3);
  EXPECT_FALSE(
      transform.ClassInfo().FindProperty("RotateAngle")->IsDefaultValue(&transform)); // written
  EXPECT_FALSE(transform.RotateCenter()->PointStored());
  EXPECT_TRUE(transform.Scale()->PointStored());

  TkpTransform copy;
  int *copy_changes = CountChanges(copy);
  // Position, scale and angle all change, yet the copy notifies once.
  copy.Assign(&transform);
  EXPECT_EQ(*copy_changes, 1);
  EXPECT_EQ(copy.Matrix(), transform.Matrix());
  EXPECT_EQ(copy.Scale()->Point(), (TkpPoint{2, 3}));

  TkpPosition other({0, 0});
  other.SetPoint({4, 4});
  copy.SetPosition(&other);
  EXPECT_EQ(copy.Position()->Point(), (TkpPoint{4, 4}));
  EXPECT_EQ(copy.Matrix().m31, 4);
}

TEST(Spline, PassesThroughItsPointsAndExtrapolates) {
  const std::vector<TkpPoint> points = {{0, 0}, {1, 1}, {2, 0}};
  const TkpSpline spline(points);
  float x, y;
  for (int i = 0; i < 3; ++i) {
    spline.SplineXY(static_cast<float>(i), x, y);
    EXPECT_NEAR(x, points[i].X, 1e-5);
    EXPECT_NEAR(y, points[i].Y, 1e-5);
  }
  // With natural ends the second derivative of y is 0, -3, 0 at the three points. Halfway along
  // the first segment the straight line gives 0.5 and the curvature adds 0.1875, hence 0.6875.
  spline.SplineXY(0.5f, x, y);
  EXPECT_NEAR(x, 0.5f, 1e-5);
  EXPECT_NEAR(y, 0.6875f, 1e-5); // natural end conditions
  spline.SplineXY(2.5f, x, y);   // the last segment goes on
  EXPECT_NEAR(x, 2.5f, 1e-5);
  EXPECT_LT(y, 0);
  spline.SplineXY(-1, x, y);
  EXPECT_NEAR(x, -1, 1e-5);

  const TkpSpline none({});
  none.SplineXY(1, x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  const std::vector<TkpPoint> one = {{3, 4}};
  // A single point is returned for any parameter, and without points the result is (0, 0), so the
  // outputs are set in both cases.
  TkpSpline(one).SplineXY(2, x, y);
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
}

TEST(PenLine, SizeIsNeverNegative) {
  TkpPenLine line;
  // The setters return whether the held value changed. -3 is stored as 0, a change from the
  // default; setting 0 after that is none.
  EXPECT_TRUE(line.SetSize(-3));
  EXPECT_EQ(line.Size, 0);
  EXPECT_FALSE(line.SetSize(0));
  EXPECT_FALSE(line.SetCap(plCapFlat));
  EXPECT_TRUE(line.SetDash(plDashDot));
}

TEST(XPen, DefaultsAndSizeRule) {
  XPen pen;
  int *changes = CountChanges(pen);
  EXPECT_FALSE(pen.Enabled());
  EXPECT_EQ(pen.Color(), 0xFF000000u);
  EXPECT_EQ(pen.Size(), 1);
  // Compared before it is clamped: 0 differs from the held 1, so the pen notifies although the
  // size ends at 1 again.
  pen.SetSize(0);
  EXPECT_EQ(pen.Size(), 1);
  EXPECT_EQ(*changes, 1);
  pen.SetColor(0xFFFF0000);
  pen.SetColor(0xFFFF0000);
  pen.SetStyle(plDashDash);
  EXPECT_EQ(*changes, 3);
}

TEST(SizeConstraints, KeepMaximaAtOrAboveMinima) {
  TkpSizeConstraints c;
  int *changes = CountChanges(c);
  c.SetMinWidth(50);
  // The value set last wins and pulls its partner along: a maximum of 30 lowers the minimum from
  // 50 to 30, and a minimum of 50 then raises the maximum to 50.
  c.SetMaxWidth(30);
  EXPECT_EQ(c.MinWidth(), 30);
  c.SetMinWidth(50);
  EXPECT_EQ(c.MaxWidth(), 50);
  // A maximum of 0 means no limit, so it does not drag the minimum down to 0.
  c.SetMaxWidth(0);
  EXPECT_EQ(c.MinWidth(), 50);
  c.SetMaxHeight(40);
  c.SetMinHeight(60);
  EXPECT_EQ(c.MaxHeight(), 60);
  c.SetMinHeight(60);
  // Six setters changed something, and each notified once even where it moved both limits; the
  // repeated 60 adds nothing.
  EXPECT_EQ(*changes, 6);
  c.SetMaxWidth(-5);
  EXPECT_EQ(c.MaxWidth(), 0);

  TkpSizeConstraints copy;
  int *copy_changes = CountChanges(copy);
  copy.Assign(&c);
  EXPECT_EQ(*copy_changes, 1);
  EXPECT_EQ(copy.MinWidth(), 50);
  EXPECT_EQ(copy.MaxHeight(), 60);
}

} // namespace
