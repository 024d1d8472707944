// Saved states restored in any order, the transform and the clip of the canvas.

#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "vector/graphics/kp_brush.h"

namespace canvas_test {
namespace {

// Matrices are written row by row, with the offsets in the last row.
TkpMatrix Translation(float x, float y) { return {1, 0, 0, 0, 1, 0, x, y, 1}; }
TkpMatrix Scaling(float s) { return {s, 0, 0, 0, s, 0, 0, 0, 1}; }

TEST_F(CanvasTest, SlotsAreTakenLowestFreeFirst) {
  EXPECT_EQ(canvas->SaveCanvas(), 0u);
  EXPECT_EQ(canvas->SaveCanvas(), 1u);
  // Slot 0 becomes free while 1 is still taken, so the next save fills the gap before slot 2 is
  // used.
  canvas->RestoreCanvas(0);
  EXPECT_EQ(canvas->SaveCanvas(), 0u);
  EXPECT_EQ(canvas->SaveCanvas(), 2u);
}

TEST_F(CanvasTest, StatesRestoreInAnyOrder) {
  canvas->SetMatrix(Translation(1, 0));
  canvas->Fill()->SetSolidColor(kRed);
  const uint32_t first = canvas->SaveCanvas();
  canvas->SetMatrix(Translation(2, 0));
  canvas->Fill()->SetSolidColor(kGreen);
  canvas->IntersectClipRect({0, 0, 5, 5});
  // Saved after the first state but independent of it: restoring the first must not discard this
  // one, as a stack would.
  const uint32_t second = canvas->SaveCanvas();
  // These values are in no slot, so each restore below has to replace them.
  canvas->SetMatrix(Translation(3, 0));
  canvas->Fill()->SetSolidColor(kBlue);

  canvas->RestoreCanvas(first);
  EXPECT_EQ(canvas->Matrix(), Translation(1, 0));
  EXPECT_EQ(canvas->Fill()->SolidColor(), kRed);
  // The shift of 1 moves this onto pixel (1, 10), which the clip set later would have hidden.
  canvas->FillRect({0, 10, 1, 11}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(1, 10), kRed); // no clip in the first state

  canvas->RestoreCanvas(second);
  EXPECT_EQ(canvas->Matrix(), Translation(2, 0));
  EXPECT_EQ(canvas->Fill()->SolidColor(), kGreen);
  // The clip was set under a shift of 2, so it covers x 2 to 7 and y 0 to 5. (4, 4) is inside,
  // while (6, 6) is below it.
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(4, 4), kGreen);
  EXPECT_EQ(At(6, 6), 0u); // clipped as in the second state
}

TEST_F(CanvasTest, RestoringAFreeOrUnknownSlotChangesNothing) {
  canvas->SetMatrix(Translation(4, 0));
  canvas->RestoreCanvas(0);
  canvas->RestoreCanvas(7);
  const uint32_t s = canvas->SaveCanvas();
  canvas->RestoreCanvas(s);
  canvas->SetMatrix(Translation(5, 0));
  // The first restore has already freed the slot, so this one finds nothing to bring back and the
  // matrix set in between stays.
  canvas->RestoreCanvas(s);
  EXPECT_EQ(canvas->Matrix(), Translation(5, 0));
}

TEST_F(CanvasTest, RestoreBringsBackTheSolidStroke) {
  // This state holds the untouched stroke, whose pattern is empty. Restoring has to remove the
  // dash lengths along with the style, or the line drawn below would have gaps.
  const uint32_t s = canvas->SaveCanvas();
  canvas->SetStrokeDash(plDashDash);
  canvas->SetStrokeThickness(3);
  canvas->SetStrokeCap(plCapRound);
  canvas->RestoreCanvas(s);
  EXPECT_EQ(canvas->StrokeDash(), plDashSolid);
  EXPECT_TRUE(canvas->StrokeDashPattern().empty());
  EXPECT_EQ(canvas->StrokeThickness(), 0);
  EXPECT_EQ(canvas->StrokeCap(), plCapFlat);
  canvas->SetStrokeThickness(2);
  canvas->DrawLine({0, 5}, {20, 5}, 1);
  for (int x = 0; x < 20; ++x)
    EXPECT_EQ(At(x, 5), kBlack) << x; // solid again
}

TEST_F(CanvasTest, RestoreKeepsACustomPattern) {
  const float dashes[] = {2, 3};
  canvas->SetCustomDash(dashes, 1);
  // A custom style has no fixed pattern to fall back on, so the slot must keep the lengths and the
  // offset themselves.
  const uint32_t s = canvas->SaveCanvas();
  canvas->SetStrokeDash(plDashSolid);
  canvas->RestoreCanvas(s);
  EXPECT_EQ(canvas->StrokeDash(), plDashCustom);
  EXPECT_EQ(canvas->StrokeDashPattern(), (std::vector<float>{2, 3}));
  EXPECT_EQ(canvas->StrokeDashOffset(), 1);
}

TEST_F(CanvasTest, AMultipliedTransformIsGoneAfterRestore) {
  canvas->SetMatrix(Translation(1, 1));
  canvas->MultyMatrix(Scaling(4));
  EXPECT_EQ(canvas->Matrix(), Translation(1, 1)); // Matrix is only what SetMatrix gave
  const uint32_t s = canvas->SaveCanvas();
  // The saved matrix lacks the multiplied scale, so restoring removes it. With the scale of 4
  // still in force the unit square would cover 1 to 5 and reach (2, 2).
  canvas->RestoreCanvas(s);
  canvas->FillRect({0, 0, 1, 1}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(1, 1), kWhite);
  EXPECT_EQ(At(2, 2), 0u);
}

TEST_F(CanvasTest, MultipliedTransformAppliesBeforeTheCurrentOne) {
  canvas->SetMatrix(Translation(10, 0));
  // In the other order x 1 would become (1 + 10) * 2 = 22, off the canvas.
  canvas->MultyMatrix(Scaling(2));
  canvas->FillRect({1, 0, 2, 1}, 0, 0, 0, 1, plCornerRound); // x 2..4, then 12..14
  EXPECT_EQ(At(12, 0), kWhite);
  EXPECT_EQ(At(13, 1), kWhite);
  EXPECT_EQ(At(14, 0), 0u);
}

// --- clip ------------------------------------------------------------------------------------

TEST_F(CanvasTest, ClipRectsUniteReplaceAndCombine) {
  const TkpRect rects[] = {{0, 0, 4, 4}, {10, 10, 14, 14}};
  canvas->IntersectClipRect({0, 0, 1, 1});
  // If this narrowed the old clip instead, (1, 1) would be hidden, since that clip ended at 1.
  canvas->SetClipRects(rects); // replaces the clip
  // Cuts the inner corner off both squares: what is left of the first lies left of or above 2, and
  // of the second right of or below 12. The area between them was not in the clip to begin with.
  canvas->ExcludeClipRect({2, 2, 12, 12});
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_TRUE(Drawn(1, 1));
  EXPECT_FALSE(Drawn(3, 3));
  EXPECT_TRUE(Drawn(13, 13));
  EXPECT_FALSE(Drawn(11, 11));
  EXPECT_FALSE(Drawn(6, 6));
  canvas->ResetClipRect();
  canvas->FillRect({6, 6, 7, 7}, 0, 0, 0, 1, plCornerRound);
  EXPECT_TRUE(Drawn(6, 6));
}

TEST_F(CanvasTest, AnEmptyRectListHidesEverything) {
  // An empty list is a clip without area, not the absence of a clip; ResetClipRect lifts one.
  canvas->SetClipRects({});
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(DrawnCount(), 0);
}

TEST_F(CanvasTest, AClipStaysWhereItWasSet) {
  canvas->SetMatrix(Scaling(2));
  // The clip is turned into surface coordinates when it is set, so the matrix change that follows
  // does not move it.
  canvas->IntersectClipRect({0, 0, 5, 5}); // the surface's (0, 0, 10, 10)
  canvas->SetMatrix({});
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_TRUE(Drawn(9, 9));
  EXPECT_FALSE(Drawn(10, 10));
}

TEST_F(CanvasTest, CornerClipWithoutRadiusOrCornersIsThePlainRectangle) {
  canvas->IntersectClipWithCorners({2, 2, 12, 12}, 0, 0, AllCorners, plCornerRound);
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(At(11, 11), kWhite);
  EXPECT_FALSE(Drawn(12, 12));
  // Clips add up by intersection, so without this the second half would still be limited by the
  // first clip.
  canvas->ResetClipRect();
  canvas->Clear(0);
  canvas->IntersectClipWithCorners({2, 2, 12, 12}, 5, 5, 0, plCornerRound);
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(2, 2), kWhite);
}

TEST_F(CanvasTest, CornerClipRoundsTheChosenCorners) {
  canvas->IntersectClipWithCorners({0, 0, 20, 20}, 8, 8, CornerBit(plCornerTopLeft), plCornerRound);
  canvas->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound);
  EXPECT_FALSE(Drawn(0, 0));
  EXPECT_EQ(At(19, 0), kWhite);
  EXPECT_EQ(At(0, 19), kWhite);
  EXPECT_EQ(At(10, 10), kWhite);
}

TEST_F(CanvasTest, CornerRegionIsNoneWithoutRadiusOrCorners) {
  // The clip call falls back to the plain rectangle in these cases, but this one returns null, so
  // a caller must test the result before using it.
  EXPECT_EQ(canvas->GetHrgnWithCorners({0, 0, 10, 10}, 0, 0, AllCorners, plCornerRound), nullptr);
  EXPECT_EQ(canvas->GetHrgnWithCorners({0, 0, 10, 10}, 4, 4, 0, plCornerRound), nullptr);
}

TEST_F(CanvasTest, CornerRadiusIsHeldToHalfTheSide) {
  // 30 is more than half of 40 and acts as 20, which gives both regions the same list of
  // rectangles.
  const TkpRegionHandle wide =
      canvas->GetHrgnWithCorners({0, 0, 40, 40}, 30, 30, AllCorners, plCornerRound);
  const TkpRegionHandle half =
      canvas->GetHrgnWithCorners({0, 0, 40, 40}, 20, 20, AllCorners, plCornerRound);
  ASSERT_NE(wide, nullptr);
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(wide->Rects, half->Rects);
  EXPECT_TRUE(wide->Contains(20, 20));
  EXPECT_FALSE(wide->Contains(1, 1));
  // The right edge is exclusive, so x 40 is already outside.
  EXPECT_FALSE(wide->Contains(40, 20));
}

TEST_F(CanvasTest, CornerRegionFollowsTheTransform) {
  // The region is made in surface coordinates with the current transform: 0 to 10 becomes 100 to
  // 110. It is not cut to the canvas, which is 20 pixels wide.
  canvas->SetMatrix(Translation(100, 0));
  const TkpRegionHandle region =
      canvas->GetHrgnWithCorners({0, 0, 10, 10}, 2, 2, AllCorners, plCornerBevel);
  ASSERT_NE(region, nullptr);
  EXPECT_TRUE(region->Contains(105, 5));
  EXPECT_FALSE(region->Contains(5, 5));
}

} // namespace
} // namespace canvas_test
