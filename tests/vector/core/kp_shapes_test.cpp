// Shapes on the offscreen host: the geometry each draws (recorded calls) and the pixels that
// land, the blurred round rectangle's cache, paths in their wrap modes with bad input, hit
// tests, paint boxes and streams.

#include "tests/vector/core/shape_fixture.h"

#include "rtl/class_info.h"
#include "vector/core/kp_blur.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_path_data.h"

#include <gtest/gtest.h>

namespace {

using core_testing::Near;
using core_testing::SameRect;
using core_testing::ShapeTest;

// The tests that compare with these two set no colours of their own: they are the stroke and the
// fill a new shape is expected to have.
constexpr TkpColor kBlack = 0xFF000000u, kFill = 0xFFE0E0E0u;

TEST_F(ShapeTest, ShapeRectIsInsetByHalfTheStroke) {
  auto *shape = Add<TkpRectangle>(0, 0, 40, 20);
  // Half of 4 is 2, taken off each side: 40 x 20 becomes 2..38 by 2..18.
  shape->SetStrokeThickness(4);
  EXPECT_EQ(shape->ShapeRect(), (TkpRect{2, 2, 38, 18}));
  // The thickness is still 4, but a stroke that is not painted takes no room, so the inset
  // disappears.
  shape->Stroke()->SetStyle(plBrushNone);
  EXPECT_EQ(shape->ShapeRect(), (TkpRect{0, 0, 40, 20}));
}

// One row of the table: the end points the recorded call must carry and two pixels that show where
// the stroke landed.
struct LineCase {
  TkpLineType type;
  TkpRect line;       // P1 and P2
  TkpPoint dark, off; // a pixel on the line and one beside it
};
class Lines : public ShapeTest, public testing::WithParamInterface<LineCase> {};

TEST_P(Lines, DrawAlongTheirEdgeOrDiagonal) {
  auto *line = Add<TkpLine>(0, 0, 100, 30);
  line->SetStrokeThickness(2);
  line->SetLineType(GetParam().type);
  const auto lines = Only(Record(), "DrawLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(SameRect(lines[0].rect, GetParam().line));
  // A line is still a shape with a fill brush, so the test makes sure that brush is never used on
  // it.
  EXPECT_TRUE(Only(Record(), "FillRect").empty()); // only the stroke
  EXPECT_TRUE(Near(Pixel(GetParam().dark.X, GetParam().dark.Y), kBlack, 40));
  EXPECT_EQ(Pixel(GetParam().off.X, GetParam().off.Y), 0u);
}
// A stroke of 2 insets the 100 x 30 object by 1, which gives the ends 1, 99 and 29. On the
// diagonal, x = 50 is halfway, so y = 1 + 28 / 2 = 15; the second probe lies ten pixels below. The
// straight lines reach only one unit to either side, far from probes at 6.
INSTANTIATE_TEST_SUITE_P(
    Shapes, Lines,
    testing::Values(LineCase{plLineHorizontal, {1, 1, 99, 1}, {50, 1}, {50, 6}},
                    LineCase{plLineVertical, {1, 1, 1, 29}, {1, 15}, {6, 15}},
                    LineCase{plLineNormal, {1, 1, 99, 29}, {50, 15}, {50, 25}}));

TEST_F(ShapeTest, ARectangleWithSomeSidesFillsUpToTheMissingLinesOuterEdge) {
  auto *rect = Add<TkpRectangle>(0, 0, 100, 50);
  rect->SetStrokeThickness(2);
  // With only the top stroked, the fill starts at y = 1, the middle of that line. On the other
  // three sides it runs out to 0, 100 and 50, where the outer edges of the missing lines would be;
  // otherwise a gap one pixel wide would remain.
  rect->SetSides(SideBit(plSideTop));
  const auto calls = Record();
  const auto fills = Only(calls, "FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (TkpRect{0, 1, 100, 50}));
  // The extension concerns the fill alone: ShapeRect keeps its inset on all four sides whatever
  // Sides says.
  EXPECT_EQ(rect->ShapeRect(), (TkpRect{1, 1, 99, 49}));
  EXPECT_TRUE(Near(Pixel(50, 1), kBlack, 40)); // the top is stroked
  EXPECT_EQ(Pixel(0, 25), kFill);              // the others are not
  EXPECT_EQ(Pixel(99, 25), kFill);
  EXPECT_EQ(Pixel(50, 49), kFill);
  rect->SetSides(AllSides);
  // Called for its painting, not for the calls it returns: Pixel must see the frame with all sides
  // stroked.
  Record();
  EXPECT_TRUE(Near(Pixel(0, 25), kBlack, 40));
  EXPECT_TRUE(Near(Pixel(50, 49), kBlack, 40));
}

TEST_F(ShapeTest, RectangleRadiiReachTheCanvas) {
  auto *rect = Add<TkpRectangle>(0, 0, 60, 40);
  // The two radii differ, so a mix-up of the axes on the way to the canvas would be noticed.
  rect->SetxRadius(8);
  rect->SetyRadius(5);
  const auto draws = Only(Record(), "DrawRect");
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_FLOAT_EQ(draws[0].x_radius, 8);
  EXPECT_FLOAT_EQ(draws[0].y_radius, 5);
  EXPECT_EQ(Pixel(0, 0), 0u); // the corner is round
  EXPECT_EQ(Pixel(30, 20), kFill);
}

struct RoundCase {
  float w, h, radius;
};
class RoundRects : public ShapeTest, public testing::WithParamInterface<RoundCase> {};

// A stroke of 2 takes 1 off each side, so 100 x 40 leaves 98 x 38 and the radius is 38 / 2 = 19.
// The turned case gives the same, which shows that the smaller side decides and not the height.
// For 30 x 30 it is 28 / 2 = 14.
TEST_P(RoundRects, UseHalfTheSmallerSideOfShapeRect) {
  auto *shape = Add<TkpRoundRect>(0, 0, GetParam().w, GetParam().h);
  shape->SetStrokeThickness(2);
  const auto fills = Only(Record(), "FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_FLOAT_EQ(fills[0].x_radius, GetParam().radius);
  EXPECT_FLOAT_EQ(fills[0].y_radius, GetParam().radius);
}
INSTANTIATE_TEST_SUITE_P(Shapes, RoundRects,
                         testing::Values(RoundCase{100, 40, 19}, RoundCase{40, 100, 19},
                                         RoundCase{30, 30, 14}));

TEST_F(ShapeTest, ABlurredRoundRectIsBlurredOnceIntoItsCache) {
  auto *shape = Add<TkpBlurRoundRect>(10, 10, 60, 40);
  shape->Fill()->SetSolidColor(0xFF2040C0u);
  Record();
  ASSERT_NE(shape->Cache(), nullptr);
  // The counter makes the caching visible: it must rise when a paint had to blur again and stand
  // still when the paint could reuse the bitmap.
  EXPECT_EQ(shape->Rebuilds(), 1);
  // What the cache must hold: the round rectangle inset by the radius 4 (Softness 0.3), blurred
  // with that radius.
  TkpBitmap expected(60, 40);
  TkpCanvas *canvas = expected.Canvas();
  ASSERT_NE(canvas, nullptr);
  canvas->BeginScene();
  canvas->Fill()->SetSolidColor(0xFF2040C0u);
  // The inset leaves 52 x 32 of the 60 x 40 bitmap, so the radius is half the smaller side, 32 / 2
  // = 16.
  canvas->FillRect({4, 4, 56, 36}, 16, 16, AllCorners, 1, plCornerRound);
  canvas->EndScene();
  // The blur reads and changes finished pixels, so it comes after EndScene.
  Blur(canvas, &expected, 4);
  // All 2400 pixels are compared exactly. The shape must therefore go through the same drawing and
  // the same blur as the code above, not merely look similar.
  EXPECT_TRUE(std::equal(expected.Bits(), expected.Bits() + 60 * 40, shape->Cache()->Bits()));
  // Probes are in scene coordinates and the shape starts at (10, 10). So (40, 30) is the middle of
  // the cache, still in full colour, while (14, 30) is its column 4, the edge of the inset
  // rectangle, where the blur leaves a partial alpha.
  EXPECT_EQ(Pixel(40, 30), 0xFF2040C0u);
  EXPECT_GT(Pixel(14, 30) >> 24, 0u);
  EXPECT_LT(Pixel(14, 30) >> 24, 0xFFu);

  Record();
  EXPECT_EQ(shape->Rebuilds(), 1); // plain repaints copy
  shape->Stroke()->SetStyle(plBrushSolid);
  Record();
  EXPECT_EQ(shape->Rebuilds(), 1); // a stroke change does not rebuild
  // Each change from here on gets a paint of its own, so every step of the counter can be traced
  // to one property: width, fill colour, corners, softness.
  shape->SetWidth(50);
  Record();
  EXPECT_EQ(shape->Rebuilds(), 2);
  EXPECT_EQ(shape->Cache()->Width(), 50);
  shape->Fill()->SetSolidColor(0xFF00FF00u);
  Record();
  EXPECT_EQ(shape->Rebuilds(), 3);
  shape->SetCorners(CornerBit(plCornerTopLeft));
  Record();
  EXPECT_EQ(shape->Rebuilds(), 4);
  shape->SetSoftness(0.5f);
  Record();
  EXPECT_EQ(shape->Rebuilds(), 5);
}

TEST_F(ShapeTest, ABlurredRoundRectOfNoOrHugeSizeDrawsNothing) {
  // Less than one pixel wide, and with a softness far beyond any usable radius. The size set
  // further down would need 1e18 pixels, so the shape has to give up before it asks for a bitmap.
  auto *shape = Add<TkpBlurRoundRect>(0, 0, 0.2f, 30);
  shape->SetSoftness(1e30f);
  EXPECT_TRUE(Only(Record(), "DrawBitmap").empty());
  shape->SetBounds(0, 0, 1e9f, 1e9f);
  EXPECT_TRUE(Only(Record(), "DrawBitmap").empty());
}

// --- paths ---------------------------------------------------------------------------------------

class Paths : public ShapeTest {
protected:
  // A path shape of W x H holding Text, without a stroke unless asked.
  TkpPath *PathShape(float w, float h, const char *text, bool stroke = false) {
    auto *path = Add<TkpPath>(0, 0, w, h);
    path->Data()->SetData(text);
    // Without a stroke the inset is gone too, so the expected rectangles can be given for the full
    // object.
    if (!stroke)
      path->Stroke()->SetStyle(plBrushNone);
    return path;
  }
};

// The rectangle is that of the first fill only; for tiles the count vouches for the rest.
struct WrapCase {
  TkpPathWrap wrap;
  TkpRect first; // where the first fill lands
  size_t fills;
};
class PathWraps : public Paths, public testing::WithParamInterface<WrapCase> {};

TEST_P(PathWraps, PlaceThePath) {
  // A 10 x 10 square at (20, 20). Fit does not enlarge it but centres it: (100 - 10) / 2 = 45.
  // Stretch ignores both its place and its proportions and fills the object.
  TkpPath *path = PathShape(100, 100, "M 20,20 L 30,20 L 30,30 L 20,30 Z");
  path->SetWrapMode(GetParam().wrap);
  const auto fills = Only(Record(), "FillPath");
  ASSERT_EQ(fills.size(), GetParam().fills);
  EXPECT_TRUE(SameRect(fills[0].rect, GetParam().first)) << fills[0].rect.Left;
}
INSTANTIATE_TEST_SUITE_P(Shapes, PathWraps,
                         testing::Values(WrapCase{plPathOriginal, {20, 20, 30, 30}, 1},
                                         WrapCase{plPathFit, {45, 45, 55, 55}, 1},
                                         WrapCase{plPathStretch, {0, 0, 100, 100}, 1},
                                         // Of the 11 x 11 tiles from (20, 20) on, 10 apart,
                                         // the 100 x 80 scene shows 8 columns and 6 rows.
                                         WrapCase{plPathTile, {20, 20, 30, 30}, 8 * 6}));

TEST_F(Paths, ABigPathIsFittedDownAndCentred) {
  // Bounds of 200 x 100 in a 40 x 40 object: the width demands a scale of 0.2, which makes 40 x
  // 20, and centring leaves (40 - 20) / 2 = 10 above and below.
  TkpPath *path = PathShape(40, 40, "M 0,0 L 200,0 L 200,100 Z");
  path->SetWrapMode(plPathFit);
  const auto fills = Only(Record(), "FillPath");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_TRUE(SameRect(fills[0].rect, {0, 10, 40, 30}));
}

TEST_F(Paths, TilesOfAPathWithoutWidthDrawNothing) {
  // The tile step across would be 0 here, so stepping by it would never reach the right edge. The
  // stroke is left on because a path without area is visible only through it; without a stroke the
  // check would prove nothing.
  TkpPath *path = PathShape(100, 80, "M 5,0 L 5,10", true);
  path->SetWrapMode(plPathTile);
  EXPECT_TRUE(Only(Record(), "DrawPath").empty());
}

TEST_F(Paths, TinyTilesOnAHugeObjectCostOnlyTheVisibleOnes) {
  // Laying out every tile would mean 1e12 of them, so the loop has to start and stop at the
  // visible part.
  TkpPath *path = PathShape(1e6f, 1e6f, "M 0,0 L 1,0 L 1,1 Z");
  path->SetWrapMode(plPathTile);
  const auto fills = Only(Record(), "FillPath");
  EXPECT_EQ(fills.size(), 100u * 80u);        // the tiles the 100 x 80 scene shows
  path->Position()->SetPoint({-5e5f, -5e5f}); // the middle of the object on screen
  const auto middle = Only(Record(), "FillPath");
  // Far from the origin the visible range need not fall exactly on tile edges, so one extra tile
  // is allowed on each side. The lower bound rules out passing by drawing nothing.
  EXPECT_LE(middle.size(), 102u * 82u);
  EXPECT_GT(middle.size(), 0u);
}

TEST_F(Paths, AnEmptyPathDrawsNothing) {
  PathShape(50, 50, "");
  EXPECT_TRUE(Only(Record(), "FillPath").empty());
}

TEST_F(Paths, HitsFollowTheStretchedOutlineWhateverTheWrapMode) {
  // A triangle over the left half: its bounds stretch over the whole object.
  TkpPath *path = PathShape(100, 80, "M 0,0 L 10,0 L 0,10 Z");
  path->SetWrapMode(plPathOriginal);
  DrawAll();
  // Stretched, the slanted edge runs from (100, 0) to (0, 80). For (10, 10), 10/100 + 10/80 is
  // about 0.23, below 1 and so inside; for (90, 70) the sum is about 1.78, outside. In its
  // original size the triangle would miss (10, 10) as well, which shows that the wrap mode plays
  // no part.
  EXPECT_TRUE(path->PointInObject(10, 10));
  EXPECT_FALSE(path->PointInObject(90, 70)); // inside the rectangle, outside the triangle
  path->Data()->SetData("");
  EXPECT_TRUE(path->PointInObject(90, 70)); // without a path, the rectangle decides
}

TEST_F(ShapeTest, APaintBoxCallsItsHandlerWithTheCanvas) {
  auto *box = Add<TkpPaintBox>(10, 10, 20, 20);
  TkpCanvas *seen = nullptr;
  // The handler draws in the box's own coordinates: its 5 x 5 square lands at 10..15 in the scene.
  // So (12, 12) is painted, and (20, 20), though within the box, stays empty.
  box->OnPaint = TkpPaintEvent::FromFunction([&](TObject *sender, TkpCanvas *canvas) {
    EXPECT_EQ(sender, box);
    seen = canvas;
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(0xFF0000FFu);
    canvas->FillRect({0, 0, 5, 5}, 0, 0, AllCorners, 1, plCornerRound);
  });
  DrawAll();
  EXPECT_EQ(seen, scene->GetCanvas());
  EXPECT_EQ(Pixel(12, 12), 0xFF0000FFu);
  EXPECT_EQ(Pixel(20, 20), 0u);
  box->OnPaint = {};
  DrawAll(); // without a handler nothing is drawn
}

// --- streams -------------------------------------------------------------------------------------

TEST_F(ShapeTest, SidesAreWrittenOnlyWhenSomeAreMissing) {
  auto *rect = new TkpRectangle(nullptr);
  std::string text = core_testing::WriteText(rect);
  EXPECT_FALSE(core_testing::Contains(text, "Sides")) << text;
  EXPECT_TRUE(core_testing::Contains(text, "xRadius = 0")) << text; // always written
  // An empty set has to be written out. If it were left off like the default, reading would give
  // all sides back.
  rect->SetSides(0);
  text = core_testing::WriteText(rect);
  EXPECT_TRUE(core_testing::Contains(text, "Sides = []")) << text;
  // A new rectangle starts with all sides, so a 0 in the copy can only come from the text.
  auto *copy = new TkpRectangle(nullptr);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  EXPECT_EQ(copy->Sides(), 0u);
  rect->Free();
  copy->Free();
}

TEST_F(ShapeTest, APathStreamsItsPointsAndWrapMode) {
  auto *path = new TkpPath(nullptr);
  path->Data()->SetData("M 0,0 L 10,0 L 10,10 Z");
  path->SetWrapMode(plPathTile);
  const std::string text = core_testing::WriteText(path);
  auto *copy = new TkpPath(nullptr);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  // Compares the path data as each object gives it out, so the points must survive both the
  // writing and the parsing.
  EXPECT_EQ(copy->Data()->Data(), path->Data()->Data());
  EXPECT_EQ(copy->WrapMode(), plPathTile);
  path->Free();
  copy->Free();
}

} // namespace
