/*
 * Checks the rectangle helpers on plain values, then moves a window of a headless window system.
 * The fitting cases run from a table through one parameterised test and depend on the same
 * rounding that the centring test pins. The form is placed by monitor index, and an index outside
 * the list has to leave it where it was.
 */
#include "util/rect_utils.h"

#include "platform/headless/headless_window_system.h"
#include "tests/support/loop_fixture.h"

namespace {

TEST(Rects, EdgesAreInclusiveAndOffsetsMoveBothSides) {
  const TRect r{10, 20, 30, 40};
  EXPECT_TRUE(PointInRect({10, 20}, r));
  EXPECT_TRUE(PointInRect({30, 40}, r));
  EXPECT_FALSE(PointInRect({31, 40}, r));
  EXPECT_EQ(RectWidth(r), 20);
  EXPECT_EQ(RectHeight(r), 20);
  TRect moved = r;
  OffsetRectBy(moved, -5, 7);
  EXPECT_EQ(moved, (TRect{5, 27, 25, 47}));
}

struct FitCase {
  TRect rect, box, expected;
  double divisor;
};
class FitRect : public testing::TestWithParam<FitCase> {};
TEST_P(FitRect, ShrinksNeverEnlargesAndCentres) {
  TRect r = GetParam().rect;
  EXPECT_DOUBLE_EQ(FitRectInBox(r, GetParam().box), GetParam().divisor);
  EXPECT_EQ(r, GetParam().expected);
}
// In the first row the divisor is 300 / 128 = 2.34375, the height 100 / 2.34375 = 42.67 rounds to
// 43, and the top offset (128 - 43) / 2 = 42.5 rounds to 42. The second row reports 0.5 but keeps
// its size; a box of zero width leaves the rect alone and yields 1.0.
INSTANTIATE_TEST_SUITE_P(
    Table, FitRect,
    testing::Values(FitCase{{0, 0, 300, 100}, {0, 0, 128, 128}, {0, 42, 128, 85}, 2.34375},
                    FitCase{{0, 0, 64, 32}, {0, 0, 128, 128}, {32, 48, 96, 80}, 0.5},
                    FitCase{{5, 5, 10, 10}, {0, 0, 0, 128}, {5, 5, 10, 10}, 1.0},
                    FitCase{{0, 0, 256, 256}, {10, 10, 138, 138}, {10, 10, 138, 138}, 2.0}));

TEST(Rects, CentringRoundsHalvesToEven) {
  TRect r{0, 0, 3, 3}, out;
  CenterRectInBox(r, {0, 0, 8, 10}, out); // offsets 2.5 -> 2 and 3.5 -> 4
  EXPECT_EQ(r, (TRect{2, 4, 5, 7}));
  EXPECT_EQ(out, r);
}

class CenterForm : public testing_support::LoopTest {};
TEST_F(CenterForm, MovesOntoTheMonitorAndIgnoresBadIndexes) {
  plat::HeadlessWindowSystem system(loop);
  system.set_monitors(
      {{plat::IntRect{0, 0, 1920, 1080}, plat::IntRect{0, 0, 1920, 1040}, true},
       {plat::IntRect{1920, 0, 3200, 1024}, plat::IntRect{1920, 0, 3200, 1024}, false}});
  auto form =
      system.create_window({"F", u"", plat::IntRect::FromSize(0, 0, 401, 300), {}}, nullptr);
  CenterFormOnMonitor(*form, system, 1);
  // The spare width 1280 - 401 = 879 halves to 439.5, and the half is dropped here instead of
  // going to the even 440.
  EXPECT_EQ(form->bounds(), plat::IntRect::FromSize(1920 + 439, 362, 401, 300));
  CenterFormOnMonitor(*form, system, 2); // two monitors: index 2 names none
  CenterFormOnMonitor(*form, system, -1);
  EXPECT_EQ(form->bounds(), plat::IntRect::FromSize(1920 + 439, 362, 401, 300));
}

} // namespace
