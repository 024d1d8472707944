// Shapes of the canvas: rectangles with shaped corners (filled, outlined, outlined inside),
// ellipses, toolkit paths fitted into a rectangle, hit testing, polygons, arcs, side-selective
// outlines, round lines, pies and the highlight fill.

#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "vector/graphics/kp_brush.h"

namespace canvas_test {
namespace {

using plat::gfx::alpha_of;

// Returns a copy, since the tests clear and redraw the same buffer before they compare.
std::vector<uint32_t> Pixels(const TkpCanvas &canvas) {
  return {canvas.BufferBits(), canvas.BufferBits() + canvas.Width() * canvas.Height()};
}

TEST_F(CanvasTest, RadiiWithoutCornersFillThePlainRectangle) {
  // An empty corner set overrides the radii of 5, so the corners stay square. The sides 2 to 12
  // cover pixels 2 to 11.
  canvas->FillRect({2, 2, 12, 12}, 5, 5, 0, 1, plCornerRound);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(At(11, 11), kWhite);
  EXPECT_FALSE(Drawn(12, 12));
}

TEST_F(CanvasTest, RoundedCornersLeaveTheCornerPixelsOut) {
  // The radii apply just to the corners named by the bits; the other two must be filled up to
  // their last pixel.
  canvas->FillRect({0, 0, 20, 20}, 8, 8,
                   CornerBit(plCornerTopLeft) | CornerBit(plCornerBottomRight), 1, plCornerRound);
  EXPECT_FALSE(Drawn(0, 0));
  EXPECT_FALSE(Drawn(19, 19));
  EXPECT_EQ(At(19, 0), kWhite);
  EXPECT_EQ(At(0, 19), kWhite);
  EXPECT_EQ(At(10, 10), kWhite);
}

TEST_F(CanvasTest, RadiusIsHeldToHalfTheSide) {
  // Half of the 20 pixel side is 10, so 50 acts as 10 and both drawings must match in every pixel,
  // soft edges included.
  canvas->FillRect({0, 0, 20, 20}, 50, 50, AllCorners, 1, plCornerRound);
  const std::vector<uint32_t> held = Pixels(*canvas);
  canvas->Clear(0);
  canvas->FillRect({0, 0, 20, 20}, 10, 10, AllCorners, 1, plCornerRound);
  EXPECT_EQ(Pixels(*canvas), held);
}

struct CornerTypeCase {
  TkpCornerType type;
  bool corner_pixel; // (1, 1): outside every shaped corner
  bool inner_pixel;  // (5, 5): cut by the inner corners
};
class CanvasCornerType : public CanvasTest, public testing::WithParamInterface<CornerTypeCase> {};

TEST_P(CanvasCornerType, ShapesTheCorner) {
  // At radius 10 the shaped corners meet in the middle of each side. The centre of (5, 5) is 6.4
  // from (10, 10), so the round corner keeps it; for the bevel 5.5 + 5.5 = 11 lies past the cut at
  // 10. An inner round corner removes what is within 10 of the rectangle's corner, and this pixel
  // is 7.8 away.
  canvas->FillRect({0, 0, 20, 20}, 10, 10, AllCorners, 1, GetParam().type);
  EXPECT_EQ(Drawn(1, 1), GetParam().corner_pixel);
  EXPECT_EQ(Drawn(5, 5), GetParam().inner_pixel);
  EXPECT_TRUE(Drawn(10, 10));
}

INSTANTIATE_TEST_SUITE_P(Types, CanvasCornerType,
                         testing::Values(CornerTypeCase{plCornerRound, false, true},
                                         CornerTypeCase{plCornerBevel, false, true},
                                         CornerTypeCase{plCornerInnerRound, false, false},
                                         CornerTypeCase{plCornerInnerLine, false, false}));

TEST_F(CanvasTest, DrawRectWithoutRadiiOutlinesTheRectangle) {
  canvas->SetStrokeThickness(2);
  // The pen is centred on the edge: at x 4 a thickness of 2 covers pixels 3 and 4 and leaves 5
  // free.
  canvas->DrawRect({4, 4, 14, 14}, 0, 0, AllCorners, 1, plCornerRound);
  EXPECT_EQ(At(3, 8), kBlack);
  EXPECT_EQ(At(4, 8), kBlack);
  EXPECT_FALSE(Drawn(5, 8));
  EXPECT_EQ(At(3, 3), kBlack); // square corners
  canvas->Clear(0);
  canvas->DrawRect({4, 4, 14, 14}, 5, 5, 0, 1, plCornerRound); // radii but no corners
  EXPECT_EQ(At(3, 3), kBlack);
}

TEST_F(CanvasTest, InsetOutlineLiesInsideTheRectangle) {
  canvas->SetStrokeThickness(2);
  // The pen is moved inwards by half its thickness, so it covers 4 and 5 on the left and 12 and 13
  // on the right.
  canvas->DrawRectInset({4, 4, 14, 14}, 0, 0, 0, 1, plCornerRound);
  EXPECT_FALSE(Drawn(3, 8));
  EXPECT_EQ(At(4, 8), kBlack);
  EXPECT_EQ(At(5, 8), kBlack);
  EXPECT_FALSE(Drawn(6, 8));
  EXPECT_EQ(At(13, 13), kBlack);
  EXPECT_FALSE(Drawn(14, 13));
}

TEST_F(CanvasTest, EllipseFillsTheInscribedShape) {
  // The centre is (10, 5) and the radii are 10 and 5. Pixel (1, 1) comes nearest with its corner
  // (2, 2), where 0.8 squared plus 0.6 squared is 1, so it just touches the curve and gets no
  // colour.
  canvas->FillEllipse({0, 0, 20, 10}, 1);
  EXPECT_EQ(At(10, 5), kWhite);
  EXPECT_EQ(At(1, 5), kWhite);
  EXPECT_FALSE(Drawn(1, 1));
  EXPECT_FALSE(Drawn(10, 12));
  canvas->Clear(0);
  canvas->SetStrokeThickness(2);
  canvas->DrawEllipse({2, 2, 18, 18}, 1);
  EXPECT_EQ(At(10, 2), kBlack);
  EXPECT_FALSE(Drawn(10, 10));
}

// --- paths -----------------------------------------------------------------------------------

void AddUnitSquare(TkpPathData &path) {
  // The bounds are exactly 0 to 1, so path coordinates read as fractions of the rectangle the path
  // is fitted into.
  path.MoveTo({0, 0});
  path.LineTo({1, 0});
  path.LineTo({1, 1});
  path.LineTo({0, 1});
  path.ClosePath();
}

TEST_F(CanvasTest, PathIsStretchedOntoTheRectangle) {
  TkpPathData square;
  AddUnitSquare(square);
  // Each direction has its own scale, here 10 across and 5 down; the proportions of the path are
  // not kept.
  canvas->FillPath(&square, {2, 2, 12, 7}, 1);
  EXPECT_EQ(At(2, 2), kWhite);
  EXPECT_EQ(At(11, 6), kWhite);
  EXPECT_FALSE(Drawn(12, 6));
  EXPECT_FALSE(Drawn(11, 7));
}

TEST_F(CanvasTest, AFlatPathFillsNothingAndStrokesAlongTheTop) {
  // The bounds are 20 wide but have no height, so a plain scale to the rectangle's height would
  // divide by zero. Filling leaves the canvas blank, as it does for an empty or a null path.
  TkpPathData flat;
  flat.MoveTo({0, 5});
  flat.LineTo({10, 5});
  flat.LineTo({20, 5});
  canvas->FillPath(&flat, {0, 4, 20, 20}, 1);
  TkpPathData empty;
  canvas->FillPath(&empty, {0, 0, 20, 20}, 1);
  canvas->FillPath(nullptr, {0, 0, 20, 20}, 1);
  EXPECT_EQ(DrawnCount(), 0);
  // Its bounds get a tiny height, so the line lands on the rectangle's top.
  canvas->SetStrokeThickness(2);
  canvas->DrawPath(&flat, {0, 4, 20, 20}, 1);
  EXPECT_EQ(At(10, 4), kBlack);
  EXPECT_FALSE(Drawn(10, 6));
}

TEST_F(CanvasTest, DrawPathRestartsTheDashesOnEverySegment) {
  TkpPathData triangle;
  triangle.MoveTo({0, 0});
  triangle.LineTo({16, 0});
  triangle.LineTo({16, 16});
  triangle.ClosePath();
  canvas->SetStrokeThickness(2);
  // Dash lengths count in pen thicknesses: 3 * 2 = 6 and 5 * 2 = 10 pixels. The top side starts at
  // x 2, so it is drawn up to 8 and free from there to 18.
  const float dashes[] = {3, 5}; // 6 on, 10 off
  canvas->SetCustomDash(dashes, 0);
  canvas->DrawPath(&triangle, {2, 2, 18, 18}, 1);
  EXPECT_TRUE(Drawn(4, 2));   // the top side begins with a dash
  EXPECT_FALSE(Drawn(12, 2)); // in its gap
  EXPECT_TRUE(Drawn(18, 5));  // the right side begins again with a dash
  EXPECT_FALSE(Drawn(18, 12));
  EXPECT_TRUE(Drawn(16, 16)); // and so does the closing line, from (18, 18) back
}

TEST_F(CanvasTest, PathPointTestUsesTheRectangleAndEvenOdd) {
  TkpPathData ring;
  AddUnitSquare(ring);
  // The inner square runs in the same direction as the outer one. A nonzero winding rule would
  // therefore fill the hole; even-odd leaves it out.
  ring.MoveTo({0.25f, 0.25f});
  ring.LineTo({0.75f, 0.25f});
  ring.LineTo({0.75f, 0.75f});
  ring.LineTo({0.25f, 0.75f});
  ring.ClosePath();
  const TkpRect r{0, 0, 100, 100};
  // The point is given in the rectangle's coordinates: (10, 10) of 100 is (0.1, 0.1) in the path,
  // and (50, 50) is its middle.
  EXPECT_TRUE(canvas->PtInPath({10, 10}, r, &ring));
  EXPECT_FALSE(canvas->PtInPath({50, 50}, r, &ring)); // in the hole
  EXPECT_FALSE(canvas->PtInPath({101, 50}, r, &ring));
  TkpPathData triangle;
  triangle.MoveTo({0, 0});
  triangle.LineTo({1, 0});
  triangle.LineTo({0, 1});
  triangle.ClosePath();
  EXPECT_FALSE(canvas->PtInPath({100, 100}, r, &triangle)); // on Rect's edge, off the figure
  EXPECT_TRUE(canvas->PtInPath({10, 10}, r, &triangle));
}

// --- polygons and arcs -----------------------------------------------------------------------

TEST_F(CanvasTest, PolygonFillClosesBeforeItsLastPoint) {
  canvas->FillPolygon({{0, 0}, {20, 0}, {0, 20}}, 1); // A, B closed back to A: no area
  EXPECT_EQ(DrawnCount(), 0);
  // The last point is not used as a corner. With the first one repeated, it is the repeat that
  // drops out and the three corners remain.
  canvas->FillPolygon({{0, 0}, {20, 0}, {0, 20}, {0, 0}}, 1);
  EXPECT_EQ(At(3, 3), kWhite);
  EXPECT_FALSE(Drawn(16, 16));
  canvas->Clear(0);
  // Nothing follows this break, so it must neither add a figure nor spoil the triangle before it.
  canvas->FillPolygon({{0, 0}, {20, 0}, {0, 20}, {0, 0}, {kpPolygonBreak, kpPolygonBreak}}, 1);
  EXPECT_EQ(At(3, 3), kWhite);
}

TEST_F(CanvasTest, PolygonBreaksStartNewFigures) {
  // The figure before the break is filled from its three points as they stand. The second one ends
  // the list, where the last point is not used, and so repeats (20, 20).
  const TkpPolygon two = {{0, 0},   {8, 0},   {0, 8},   {kpPolygonBreak, kpPolygonBreak},
                          {20, 20}, {12, 20}, {20, 12}, {20, 20}};
  canvas->FillPolygon(two, 1);
  EXPECT_EQ(At(1, 1), kWhite);
  EXPECT_EQ(At(18, 18), kWhite);
  EXPECT_FALSE(Drawn(10, 10));
}

TEST_F(CanvasTest, OnlyBothCoordinatesMakeABreak) {
  canvas->SetStrokeThickness(1);
  // (65535, 0) is an ordinary point: the line towards it crosses the canvas.
  canvas->DrawPolygon({{0, 5.5f}, {65535, 5.5f}}, 1);
  EXPECT_EQ(At(10, 5), kBlack);
}

TEST_F(CanvasTest, PolylineStaysOpen) {
  canvas->SetStrokeThickness(2);
  canvas->DrawPolygon({{2, 2}, {18, 2}, {18, 18}}, 1);
  EXPECT_TRUE(Drawn(10, 2));
  EXPECT_TRUE(Drawn(18, 10));
  EXPECT_FALSE(Drawn(10, 10)); // no closing diagonal
}

TEST_F(CanvasTest, ArcsLandWhereTheyAreBuilt) {
  // Centre and radii put the circle between 2 and 18 in both directions.
  canvas->FillArc({10, 10}, {8, 8}, 0, 360, 1);
  EXPECT_EQ(At(10, 10), kWhite);
  EXPECT_FALSE(Drawn(1, 1));
  canvas->Clear(0);
  canvas->SetStrokeThickness(2);
  canvas->DrawArc({10, 10}, {8, 8}, 0, 90, 1); // from 3 to 6 o'clock
  EXPECT_TRUE(Drawn(18, 10));
  EXPECT_TRUE(Drawn(10, 18));
  EXPECT_FALSE(Drawn(2, 10));
}

// --- side-selective outlines -----------------------------------------------------------------

TEST_F(CanvasTest, NoSidesAndNoCornersDrawNothing) {
  canvas->SetStrokeThickness(2);
  canvas->DrawRectSides({2, 2, 18, 18}, 4, 4, 0, 1, 0, plCornerRound);
  EXPECT_EQ(DrawnCount(), 0);
}

TEST_F(CanvasTest, RoundedCornersAreDrawnWhateverTheSides) {
  canvas->SetStrokeThickness(2);
  // The top-left curve has its centre at (8, 8) and radius 6, so the pen covers distances 5 to 7.
  // Pixel (3, 4) is 5.7 away.
  canvas->DrawRectSides({2, 2, 18, 18}, 6, 6, AllCorners, 1, 0, plCornerRound);
  EXPECT_TRUE(Drawn(3, 4));   // the top-left curve
  EXPECT_TRUE(Drawn(16, 17)); // the bottom-right curve
  EXPECT_FALSE(Drawn(10, 2)); // no side
  EXPECT_FALSE(Drawn(2, 10));
}

TEST_F(CanvasTest, OnlyTheChosenSidesAreStroked) {
  canvas->SetStrokeThickness(2);
  // Sides are chosen by bits, as corners are. The last two pixels tested would lie under the right
  // and bottom strokes if those were drawn.
  canvas->DrawRectSides({2, 2, 18, 18}, 0, 0, 0, 1, SideBit(plSideTop) | SideBit(plSideLeft),
                        plCornerRound);
  EXPECT_TRUE(Drawn(10, 2));
  EXPECT_TRUE(Drawn(2, 10));
  EXPECT_FALSE(Drawn(18, 10));
  EXPECT_FALSE(Drawn(10, 18));
}

TEST_F(CanvasTest, SideRadiusIsHeldToHalfTheSide) {
  canvas->SetStrokeThickness(1);
  // The width of 10 is what limits the radius: 8 acts as 5, although half the height would allow
  // 10. The second radius is 0 in both calls.
  canvas->DrawRectSides({0, 0, 10, 20}, 8, 0, AllCorners, 1, AllSides, plCornerBevel);
  const std::vector<uint32_t> held = Pixels(*canvas);
  canvas->Clear(0);
  canvas->DrawRectSides({0, 0, 10, 20}, 5, 0, AllCorners, 1, AllSides, plCornerBevel);
  EXPECT_EQ(Pixels(*canvas), held);
}

// --- round lines and pies --------------------------------------------------------------------

TEST_F(CanvasTest, RoundLineKeepsThePenInsideTheBox) {
  canvas->SetStrokeThickness(4);
  // The centre line is moved in by half the pen, to radius 8 about (10, 10), so the stroke covers
  // radii 6 to 10 and touches the box without leaving it.
  canvas->DrawRoundLine(0, 0, 20, 20, 4, 180, 180, 1); // the upper half, clockwise from 9
  EXPECT_TRUE(Drawn(10, 1));
  EXPECT_TRUE(Drawn(1, 9));
  EXPECT_FALSE(Drawn(1, 11));
  EXPECT_FALSE(Drawn(10, 19));
  EXPECT_FALSE(Drawn(10, 10));
}

TEST_F(CanvasTest, PiesFillAndOutlineTheirSector) {
  // Angle 0 points to 3 o'clock and 90 to 6 o'clock, because y grows downwards.
  canvas->FillPie(0, 0, 20, 20, 0, 90, 1); // the lower right quarter
  EXPECT_EQ(At(14, 14), kWhite);
  EXPECT_FALSE(Drawn(5, 5));
  EXPECT_FALSE(Drawn(14, 5));
  canvas->Clear(0);
  canvas->SetStrokeThickness(2);
  // Unlike an arc, the outline also joins both ends to the centre. (14, 14) is 6.4 from the
  // centre, clear of both radii and of the arc at 10.
  canvas->DrawPie(0, 0, 20, 20, 0, 90, 1);
  EXPECT_TRUE(Drawn(15, 10)); // the radius along 3 o'clock
  EXPECT_TRUE(Drawn(10, 15)); // and along 6 o'clock
  EXPECT_FALSE(Drawn(14, 14));
}

// --- the highlight -----------------------------------------------------------------------------

TEST_F(CanvasTest, HighlightWithoutShadeFadesWhiteDownToTheEdge) {
  canvas->FillHightlight({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound, 10, 0, 10, 10, 0);
  // White at max(20, 10) % at the top, at 10 % at the edge; nothing below a straight edge.
  EXPECT_NEAR(alpha_of(At(5, 0)), 51, 3);
  // The alpha falls from 20 % of 255, which is 51, to 10 %, which is 25.5. The middle of row 9 is
  // 0.95 of the way down: 51 - 0.95 * 25.5 = 26.8.
  EXPECT_NEAR(alpha_of(At(5, 9)), 27, 4);
  EXPECT_FALSE(Drawn(5, 10));
  // Premultiplied white holds the alpha in its colour channels as well.
  EXPECT_EQ(plat::gfx::red_of(At(5, 0)), alpha_of(At(5, 0))); // white
}

TEST_F(CanvasTest, HighlightCurveBendsTheLowerEdge) {
  // The edge is at 8 on both sides and is pulled towards 16 between them, so row 10 is covered in
  // the middle but not at x 0.
  canvas->FillHightlight({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound, 100, 0, 8, 16, 0);
  EXPECT_TRUE(Drawn(10, 10)); // below the edge in the middle, where the curve sags
  EXPECT_FALSE(Drawn(0, 10));
}

TEST_F(CanvasTest, ShadedHighlightDarkensTheLowerPart) {
  canvas->FillHightlight({0, 0, 20, 20}, 4, 4, AllCorners, 1, plCornerRound, 60, 40, 10, 10, 1);
  // Row 12 lies below the edge at 10, where the dark part is. Testing the alpha first tells black
  // from an untouched pixel, whose red is 0 as well.
  const uint32_t below = At(10, 12);
  EXPECT_GT(alpha_of(below), 0u);
  EXPECT_EQ(plat::gfx::red_of(below), 0u);     // black
  EXPECT_GT(plat::gfx::red_of(At(10, 5)), 0u); // white over the upper part
  EXPECT_FALSE(Drawn(0, 0));                   // rounded corners
}

TEST(CanvasColors, MadeFromAlphaOrPercentage) {
  // Windows colours hold red in the low byte and blue in the third, so red and blue trade places
  // in the results.
  constexpr TkpWinColor kClRed = 0x0000FF;
  // 0.5 * 255 = 127.5 is rounded to 128, or 0x80. Values outside 0 to 1 are held to that range, as
  // the next two lines show.
  EXPECT_EQ(FloatMakeColor(kClRed, 0.5f), 0x80FF0000u);
  EXPECT_EQ(FloatMakeColor(kClRed, 2), 0xFFFF0000u);
  EXPECT_EQ(FloatMakeColor(kClRed, -1), 0x00FF0000u);
  // NaN fails ordinary range comparisons and needs its own case: the result is opaque white,
  // whatever the colour.
  EXPECT_EQ(FloatMakeColor(kClRed, std::nanf("")), 0xFFFFFFFFu);
  // Percentages are held to 100 in the same way, and 20 % of 255 is 51, or 0x33.
  EXPECT_EQ(PercentMakeColor(150, kClRed), 0xFFFF0000u);
  EXPECT_EQ(PercentMakeColor(20, 0xFFFFFF), 0x33FFFFFFu);
}

} // namespace
} // namespace canvas_test
