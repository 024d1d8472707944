// Scroll boxes and layouts on the headless scene with the manual clock: bars that follow the
// content, the wheel and its eased scroll, kinetic flings, children that stay put, the visible
// window as the only place rows are painted and hit, hidden bars, and the grid and scaled
// layouts.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/class_builder.h"
#include "vector/controls/kp_layouts.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <vector>

// A row that counts how often its absolute matrix is asked for.
class TCountedRow : public TkpVisualObject {
  TAMSEL_CLASS(TCountedRow, TkpVisualObject)
public:
  using TkpVisualObject::TkpVisualObject;
  // Counts the call and then defers to the base, so the row behaves like a plain one; a count
  // still at 0 after painting shows that the row was skipped.
  TkpMatrix GetAbsoluteMatrix() override {
    ++matrix_reads;
    return TkpVisualObject::GetAbsoluteMatrix();
  }
  int matrix_reads = 0;
};
TAMSEL_PUBLISH(TCountedRow, b) {}

namespace {

using namespace std::chrono_literals;
using controls_testing::ControlsTest;

// Box() fills box and rows and is meant to be called once per test, since rows is appended to and
// not cleared. V() and H() ask the box each time, so they follow a switch to the small bars.
class ScrollBoxTest : public ControlsTest {
protected:
  // A styled 200 x 150 scroll box at (10, 10) holding Count rows of 100 x RowHeight, one under
  // the other.
  template <class Row = TkpVisualObject>
  TkpScrollBox *Box(int count, float row_height, float row_width = 100) {
    box = Add<TkpScrollBox>(10, 10, 200, 150);
    // The style is applied here because tests read the viewport and the bars before any DrawAll.
    box->ApplyResource();
    box->BeginUpdate();
    for (int i = 0; i < count; ++i) {
      auto *row = new Row(nullptr);
      row->SetBounds(0, static_cast<float>(i) * row_height, row_width, row_height);
      box->AddObject(row);
      rows.push_back(row);
    }
    box->EndUpdate();
    // Measures the finished content, so that the bars' ranges are right as soon as Box() returns.
    box->Realign();
    return box;
  }
  TkpScrollBar *V() { return box->VScrollBar(); }
  TkpScrollBar *H() { return box->HScrollBar(); }
  // The row's top in the scene.
  float SceneTop(TkpVisualObject *row) { return row->LocalToAbsolute({0, 0}).Y; }
  void Wheel(int delta) {
    // The wheel call carries no position, so the mouse is first put over the box, which spans
    // 10..210 by 10..160 in the scene.
    scene->MouseMove({}, 60, 60);
    scene->MouseWheel({}, delta);
  }

  TkpScrollBox *box = nullptr;
  std::vector<TkpVisualObject *> rows;
};

TEST_F(ScrollBoxTest, StyleHoldsViewportAndBars) {
  Box(1, 10);
  ASSERT_NE(box->Viewport(), nullptr);
  ASSERT_NE(V(), nullptr);
  ASSERT_NE(H(), nullptr);
  box->SetUseSmallScrollBars(true);
  EXPECT_EQ(V(), box->FindResource("vsmallscrollbar"));
  EXPECT_FALSE(AsVisual(box->FindResource("vscrollbar"))->Visible());
  // The casts give both list elements one type; two different derived pointers could not form the
  // list.
  for (auto *framed : {static_cast<TkpScrollBox *>(Add<TkpFramedScrollBox>(0, 0, 100, 100)),
                       static_cast<TkpScrollBox *>(Add<TkpFramedVertScrollBox>(0, 0, 100, 100))}) {
    framed->ApplyResource();
    ASSERT_NE(framed->StyleObject(), nullptr);
    EXPECT_NE(framed->Viewport(), nullptr);
    EXPECT_NE(framed->VScrollBar(), nullptr);
  }
}

TEST_F(ScrollBoxTest, SmallContentHidesBothBarsAndSitsAtTheViewport) {
  Box(2, 20);
  // Two rows of 20 make 40, less than the 150 of the viewport, and 100 is less than its 200 width,
  // so neither bar is needed.
  EXPECT_FALSE(V()->Enabled());
  EXPECT_FALSE(V()->Visible());
  EXPECT_FALSE(H()->Enabled());
  EXPECT_FALSE(H()->Visible());
  EXPECT_FLOAT_EQ(SceneTop(rows[0]), 10);
  EXPECT_FLOAT_EQ(box->ClientHeight(), 150);
}

TEST_F(ScrollBoxTest, TallContentShowsTheVerticalBarOnly) {
  Box(20, 40); // 800 high
  EXPECT_TRUE(V()->Visible());
  EXPECT_FALSE(H()->Visible());
  EXPECT_FLOAT_EQ(V()->Max(), 800);
  EXPECT_FLOAT_EQ(V()->ViewportSize(), 150);
  EXPECT_FLOAT_EQ(box->ClientWidth(), 200 - V()->Width()); // the bar docks beside the viewport
}

TEST_F(ScrollBoxTest, OneNotchScrollsThreeFifthsOfTheViewport) {
  Box(20, 40);
  box->SetAnimated(false);
  Wheel(-120);
  EXPECT_FLOAT_EQ(V()->Value(), 150 * 3 / 5.0f);
  // A negative delta scrolls down, so the content moves up: 150 * 3 / 5 = 90 takes the first row
  // from 10 to -80.
  EXPECT_FLOAT_EQ(SceneTop(rows[0]), 10 - 90);
  Wheel(120);
  EXPECT_FLOAT_EQ(V()->Value(), 0);
}

TEST_F(ScrollBoxTest, AnimatedNotchEasesOutOverSevenTenthsOfASecond) {
  Box(20, 40);
  Wheel(-120);
  EXPECT_FLOAT_EQ(V()->Value(), 0); // nothing before the clock runs
  Advance(350ms);
  const float half_way = V()->Value();
  EXPECT_GT(half_way, 90 * 0.6f); // ease out: well past half of the way at half the time
  EXPECT_LT(half_way, 90);
  // 350 + 500 = 850 ms is past the 700 ms of the animation, so the value must now be exactly the
  // target.
  Advance(500ms);
  EXPECT_FLOAT_EQ(V()->Value(), 90);
  EXPECT_FLOAT_EQ(SceneTop(rows[0]), 10 - 90);
}

TEST_F(ScrollBoxTest, WheelStepsStopAtTheEnd) {
  Box(20, 40);
  box->SetAnimated(false);
  for (int i = 0; i < 20; ++i)
    Wheel(-120);
  // Twenty notches of 90 would make 1800; the value stops at the content's height less the
  // viewport's, 650.
  EXPECT_FLOAT_EQ(V()->Value(), 800 - 150);
}

TEST_F(ScrollBoxTest, CentreAndScrollToMoveTheVisibleBars) {
  Box(20, 40, 400); // 400 x 800: both bars
  box->Centre();
  // Each bar takes room from the viewport, so the middle is worked out from ViewportSize() and not
  // from the box's 200 x 150.
  EXPECT_FLOAT_EQ(V()->Value(), (V()->Max() - V()->ViewportSize()) / 2);
  EXPECT_FLOAT_EQ(H()->Value(), (H()->Max() - H()->ViewportSize()) / 2);
  const float v = V()->Value(), h = H()->Value();
  // The arguments move the content, not the bars: 10 to the right lowers the horizontal value by
  // 10, and 20 up raises the vertical one by 20.
  box->ScrollTo(10, -20);
  EXPECT_FLOAT_EQ(H()->Value(), h - 10);
  EXPECT_FLOAT_EQ(V()->Value(), v + 20);
  EXPECT_FLOAT_EQ(box->VScrollValue(), v + 20);
}

TEST_F(ScrollBoxTest, SelfChildStaysPut) {
  Box(20, 40);
  box->SetAnimated(false);
  auto *badge = new TkpVisualObject(nullptr);
  // This tag keeps the child on the box itself; untagged rows are handed on to Content(), which is
  // what scrolls.
  badge->SetTagString("self");
  badge->SetBounds(5, 5, 10, 10);
  box->AddObject(badge);
  EXPECT_EQ(badge->Parent(), box);
  EXPECT_EQ(rows[0]->Parent(), box->Content());
  Wheel(-120);
  EXPECT_FLOAT_EQ(badge->LocalToAbsolute({0, 0}).Y, 15);
}

TEST_F(ScrollBoxTest, ZeroAreaPlacesNothing) {
  Box(0, 10);
  // Without this, aligning could give the viewport its size back and the zero area would be lost.
  box->Viewport()->SetAlign(vaNone);
  box->Viewport()->SetBounds(0, 0, 0, 0);
  const TkpRect before = box->Content()->GetParentedRect();
  box->Realign();
  EXPECT_EQ(box->Content()->GetParentedRect(), before);
}

TEST_F(ScrollBoxTest, FlingDecaysAndStops) {
  Box(100, 40); // 4000 high
  box->SetMouseTracking(true);
  for (auto *row : rows)
    row->SetHitTest(false); // presses reach the box
  scene->MouseDown(mbLeft, {ssLeft}, 60, 150);
  scene->MouseMove({ssLeft}, 60, 140);
  scene->MouseMove({ssLeft}, 60, 120); // the last movement: 20 up
  // The drag follows the mouse one to one: from 150 to 120 is 30.
  EXPECT_FLOAT_EQ(V()->Value(), 30);
  scene->MouseUp(mbLeft, {}, 60, 120);
  std::vector<float> values;
  for (int i = 0; i < 30; ++i) {
    Advance(33ms);
    values.push_back(V()->Value());
  }
  // The fling adds seven times the last movement of 20 to the 30 already dragged, ending at 170;
  // 30 steps of 33 ms (990 ms) are enough for it to finish.
  EXPECT_FLOAT_EQ(values.back(), 30 + 7 * 20);
  for (size_t i = 1; i < values.size(); ++i) {
    EXPECT_GE(values[i], values[i - 1]);
    // Each step is no longer than the one before it: the fling slows down.
    if (i >= 2) {
      EXPECT_LE(values[i] - values[i - 1], values[i - 1] - values[i - 2] + 0.01f);
    }
  }
}

TEST_F(ScrollBoxTest, HugeFlingStaysInsideTheRangeAndEnds) {
  Box(100, 40);
  box->SetMouseTracking(true);
  for (auto *row : rows)
    row->SetHitTest(false);
  scene->MouseDown(mbLeft, {ssLeft}, 60, 100);
  // Close to the largest float, so seven times this movement no longer fits in one; the value must
  // still end at 3850 and the content's position stay finite.
  scene->MouseMove({ssLeft}, 60, -3e38f);
  scene->MouseUp(mbLeft, {}, 60, -3e38f);
  Advance(1s);
  EXPECT_FLOAT_EQ(V()->Value(), 4000 - 150);
  EXPECT_TRUE(std::isfinite(box->Content()->Position()->Y()));
}

TEST_F(ScrollBoxTest, HiddenBarsScrollButTakeNoClicks) {
  Box(20, 40);
  box->SetAnimated(false);
  const float bar_x = 10 + 200 - V()->Width() / 2;
  // Shows that the point hits the bar while bars are shown, or the miss after hiding would prove
  // nothing. Contains() is used because the hit may be a part inside the bar.
  ASSERT_EQ(box->ObjectByPoint(bar_x, 80) != nullptr &&
                V()->Contains(box->ObjectByPoint(bar_x, 80)),
            true);
  box->SetShowScrollBars(false);
  EXPECT_FLOAT_EQ(V()->Opacity(), 0);
  EXPECT_GE(V()->Position()->X(), 200); // out of the box along X
  TkpVisualObject *hit = box->ObjectByPoint(bar_x, 80);
  EXPECT_TRUE(hit == nullptr || !V()->Contains(hit));
  Wheel(-120);
  EXPECT_FLOAT_EQ(V()->Value(), 90); // still working
}

TEST_F(ScrollBoxTest, RowsOutsideTheWindowAreNeitherHitNorPainted) {
  Box<TCountedRow>(1000, 20);
  box->SetAnimated(false);
  DrawAll();
  Wheel(-120);
  DrawAll();
  // Rows far below the window: their matrices were never needed.
  int far_reads = 0;
  // Row 100 starts at 2000, while the window after one notch shows only 90..240 of the content.
  for (size_t i = 100; i < rows.size(); ++i)
    far_reads += static_cast<TCountedRow *>(rows[i])->matrix_reads;
  EXPECT_EQ(far_reads, 0);
  // A row in view is hit; a point below the box where a row lies is not.
  rows[6]->SetHitTest(true);
  // Row 6 starts at 10 + 120 - 90 = 40 in the scene, so y 50 is its middle.
  EXPECT_EQ(box->ObjectByPoint(60, 10 + 6 * 20 - 90 + 10), rows[6]);
  // The point is at y 210, below the box's end at 160. The content is asked directly, without
  // going through the box.
  EXPECT_EQ(box->Content()->ObjectByPoint(60, 10 + 14 * 20 - 90 + 10), nullptr);
}

TEST_F(ScrollBoxTest, RowsMovedOrReorderedAreFoundWhereTheyAre) {
  Box<TCountedRow>(200, 20);
  box->SetAnimated(false);
  rows[150]->SetHitTest(true);
  // The row was at 150 * 20 = 3000, so a lookup by its old place or by its child index would miss
  // it; BringToFront then changes the child order and the row must still be found.
  rows[150]->Position()->SetY(40); // into the window
  EXPECT_EQ(box->Content()->ObjectByPoint(60, 10 + 40 + 5), rows[150]);
  rows[150]->BringToFront();
  EXPECT_EQ(box->Content()->ObjectByPoint(60, 10 + 40 + 5), rows[150]);
}

TEST_F(ScrollBoxTest, RowAtANonNumberIsIndexedAtZero) {
  Box<TCountedRow>(100, 20);
  // NaN compares false with everything, so it cannot be ordered among the rows' positions; the row
  // is looked up as if its top were 0, which is scene y 10.
  rows[50]->Position()->SetY(std::numeric_limits<float>::quiet_NaN());
  rows[50]->SetHitTest(true);
  DrawAll();
  EXPECT_EQ(box->Content()->ObjectByPoint(60, 10 + 5), rows[50]);
}

// --- layouts -------------------------------------------------------------------------------------

TEST_F(ScrollBoxTest, LayoutIsNotHitItself) {
  auto *layout = Add<TkpLayout>(0, 0, 100, 100);
  EXPECT_FALSE(layout->HitTest());
  EXPECT_EQ(layout->ObjectByPoint(50, 50), nullptr);
}

TEST_F(ScrollBoxTest, GridPlacesThreeCellsPerRowThenWraps) {
  auto *grid = Add<TkpGridLayout>(0, 0, 200, 200);
  std::vector<TkpVisualObject *> cells;
  for (int i = 0; i < 5; ++i) {
    cells.push_back(new TkpVisualObject(nullptr));
    grid->AddObject(cells.back());
  }
  cells[4]->SetVisible(false); // placed all the same
  grid->Realign();
  // Cells are 64 wide and three take 192 of the 200, so the fourth wraps to the next row.
  const TkpPoint expected[] = {{0, 0}, {64, 0}, {128, 0}, {0, 64}, {64, 64}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(cells[static_cast<size_t>(i)]->Position()->Point(), expected[i]) << i;
    EXPECT_FLOAT_EQ(cells[static_cast<size_t>(i)]->Width(), 64);
  }
  grid->SetOrientation(plVertical);
  // Vertical fills columns first, so the fourth cell heads the second column. No Realign call is
  // needed after the change of orientation.
  EXPECT_EQ(cells[3]->Position()->Point(), (TkpPoint{64, 0}));
}

TEST_F(ScrollBoxTest, ScaledLayoutDrawsTwiceAsWide) {
  auto *scaled = Add<TkpScaledLayout>(0, 0, 100, 100);
  scaled->SetOriginalWidth(100);
  scaled->SetOriginalHeight(100);
  auto *red = new TkpRectangle(nullptr);
  red->SetBounds(0, 0, 50, 50);
  red->Fill()->SetSolidColor(0xFFFF0000u);
  red->Stroke()->SetStyle(plBrushNone);
  scaled->AddObject(red);
  // Only the width differs from the original size, so x is scaled by 2 and y by 1: the 50 x 50
  // square is drawn 100 x 50, and the probes at x 110 and y 60 fall just outside it.
  scaled->SetBounds(0, 0, 200, 100);
  DrawAll();
  EXPECT_TRUE(controls_testing::Near(Pixel(90, 25), 0xFFFF0000u));
  EXPECT_EQ(controls_testing::Alpha(Pixel(110, 25)), 0);
  EXPECT_EQ(controls_testing::Alpha(Pixel(90, 60)), 0);
  scaled->SetOriginalWidth(-5);
  // An original width below 1, here -5, is stored as 1.
  EXPECT_FLOAT_EQ(scaled->OriginalWidth(), 1);
}

} // namespace
