// Fill brushes and stroke pens of the canvas: every brush kind laid out over the drawn
// rectangle and weakened by the draw's opacity, and the pen's width, dashes, caps and joins.

#include "tests/vector/graphics/kp_canvas_fixture.h"

#include "rtl/class_builder.h"

#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_registry.h"
#include "vector/graphics/kp_scene_services.h"

namespace canvas_test {
namespace {

using plat::gfx::alpha_of;
using plat::gfx::blue_of;
using plat::gfx::green_of;
using plat::gfx::red_of;

// Paints with whatever fill brush the canvas holds, so a test sets up the brush before calling
// this.
void Fill(TkpCanvas &canvas, const TkpRect &r, float opacity = 1) {
  canvas.FillRect(r, 0, 0, 0, opacity, plCornerRound);
}

// Makes the brush a gradient of just the given points. Clearing first matters, because points
// already in the list would otherwise mix with the new ones. Offsets run from 0 to 1 along the
// gradient.
void SetGradient(TkpBrush &brush, std::initializer_list<std::pair<TkpColor, float>> points) {
  brush.SetStyle(plBrushGradient);
  TkpGradientPoints *list = brush.Gradient()->Points();
  list->Clear();
  for (const auto &[color, offset] : points)
    list->AddPoint(color, offset);
}

// Other tests build on these defaults: they draw black lines without setting a stroke and compare
// with them after a restore.
TEST_F(CanvasTest, StartsWithSolidWhiteFillBlackStrokeAndNoThickness) {
  EXPECT_EQ(canvas->Fill()->Style(), plBrushSolid);
  EXPECT_EQ(canvas->Fill()->SolidColor(), kWhite);
  EXPECT_EQ(canvas->Stroke()->Style(), plBrushSolid);
  EXPECT_EQ(canvas->Stroke()->SolidColor(), kBlack);
  EXPECT_EQ(canvas->StrokeThickness(), 0);
  EXPECT_EQ(canvas->StrokeDash(), plDashSolid);
}

// 0.5 * 255 is 127.5 and must become 127, not 128. The colours are stored premultiplied: red 0x33
// is 51, and 51 * 127 / 255 gives about 25.
TEST_F(CanvasTest, OpacityScalesTheAlphaTruncating) {
  canvas->Fill()->SetSolidColor(0xFF336699u);
  Fill(*canvas, {0, 0, 4, 4}, 0.5f);
  const uint32_t p = At(1, 1);
  EXPECT_EQ(alpha_of(p), 0x7Fu);
  EXPECT_NEAR(red_of(p), 0x33 * 127 / 255, 1);
  EXPECT_NEAR(blue_of(p), 0x99 * 127 / 255, 1);
}

// The first fill has a visible brush and no opacity, the second full opacity and no brush. Neither
// may leave a pixel.
TEST_F(CanvasTest, NoneAndZeroOpacityDrawNothing) {
  Fill(*canvas, {0, 0, 4, 4}, 0);
  canvas->Fill()->SetStyle(plBrushNone);
  Fill(*canvas, {0, 0, 4, 4});
  EXPECT_EQ(DrawnCount(), 0);
}

// A single point spans no range, so its blue is ignored and the brush's own solid colour is used,
// still weakened by the opacity: 255 becomes 0x7F.
TEST_F(CanvasTest, AGradientOfOnePointFillsWithTheSolidColour) {
  SetGradient(*canvas->Fill(), {{kBlue, 0.3f}});
  canvas->Fill()->SetSolidColor(kGreen);
  Fill(*canvas, {0, 0, 4, 4}, 0.5f);
  EXPECT_EQ(At(1, 1), plat::gfx::premultiply(0x7F00FF00u));
}

// Over 20 rows the offsets 0.2 and 0.8 fall on rows 4 and 16. The centre of row 3 is at 3.5 / 20 =
// 0.175, before the first point, and that of row 16 at 0.825, after the last, so both show pure
// end colours. Row 8 lies between and mixes them.
TEST_F(CanvasTest, GradientEndsArePaddedWithTheEndColours) {
  SetGradient(*canvas->Fill(), {{kRed, 0.2f}, {kBlue, 0.8f}});
  Fill(*canvas, {0, 0, 1, 20}); // top to bottom by default
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(0, 3), kRed);
  EXPECT_EQ(At(0, 16), kBlue);
  EXPECT_EQ(At(0, 19), kBlue);
  EXPECT_GT(red_of(At(0, 8)), 0u);
  EXPECT_GT(blue_of(At(0, 8)), 0u);
}

TEST_F(CanvasTest, LinearGradientIsLaidOverTheDrawnRectangle) {
  SetGradient(*canvas->Fill(), {{kBlack, 0}, {kWhite, 1}});
  Fill(*canvas, {4, 10, 14, 20});
  // The middle of the first of ten rows is at 0.05, which gives a level near 13, and the last at
  // 0.95 near 242. A gradient measured from the canvas origin would miss both limits.
  EXPECT_LT(red_of(At(8, 10)), 20u); // starts at the rectangle's top
  EXPECT_GT(red_of(At(8, 19)), 230u);
  EXPECT_FALSE(Drawn(8, 9));
  canvas->Clear(0);
  // Start and stop are fractions of the drawn rectangle, not pixels: {1, 0} is its top right
  // corner whatever its width.
  canvas->Fill()->Gradient()->StartPosition()->SetPoint({0, 0});
  canvas->Fill()->Gradient()->StopPosition()->SetPoint({1, 0}); // left to right
  Fill(*canvas, {0, 0, 10, 2});
  EXPECT_LT(red_of(At(0, 0)), 20u);
  EXPECT_GT(red_of(At(9, 0)), 230u);
}

// Offset 0 lies on the rim and offset 1 in the centre, so the list reads from the outside in. The
// limit for the rim is loose because its pixel is neither exactly on the edge nor surely fully
// covered.
TEST_F(CanvasTest, RadialGradientColoursTheRimFirstAndTheCentreLast) {
  SetGradient(*canvas->Fill(), {{kRed, 0}, {kBlue, 1}});
  canvas->Fill()->Gradient()->SetStyle(plRadialGradient);
  Fill(*canvas, {0, 0, 20, 20});
  EXPECT_GT(blue_of(At(10, 10)), 200u);
  EXPECT_GT(red_of(At(10, 0)), 150u);
  EXPECT_FALSE(Drawn(0, 0)); // outside the ellipse
}

TEST_F(CanvasTest, EllipseGradientIsLaidOutLikeTheRectangles) {
  SetGradient(*canvas->Fill(), {{kBlack, 0}, {kWhite, 1}});
  canvas->FillEllipse({0, 0, 20, 20}, 1);
  // Well inside the ellipse, so no softened edge disturbs the exact comparison with the rectangle.
  const uint32_t in_ellipse = At(10, 5);
  canvas->Clear(0);
  Fill(*canvas, {0, 0, 20, 20});
  EXPECT_EQ(At(10, 5), in_ellipse);
}

TEST_F(CanvasTest, PatternBrushDrawsHatchTilesInItsColour) {
  canvas->Fill()->SetStyle(plBrushPattern);
  // The pattern number selects the hatch; with this one, rows 0 and 8 carry the lines and the rows
  // between stay transparent.
  canvas->Fill()->SetPatternStyle(0); // horizontal lines every 8 rows
  canvas->Fill()->SetPatternColor(kRed);
  Fill(*canvas, {0, 0, 16, 16});
  EXPECT_EQ(At(3, 0), kRed);
  EXPECT_EQ(At(3, 8), kRed);
  EXPECT_FALSE(Drawn(3, 1)); // a transparent background
}

// --- picture brushes -------------------------------------------------------------------------

class CanvasBitmapBrush : public CanvasTest {
protected:
  // A 2 x 1 picture: red, blue.
  void UsePicture(TkpWrapMode mode) {
    // This bitmap is gone when the method returns, while the tests draw afterwards, so they rely
    // on the brush not needing it any more.
    TkpBitmap picture(2, 1);
    picture.Bits()[0] = kRed;
    picture.Bits()[1] = kBlue;
    canvas->Fill()->SetStyle(plBrushBitmap);
    canvas->Fill()->Bitmap()->SetBitmap(&picture);
    canvas->Fill()->Bitmap()->SetWrapMode(mode);
  }
};

// Tiles are counted from the canvas origin and not from the rectangle: even columns are red, so a
// fill that begins at column 1 begins with blue.
TEST_F(CanvasBitmapBrush, TilesFromTheOrigin) {
  UsePicture(plWrapTile);
  Fill(*canvas, {1, 0, 5, 1});
  EXPECT_EQ(At(1, 0), kBlue);
  EXPECT_EQ(At(2, 0), kRed);
  EXPECT_EQ(At(4, 0), kRed);
  EXPECT_FALSE(Drawn(0, 0));
}

// The second tile is mirrored, giving red, blue, blue, red, so equal colours meet at the seam.
TEST_F(CanvasBitmapBrush, FlipsEveryOtherTile) {
  UsePicture(plWrapTileFlipX);
  Fill(*canvas, {0, 0, 4, 1});
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(At(1, 0), kBlue);
  EXPECT_EQ(At(2, 0), kBlue);
  EXPECT_EQ(At(3, 0), kRed);
}

// Two pixels spread over eight columns. The checks stay near the ends, because the colours may
// blend around the middle.
TEST_F(CanvasBitmapBrush, StretchCoversTheRectangleOnce) {
  UsePicture(plWrapTileStretch);
  Fill(*canvas, {0, 0, 8, 2});
  EXPECT_EQ(At(0, 0), kRed);
  EXPECT_EQ(red_of(At(1, 1)), 255u);
  EXPECT_EQ(blue_of(At(7, 1)), 255u);
  EXPECT_EQ(red_of(At(7, 1)), 0u);
}

TEST_F(CanvasBitmapBrush, HalfOpacityHalvesThePicture) {
  UsePicture(plWrapTile);
  Fill(*canvas, {0, 0, 4, 1}, 0.5f);
  // Half of 255 lies between 127 and 128, and the tolerance leaves the rounding open, unlike the
  // solid brush above, which must truncate.
  EXPECT_NEAR(alpha_of(At(0, 0)), 128, 1);
}

// The style is set but no picture is given, so the fill has to cope with a brush that has nothing
// to repeat.
TEST_F(CanvasBitmapBrush, AnEmptyPictureIsTransparent) {
  canvas->Fill()->SetStyle(plBrushBitmap);
  Fill(*canvas, {0, 0, 4, 4});
  EXPECT_EQ(DrawnCount(), 0);
}

// --- resource and visual brushes -------------------------------------------------------------

class TCanvasBrushResource : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TCanvasBrushResource, TComponent)
public:
  // Registers itself so that brushes can find it by name. The body runs after the members are
  // initialised, so the name and the brush are ready by then.
  TCanvasBrushResource() : TComponent(nullptr), m_brush(plBrushSolid, kRed) { AddResource(this); }
  // Takes the object out of the registry before its members go, or a later lookup could reach a
  // dead object.
  ~TCanvasBrushResource() override { RemoveResource(this); }
  bool Stored() const override { return true; }
  const std::string &ResourceName() const override { return m_name; }
  // Points into this object, which keeps ownership; the pointer is good for as long as the
  // resource lives.
  TkpBrush *ResourceBrush() override { return &m_brush; }
  TkpBrush m_brush;

private:
  // The name by which the test's brush looks this resource up.
  std::string m_name = "accent";
};

TAMSEL_PUBLISH(TCanvasBrushResource, b) {}

// Drawing itself resolves the name and changes the canvas's fill brush: afterwards its style is
// the pattern of the resource and no longer plBrushResource.
TEST_F(CanvasTest, AResourceBrushIsReplacedByTheBrushItNames) {
  TCanvasBrushResource resource;
  resource.m_brush.SetStyle(plBrushPattern);
  resource.m_brush.SetPatternStyle(0);
  resource.m_brush.SetPatternColor(kGreen);
  canvas->Fill()->SetStyle(plBrushResource);
  canvas->Fill()->Resource()->SetResourceName("accent");
  Fill(*canvas, {0, 0, 8, 8});
  EXPECT_EQ(canvas->Fill()->Style(), plBrushPattern);
  EXPECT_EQ(At(0, 0), kGreen);
}

TEST_F(CanvasTest, AnUnresolvedResourceBrushDrawsNothing) {
  canvas->Fill()->SetStyle(plBrushResource);
  canvas->Fill()->Resource()->SetResourceName("nothing");
  Fill(*canvas, {0, 0, 8, 8});
  EXPECT_EQ(DrawnCount(), 0);
  // When the lookup fails, the brush keeps its style, in contrast to the successful case above.
  EXPECT_EQ(canvas->Fill()->Style(), plBrushResource);
}

// Paints a visual object as the scene layer would: blue over everything, changing the stroke.
class TVisualPainter : public IkpSceneServices {
public:
  // Records what it was asked to paint and then disturbs the stroke and fill on purpose, so the
  // test can see whether the canvas restores them. The recorded object pointers are not owned.
  void PaintVisual(TComponent *v, TkpCanvas *c, const TkpRect &r, float opacity) override {
    visuals.push_back(v);
    painted.push_back({r, opacity});
    c->Stroke()->SetSolidColor(kGreen); // painting may change the stroke; it is put back
    c->SetStrokeThickness(5);
    c->Fill()->SetStyle(plBrushSolid);
    c->Fill()->SetSolidColor(kBlue);
    c->FillRect({0, 0, 20, 20}, 0, 0, 0, 1, plCornerRound); // clipped to the shape
  }
  std::vector<TComponent *> visuals;
  std::vector<std::pair<TkpRect, float>> painted;
};

TEST_F(CanvasTest, AVisualBrushPaintsItsObjectClippedToTheShape) {
  TLocal<TComponent> visual(nullptr);
  TVisualPainter services;
  // Declared after services, so it is destroyed first and the painter outlives its time as the
  // active service.
  const ScopedSceneServices scoped(services);
  canvas->Fill()->SetStyle(plBrushVisual);
  canvas->Fill()->Visual()->SetVisualObject(&visual);
  canvas->FillEllipse({0, 0, 10, 10}, 0.5f);
  const auto &painted = services.painted;
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(services.visuals[0], &visual);
  // The painter gets the bounding rectangle of the ellipse, and the clipping is the canvas's work.
  EXPECT_EQ(painted[0].first, (TkpRect{0, 0, 10, 10}));
  // The opacity is handed on and not applied by the canvas: the painter fills at 1, and the pixel
  // at (5, 5) is opaque blue.
  EXPECT_EQ(painted[0].second, 0.5f);
  EXPECT_EQ(At(5, 5), kBlue);
  EXPECT_FALSE(Drawn(0, 0));   // outside the ellipse
  EXPECT_FALSE(Drawn(15, 15)); // outside the rectangle
  EXPECT_EQ(canvas->Stroke()->SolidColor(), kBlack);
  EXPECT_EQ(canvas->StrokeThickness(), 0);
  EXPECT_EQ(canvas->Fill()->Style(), plBrushVisual); // the saved state came back
}

TEST_F(CanvasTest, AVisualBrushWithoutObjectDrawsNothingAndKeepsTheState) {
  canvas->Fill()->SetStyle(plBrushVisual);
  // A matrix that moves by (2, 2), so a draw that fails to put the state back would show in the
  // last check.
  canvas->SetMatrix({1, 0, 0, 0, 1, 0, 2, 2, 1});
  Fill(*canvas, {0, 0, 8, 8});
  canvas->FillPie(0, 0, 10, 10, 0, 90, 1);
  EXPECT_EQ(DrawnCount(), 0);
  // SaveCanvas returns the first slot, 0, only if both fills gave back whatever slots they used.
  // Saving takes a slot itself, so it comes after the draws.
  EXPECT_EQ(canvas->SaveCanvas(), 0u); // no slot left taken
  EXPECT_EQ(canvas->Matrix(), (TkpMatrix{1, 0, 0, 0, 1, 0, 2, 2, 1}));
}

// --- pens ------------------------------------------------------------------------------------

TEST_F(CanvasTest, ZeroThicknessStrokesOneSurfacePixel) {
  canvas->SetMatrix({3, 0, 0, 0, 3, 0, 0, 0, 1});
  // The scale of 3 turns y = 3.5 / 3 into 3.5, the middle of row 3. A line one surface pixel wide
  // covers just that row, while a thickness of 1 before scaling would reach rows 2 and 4 as well.
  canvas->DrawLine({0, 3.5f / 3}, {6, 3.5f / 3}, 1);
  EXPECT_EQ(At(10, 3), kBlack);
  EXPECT_FALSE(Drawn(10, 2));
  EXPECT_FALSE(Drawn(10, 4));
}

struct DashCase {
  TkpStrokeDash dash;
  // Dash and gap lengths in turn, beginning with a dash, in units of the stroke thickness.
  std::vector<float> pattern;
};
class CanvasDash : public CanvasTest, public testing::WithParamInterface<DashCase> {};

TEST_P(CanvasDash, KindsHaveTheirPatternsInMultiplesOfTheThickness) {
  canvas->SetStrokeDash(GetParam().dash);
  EXPECT_EQ(canvas->StrokeDashPattern(), GetParam().pattern);
  EXPECT_EQ(canvas->StrokeDashOffset(), 0);
  canvas->SetStrokeThickness(2);
  canvas->DrawLine({0, 1}, {20, 1}, 1);
  float at = 0;
  // Walks along the line piece by piece; even pieces are dashes and odd ones gaps. With {3, 1} and
  // thickness 2 the dash covers 0 to 6 and is probed at 1, and the gap covers 6 to 8 and is probed
  // at 7. The limit of 18 keeps the probe on a line of 20.
  for (size_t i = 0; i < GetParam().pattern.size() && at < 18; ++i) {
    const int x = static_cast<int>(at) + 1; // inside this dash or gap
    EXPECT_EQ(Drawn(x, 1), i % 2 == 0) << "piece " << i << " at " << x;
    at += GetParam().pattern[i] * 2;
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, CanvasDash,
                         testing::Values(DashCase{plDashDash, {3, 1}}, DashCase{plDashDot, {1, 1}},
                                         DashCase{plDashDashDot, {3, 1, 1, 1}},
                                         DashCase{plDashDashDotDot, {3, 1, 1, 1, 1, 1}}));

TEST_F(CanvasTest, DashSetterKeepsCustomPatternsAndIgnoresTheSameValue) {
  const float custom[] = {4, 2};
  // Also switches the dash kind to plDashCustom, which is why the next call counts as the same
  // value.
  canvas->SetCustomDash(custom, 1.5f);
  canvas->SetStrokeDash(plDashCustom); // the same value: nothing happens
  EXPECT_EQ(canvas->StrokeDashPattern(), (std::vector<float>{4, 2}));
  canvas->SetStrokeDash(plDashDash);
  // Coming back to plDashCustom does not bring {4, 2} back: the pattern of the kind before it
  // stays. To get a custom pattern again, SetCustomDash has to be called.
  canvas->SetStrokeDash(plDashCustom);
  EXPECT_EQ(canvas->StrokeDashPattern(), (std::vector<float>{3, 1}));
  // An unknown kind is stored as it is and leaves an empty pattern.
  canvas->SetStrokeDash(static_cast<TkpStrokeDash>(42));
  EXPECT_TRUE(canvas->StrokeDashPattern().empty());
  EXPECT_EQ(canvas->StrokeDash(), 42);
}

TEST_F(CanvasTest, RoundCapsReachBeyondTheEndPoints) {
  canvas->SetStrokeThickness(4);
  canvas->DrawLine({6, 4}, {12, 4}, 1);
  EXPECT_FALSE(Drawn(4, 4));
  canvas->SetStrokeCap(plCapRound);
  // Half the thickness of 4 is added at each end, so the line starts at 4 instead of 6. It lies
  // eight rows below the first, far enough that the two strokes do not overlap.
  canvas->DrawLine({6, 12}, {12, 12}, 1);
  EXPECT_TRUE(Drawn(4, 12));
}

TEST_F(CanvasTest, JoinsShapeTheCornersOfPolygons) {
  canvas->SetStrokeThickness(4);
  const TkpPolygon corner = {{2, 9}, {2, 3}, {9, 3}};
  canvas->DrawPath(nullptr, {}, 1); // nothing at all
  TkpPathData path;
  path.MoveTo({2, 9});
  path.LineTo({2, 3});
  path.LineTo({9, 3});
  canvas->SetStrokeJoin(plJoinMiter);
  // The stroke reaches 2 pixels beyond the rectangle, so its outer corner is at (0, 1).
  canvas->DrawRect({2, 3, 10, 10}, 0, 0, 0, 1, plCornerRound);
  EXPECT_EQ(At(0, 1), kBlack); // the miter fills the outer corner
  canvas->Clear(0);
  canvas->SetStrokeJoin(plJoinBevel);
  canvas->DrawRect({2, 3, 10, 10}, 0, 0, 0, 1, plCornerRound);
  // A bevel cuts straight from (0, 3) to (2, 1), which leaves this pixel outside. The canvas had
  // to be cleared first, since the miter had painted it.
  EXPECT_FALSE(Drawn(0, 1));
  (void)corner;
}

// Unlike a fill with a picture, which the opacity halves, the stroke keeps the full red of the
// picture at opacity 0.5.
TEST_F(CanvasTest, APictureStrokeIgnoresTheOpacity) {
  TkpBitmap picture(1, 1);
  picture.Bits()[0] = kRed;
  canvas->Stroke()->SetStyle(plBrushBitmap);
  canvas->Stroke()->Bitmap()->SetBitmap(&picture);
  canvas->SetStrokeThickness(2);
  canvas->DrawLine({0, 1}, {10, 1}, 0.5f);
  EXPECT_EQ(At(4, 1), kRed);
}

} // namespace
} // namespace canvas_test
