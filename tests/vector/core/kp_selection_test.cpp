// The selection frame, the selection point, the design frame and the scroll arrows: grips,
// moves and resizes inside the parent (proportional ones too, a frame without height included),
// setter clamps, painting and the arrows' fitted triangles.

#include "tests/vector/core/shape_fixture.h"

#include "vector/core/kp_scroll_arrows.h"
#include "vector/core/kp_selection.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core_testing::Near;
using core_testing::SameRect;
using core_testing::ShapeTest;

// Drives the controls by direct calls to their mouse methods and setters, then checks bounds,
// events and drawing. The selection tests share a 100 by 80 parent at the scene's origin, so a
// child's position is also its scene position. A press picks the drag mode from where it lands, a
// held move changes the bounds and raises OnTrack, and the release ends the drag and raises
// OnChange, so the three must come in that order. Drawing is checked through recorded calls or
// through pixels after a full draw.
const TShiftState kLeftHeld{ssLeft};

class Selections : public ShapeTest {
protected:
  Selections() { parent = Root(0, 0, 100, 80, 0); }
  // The handlers are attached after the frame is placed, so placing it cannot add to either
  // counter.
  TkpSelection *Frame(float x, float y, float w, float h) {
    auto *frame = new TkpSelection(nullptr);
    frame->SetBounds(x, y, w, h);
    parent->AddObject(frame);
    frame->OnTrack = TNotifyEvent::FromFunction([this](TObject *) { ++tracks; });
    frame->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    return frame;
  }
  // A left drag in the frame's local coordinates of the press.
  void Drag(TkpSelection *frame, TkpPoint from, TkpPoint to) {
    // No MouseUp follows, so the drag stays open until the test releases it, and changes does not
    // count it before then.
    frame->MouseDown(mbLeft, kLeftHeld, from.X, from.Y);
    frame->MouseMove(kLeftHeld, to.X, to.Y, 0, 0);
  }
  TTestBox *parent = nullptr;
  // tracks counts moves during a drag, changes counts finished drags; frames made in one test
  // share both.
  int tracks = 0, changes = 0;
};

struct PressCase {
  // Local to the frame, so negative values lie left of or above its rectangle.
  TkpPoint at;
  bool moving, sizing;
};
class SelectionPresses : public Selections, public testing::WithParamInterface<PressCase> {};

TEST_P(SelectionPresses, ChooseTheDragMode) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  frame->MouseDown(mbLeft, kLeftHeld, GetParam().at.X, GetParam().at.Y);
  EXPECT_EQ(frame->Moving(), GetParam().moving);
  EXPECT_EQ(frame->Sizing(), GetParam().sizing);
}
// A grip reaches 3 to either side of its corner, edge included. On the 40 by 30 frame, {-3, 33} is
// the outermost point of the grip at (0, 30), while {20, 15} is clear of the grips and moves the
// frame.
INSTANTIATE_TEST_SUITE_P(Grips, SelectionPresses,
                         testing::Values(PressCase{{2, -1}, false, true},
                                         PressCase{{3, 3}, false, true}, // the grip's edge
                                         PressCase{{20, 15}, true, false},
                                         PressCase{{40, 30}, false, true},
                                         PressCase{{-3, 33}, false, true}));

TEST_F(Selections, ARightPressRecordsThePointButStartsNoDrag) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  // A left press at this same point would start a move, so the button alone makes the difference.
  frame->MouseDown(mbRight, TShiftState{ssRight}, 20, 15);
  EXPECT_EQ(frame->DownPoint(), (TkpPoint{20, 15}));
  EXPECT_FALSE(frame->Moving());
  EXPECT_FALSE(frame->Sizing());
}

TEST_F(Selections, AMoveStopsAtTheParentsEdges) {
  TkpSelection *frame = Frame(10, 10, 40, 20);
  // The drag asks for a shift of 70, to x 80, but a 40 wide frame in a 100 wide parent can go no
  // further than 60.
  Drag(frame, {20, 10}, {90, 10});
  EXPECT_EQ(frame->Position()->Point(), (TkpPoint{60, 10})); // right side on the right edge
  // The new press is measured from the frame's place at (60, 10), so this asks for (-60, -100) and
  // both axes stop at 0.
  Drag(frame, {20, 10}, {-100, -100});
  EXPECT_EQ(frame->Position()->Point(), (TkpPoint{0, 0}));
  // A clamped move still raises OnTrack, once per MouseMove.
  EXPECT_EQ(tracks, 2);
  frame->MouseUp(mbLeft, {}, 0, 0);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(frame->Moving());
  frame->MouseUp(mbLeft, {}, 0, 0); // no drag: no change
  EXPECT_EQ(changes, 1);
}

TEST_F(Selections, ATopLeftResizeMovesTheCorner) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  // The bottom-right corner stays at (60, 50): the position gives up 5 on each axis and the size
  // gains it.
  Drag(frame, {0, 0}, {-5, -5});
  EXPECT_EQ(frame->Position()->Point(), (TkpPoint{15, 15}));
  EXPECT_FLOAT_EQ(frame->Width(), 45);
  EXPECT_FLOAT_EQ(frame->Height(), 35);
}

TEST_F(Selections, ResizesKeepMinSize) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  // Asks for 2 by 2; both sides are raised to the default minimum of 15.
  Drag(frame, {40, 30}, {2, 2});
  EXPECT_FLOAT_EQ(frame->Width(), 15);
  EXPECT_FLOAT_EQ(frame->Height(), 15);
}

TEST_F(Selections, AProportionalResizeKeepsTheAspectAndMinSize) {
  TkpSelection *frame = Frame(10, 10, 40, 20);
  frame->SetProportional(true);
  // At an aspect of 2 this width gives a height of 5, below the minimum of 15. The height is
  // raised to 15 and the width follows to 30; clamping the sides separately would give 15 by 15
  // and lose the aspect.
  Drag(frame, {40, 20}, {10, 5}); // a width of 10
  EXPECT_FLOAT_EQ(frame->Aspect(), 2);
  EXPECT_FLOAT_EQ(frame->Width(), 30);
  EXPECT_FLOAT_EQ(frame->Height(), 15);
}

TEST_F(Selections, AFrameWithoutHeightResizesProportionallyWithNumbers) {
  // Width over height would divide 40 by 0, and an infinity or NaN from it would spread into the
  // size and position.
  TkpSelection *frame = Frame(10, 10, 40, 0);
  frame->SetProportional(true);
  for (TkpPoint grip : {TkpPoint{40, 0}, TkpPoint{0, 0}, TkpPoint{40, 0}, TkpPoint{0, 0}}) {
    Drag(frame, grip, {grip.X + 7, grip.Y + 3});
    frame->MouseUp(mbLeft, {}, 0, 0);
    EXPECT_TRUE(std::isfinite(frame->Aspect()));
    EXPECT_TRUE(std::isfinite(frame->Width()) && std::isfinite(frame->Height()));
    EXPECT_TRUE(std::isfinite(frame->Position()->X()) && std::isfinite(frame->Position()->Y()));
    // Puts the zero height back, so the next drag starts from the degenerate case again.
    frame->SetHeight(0);
  }
}

TEST_F(Selections, GripsLightUpUnderTheHoveringPointer) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  // The empty shift state means no button is held, so this is a hover; the point is 1 below the
  // top-right corner.
  frame->MouseMove({}, 40, 1, 0, 0);
  EXPECT_TRUE(frame->HotTopRight());
  EXPECT_FALSE(frame->HotTopLeft());
  DrawAll();
  EXPECT_EQ(Pixel(59, 21), 0xFFFF0000u); // the hot grip is red
  EXPECT_EQ(Pixel(21, 21), 0xFFFFFFFFu); // the others white
  frame->MouseLeave();
  EXPECT_FALSE(frame->HotTopRight());
  frame->SetHideSelection(true);
  DrawAll();
  EXPECT_EQ(Pixel(21, 21), 0u);
}

TEST_F(Selections, HitsIncludeTheGrips) {
  TkpSelection *frame = Frame(20, 20, 40, 30);
  EXPECT_TRUE(frame->PointInObject(18, 18)); // the top-left grip, outside the rectangle
  EXPECT_TRUE(frame->PointInObject(40, 35));
  // Only 3 above the top side, but midway between the corners, where no grip reaches.
  EXPECT_FALSE(frame->PointInObject(40, 17));
  // The right side is at 60 and its grips reach 63; the absolute rectangle must extend at least 4
  // beyond that.
  EXPECT_GE(frame->GetAbsoluteRect().Right, 60 + 3 + 4);
}

struct ClampCase {
  float grip_in, grip_out;
  int32_t min_in, min_out;
};
class SelectionClamps : public Selections, public testing::WithParamInterface<ClampCase> {};

TEST_P(SelectionClamps, SettersKeepTheirRanges) {
  TkpSelection *frame = Frame(0, 0, 20, 20);
  frame->SetGripSize(GetParam().grip_in);
  frame->SetMinSize(GetParam().min_in);
  EXPECT_FLOAT_EQ(frame->GripSize(), GetParam().grip_out);
  EXPECT_EQ(frame->MinSize(), GetParam().min_out);
}
// Grip sizes stay within 1 to 20 and minimum sizes are at least 1. NaN needs its own case because
// it fails ordinary comparisons and would pass through a plain clamp.
INSTANTIATE_TEST_SUITE_P(Setters, SelectionClamps,
                         testing::Values(ClampCase{50, 20, 0, 1}, ClampCase{0.5f, 1, -4, 1},
                                         ClampCase{NAN, 1, 30, 30}, ClampCase{7, 7, 1, 1}));

// --- selection point -----------------------------------------------------------------------------

TEST_F(Selections, APointIsAlwaysTwiceItsGripAndCentredOnItsPosition) {
  auto *point = new TkpSelectionPoint(nullptr);
  parent->AddObject(point);
  point->Position()->SetPoint({50, 40});
  EXPECT_FLOAT_EQ(point->Width(), 6);
  // Both calls ask for other sizes, yet the side stays 6, twice the default grip of 3.
  point->SetWidth(100);
  point->SetBounds(50, 40, 30, 30);
  EXPECT_FLOAT_EQ(point->Width(), 6);
  EXPECT_FLOAT_EQ(point->Height(), 6);
  point->SetGripSize(5);
  EXPECT_FLOAT_EQ(point->Width(), 10);
  // With a grip of 5 around (50, 40) the point spans 45 to 55 across, so 47 hits and 56 misses.
  EXPECT_TRUE(point->PointInObject(47, 37));
  EXPECT_FALSE(point->PointInObject(56, 40));
}

TEST_F(Selections, APointFollowsThePointerInsideItsParent) {
  auto *point = new TkpSelectionPoint(nullptr);
  parent->AddObject(point);
  point->Position()->SetPoint({50, 40});
  int point_tracks = 0, point_changes = 0;
  point->OnTrack = TNotifyEvent::FromFunction([&](TObject *) { ++point_tracks; });
  point->OnChange = TNotifyEvent::FromFunction([&](TObject *) { ++point_changes; });
  point->MouseDown(mbLeft, kLeftHeld, 0, 0);
  EXPECT_TRUE(point->Pressed());
  point->MouseMove(kLeftHeld, 10, -5, 0, 0);
  EXPECT_EQ(point->Position()->Point(), (TkpPoint{60, 35}));
  // Asks for a place beyond both far edges. The point's centre may reach the parent's corner,
  // unlike a frame, which stops with its side on the edge.
  point->MouseMove(kLeftHeld, 100, 100, 0, 0);
  EXPECT_EQ(point->Position()->Point(), (TkpPoint{100, 80}));
  point->MouseUp(mbLeft, {}, 0, 0);
  EXPECT_EQ(point_tracks, 2);
  EXPECT_EQ(point_changes, 1);
  EXPECT_FALSE(point->Pressed());
}

TEST_F(Selections, ADesignFrameDrawsNothing) {
  auto *frame = new TkpDesignFrame(nullptr);
  frame->SetBounds(10, 10, 30, 30);
  parent->AddObject(frame);
  const auto calls = Record();
  // Together the two checks leave the parent's FillRect as the sole call, so the design frame
  // added none.
  EXPECT_EQ(calls.size(), 1u); // the parent's own fill
  EXPECT_EQ(Only(calls, "FillRect").size(), 1u);
}

// --- scroll arrows -------------------------------------------------------------------------------

struct ArrowCase {
  // Width and height of the arrow's square bounds.
  float side;
  TkpRect fitted;
};
class ScrollArrows : public ShapeTest, public testing::WithParamInterface<ArrowCase> {};

TEST_P(ScrollArrows, FitTheirTriangleIntoShapeRect) {
  // Both arrows are built up front, but each joins the scene only in its own turn.
  for (TkpCustomPath *arrow : {static_cast<TkpCustomPath *>(new TkpScrollArrowRight(nullptr)),
                               static_cast<TkpCustomPath *>(new TkpScrollArrowLeft(nullptr))}) {
    arrow->SetBounds(0, 0, GetParam().side, GetParam().side);
    scene->AddObject(arrow);
    EXPECT_EQ(arrow->Data()->GetBounds(), (TkpRect{0, 0, 100, 100}));
    const auto fills = Only(Record(), "FillPath");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(SameRect(fills[0].rect, GetParam().fitted));
    // Must go before the next arrow is added, or Record would see two FillPath calls.
    arrow->Free();
  }
}
// At 16 the triangle shrinks to 15, half a unit inside each edge. At 300 it keeps the 100 by 100
// size of its path data and is not enlarged.
INSTANTIATE_TEST_SUITE_P(Sizes, ScrollArrows,
                         testing::Values(ArrowCase{16, {0.5f, 0.5f, 15.5f, 15.5f}},
                                         ArrowCase{300, {100.5f, 100.5f, 200.5f, 200.5f}}));

TEST_F(ShapeTest, TheRightArrowPointsRight) {
  auto *arrow = new TkpScrollArrowRight(nullptr);
  arrow->SetBounds(0, 0, 40, 40);
  arrow->Fill()->SetSolidColor(0xFF000000u);
  scene->AddObject(arrow);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(3, 20), 0xFF000000u, 10)); // the wide end on the left
  EXPECT_EQ(Pixel(37, 3), 0u);                      // the point on the right, in the middle
  // Close to the tip the shape is narrow, so the match is looser here than at the wide end.
  EXPECT_TRUE(Near(Pixel(36, 20), 0xFF000000u, 60));
}

} // namespace
