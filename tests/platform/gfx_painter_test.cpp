// The painter: saved states in any order, transforms, clips combined from rectangles and paths,
// paints (solid, gradients, path gradients, pictures with wrap modes, hatches), pens (dashes,
// caps, joins, hairlines, inset), pictures and text, probed pixel by pixel.

#include "platform/gfx/color.h"
#include "platform/gfx/painter.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <span>
#include <string>

namespace plat::gfx {
namespace {

// Pixels are 32-bit with alpha in the top byte. All three colours are opaque, so their
// premultiplied form equals the plain one and a fully covered pixel can be compared with them
// exactly.
constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kGreen = 0xFF00FF00u;

// Each test gets its own transparent buffer and a painter with identity transform and open clip.
// The buffer is declared before the painter because members are destroyed in reverse order, so the
// painter goes first and never outlives the pixels it draws into.
class PainterTest : public testing::Test {
protected:
  explicit PainterTest(int w = 20, int h = 20) : buffer(w, h) {
    // The painter draws through a view of the buffer, so at() sees each result at once, without a
    // flush or a copy back.
    painter = make_painter(mutable_view(buffer));
  }
  uint32_t at(int x, int y) const { return buffer.at(x, y); }
  Path rect_path(double l, double t, double r, double b) {
    Path p;
    p.add_rect({l, t, r, b});
    return p;
  }

  PixelBuffer buffer;
  std::unique_ptr<Painter> painter;
};

TEST_F(PainterTest, FillsWholePixelsOfAnAlignedRectangleExactly) {
  // Rectangles are given as left, top, right, bottom, with right and bottom outside: 2..6 by 3..8
  // fills columns 2 to 5 and rows 3 to 7, which is why 6 and 8 are probed as empty.
  painter->fill_rect({2, 3, 6, 8}, SolidPaint{kRed});
  EXPECT_EQ(at(2, 3), kRed);
  EXPECT_EQ(at(5, 7), kRed);
  EXPECT_EQ(at(6, 7), 0u);
  EXPECT_EQ(at(5, 8), 0u);
  EXPECT_EQ(at(1, 3), 0u);
}

TEST_F(PainterTest, AntialiasesHalfCoveredPixelsUnlessSwitchedOff) {
  // The left edge at 2.5 covers half of pixel 2, so its alpha should be near 128. The bounds of
  // 100 and 160 leave room for how the coverage is sampled.
  painter->fill_rect({2.5, 0, 6, 2}, SolidPaint{kRed});
  const uint32_t edge = at(2, 0);
  EXPECT_GT(alpha_of(edge), 100u);
  EXPECT_LT(alpha_of(edge), 160u);
  painter->set_antialias(false);
  painter->fill_rect({2.5, 4, 6, 6}, SolidPaint{kBlue});
  // The edge runs exactly through the centre of pixel 2, so either answer is accepted. What must
  // not appear without antialiasing is a value in between.
  EXPECT_TRUE(alpha_of(at(2, 4)) == 0 || alpha_of(at(2, 4)) == 255);
}

TEST_F(PainterTest, ClearSetsEveryPixelIgnoringClipAndTransform) {
  painter->intersect_clip({0, 0, 2, 2});
  painter->set_transform(Affine::scaling(2, 2));
  // The argument has straight alpha while the buffer holds premultiplied pixels, hence the
  // conversion in the check. Pixel (19, 19) lies far outside the 2 x 2 clip, so it changes only if
  // the clip is ignored.
  painter->clear(0x80FF0000u);
  EXPECT_EQ(at(19, 19), premultiply(0x80FF0000u));
}

TEST_F(PainterTest, TransformMovesAndScalesShapes) {
  // The operand of then() is applied second: x becomes 2x + 4, so 0..2 lands on 4..8, and y lands
  // on 0..4. In the other order the offset would be doubled as well and the shape would start at
  // 8.
  painter->set_transform(Affine::scaling(2, 2).then(Affine::translation(4, 0)));
  painter->fill_rect({0, 0, 2, 2}, SolidPaint{kRed});
  EXPECT_EQ(at(4, 0), kRed);
  EXPECT_EQ(at(7, 3), kRed);
  EXPECT_EQ(at(8, 0), 0u);
  EXPECT_EQ(at(3, 0), 0u);
}

TEST_F(PainterTest, PrependedTransformAppliesFirst) {
  painter->set_transform(Affine::translation(10, 0));
  // The scale goes in front of the translation already set. Appended instead, it would double the
  // offset too, and x 1 would land on 22, off the surface.
  painter->prepend_transform(Affine::scaling(2, 1));
  painter->fill_rect({1, 0, 2, 1}, SolidPaint{kRed}); // x 1..2 -> 2..4 -> 12..14
  EXPECT_EQ(at(12, 0), kRed);
  EXPECT_EQ(at(13, 0), kRed);
  EXPECT_EQ(at(14, 0), 0u);
  EXPECT_EQ(at(11, 0), 0u);
}

// The range is judged on surface coordinates, after the transform: in the second fill 10 * 1e6
// gives 1e7, although the rectangle itself is small. A shape out of range is skipped whole, not
// cut down to its visible part, so pixel (5, 5) stays empty.
TEST_F(PainterTest, ShapesBeyondTheDrawableRangeAreLeftOut) {
  painter->fill_rect({-1e7, 0, 10, 10}, SolidPaint{kRed});
  painter->set_transform(Affine::scaling(1e6, 1));
  painter->fill_rect({0, 0, 10, 10}, SolidPaint{kRed});
  EXPECT_EQ(at(5, 5), 0u);
  // An empty brace is the identity, so the next rectangle reaches the surface unscaled.
  painter->set_transform({});
  painter->fill_rect({-1e5, 0, 10, 10}, SolidPaint{kRed}); // large, but drawable
  EXPECT_EQ(at(5, 5), kRed);
}

TEST_F(PainterTest, SingularTransformDrawsNothing) {
  // A scale of 0 in x squeezes the rectangle into a line without area and has no inverse to map
  // pixels back through. The painter must accept that and leave the surface alone.
  painter->set_transform(Affine::scaling(0, 1));
  painter->fill_rect({0, 0, 10, 10}, SolidPaint{kRed});
  EXPECT_EQ(at(0, 0), 0u);
}

// --- saved states ----------------------------------------------------------------------------

TEST_F(PainterTest, SavedStatesRestoreInAnyOrder) {
  painter->set_transform(Affine::translation(1, 0));
  const int first = painter->save();
  painter->intersect_clip({0, 0, 5, 5});
  painter->set_transform(Affine::translation(2, 0));
  // This state holds the second transform together with the clip, which was fixed in surface
  // pixels when it was set: 0..5 moved by 1 gives 1..6.
  const int second = painter->save();
  painter->set_transform(Affine::translation(3, 0));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);

  // Saved states are independent slots and not a stack, so restoring an older one leaves later
  // ones in place.
  ASSERT_TRUE(painter->restore(first)); // the older state first
  EXPECT_EQ(painter->transform(), Affine::translation(1, 0));
  EXPECT_EQ(painter->clip_bounds(), (IntRect{0, 0, 20, 20}));
  ASSERT_TRUE(painter->restore(second)); // the newer one is still there
  EXPECT_EQ(painter->transform(), Affine::translation(2, 0));
  EXPECT_EQ(painter->clip_bounds(), (IntRect{1, 0, 6, 5})); // set under the first transform
  // A successful restore uses up its id, so a second try with the same one returns false and
  // changes no count.
  EXPECT_FALSE(painter->restore(second));
  EXPECT_EQ(painter->saved_count(), 0);
}

// Ids are slot numbers. With 0 and 1 taken, restoring 0 frees that slot, the next save gets 0
// again and the one after gets 2. A caller must therefore forget an id once it is restored,
// because it may soon name another state.
TEST_F(PainterTest, RestoredIdsAreReusedLowestFirst) {
  const int a = painter->save();
  const int b = painter->save();
  painter->restore(a);
  EXPECT_EQ(painter->save(), a);
  EXPECT_EQ(painter->save(), b + 1);
  // Ids that are not in use, negative ones included, are refused by the return value.
  EXPECT_FALSE(painter->restore(-1));
  EXPECT_FALSE(painter->restore(99));
}

TEST_F(PainterTest, AutoRestoreUndoesTheScope) {
  {
    // The guard saves on construction and restores at the closing brace of the block. It also
    // gives back its slot, which is why the count is 0 afterwards.
    Painter::AutoRestore guard(*painter);
    painter->set_transform(Affine::scaling(3, 3));
    painter->intersect_clip({0, 0, 1, 1});
  }
  EXPECT_TRUE(painter->transform().is_identity());
  EXPECT_FALSE(painter->clip_empty());
  EXPECT_EQ(painter->saved_count(), 0);
}

// --- clip ------------------------------------------------------------------------------------

struct ClipCase {
  const char *name;
  // A plain function pointer, so the lambdas in the table cannot capture anything. Each runs on a
  // new painter whose clip is still open.
  void (*apply)(Painter &);
  // "Drawn" means exactly kRed. A partly covered pixel would count as not drawn, so probes have to
  // keep clear of antialiased edges.
  std::vector<std::pair<IntPoint, bool>> probes; // pixel, drawn
};

class PainterClip : public PainterTest, public testing::WithParamInterface<ClipCase> {};

TEST_P(PainterClip, LetsThroughOnlyItsArea) {
  GetParam().apply(*painter);
  // The fill is as large as the surface, so the clip alone decides which probes turn red. A case
  // that changes the transform must put it back or choose probes that the moved fill still
  // reaches.
  painter->fill_rect({0, 0, 20, 20}, SolidPaint{kRed});
  for (const auto &[p, drawn] : GetParam().probes)
    EXPECT_EQ(at(p.x, p.y) == kRed, drawn) << GetParam().name << " at " << p.x << "," << p.y;
}

// Does the same as the fixture's rect_path, as a free function, because the captureless lambdas
// below have no fixture to call it on.
Path Square(double l, double t, double r, double b) {
  Path p;
  p.add_rect({l, t, r, b});
  return p;
}

INSTANTIATE_TEST_SUITE_P(
    Combining, PainterClip,
    testing::Values(
        ClipCase{"union of rectangles",
                 [](Painter &p) {
                   // The array ends with this lambda, before the fill happens, so the painter has
                   // to keep its own copy of the rectangles.
                   const RectF rects[] = {{0, 0, 4, 4}, {10, 10, 14, 14}};
                   p.set_clip_rects(rects);
                 },
                 {{{1, 1}, true}, {{12, 12}, true}, {{6, 6}, false}}},
        ClipCase{"no rectangles hide everything",
                 [](Painter &p) { p.set_clip_rects({}); },
                 {{{1, 1}, false}, {{12, 12}, false}}},
        ClipCase{"intersection",
                 [](Painter &p) {
                   // Successive calls narrow the clip: 0..10 and 5..15 leave 5..10. Pixel (3, 3)
                   // is only in the first square and (12, 12) only in the second.
                   p.intersect_clip({0, 0, 10, 10});
                   p.intersect_clip({5, 5, 15, 15});
                 },
                 {{{7, 7}, true}, {{3, 3}, false}, {{12, 12}, false}}},
        ClipCase{"exclusion leaves a hole",
                 [](Painter &p) {
                   // Starts from the open clip, so everything around the 5..10 square must stay
                   // visible, on all sides of the hole and not just in front of it.
                   p.exclude_clip({5, 5, 10, 10});
                 },
                 {{{7, 7}, false}, {{3, 3}, true}, {{12, 7}, true}, {{7, 12}, true}}},
        ClipCase{"exclusion from a union",
                 [](Painter &p) {
                   // The rectangles touch at x 10 and the hole from 8 to 12 crosses that seam, so
                   // both have to be cut. Pixels (9, 3) and (11, 3) probe one side each.
                   const RectF rects[] = {{0, 0, 10, 10}, {10, 0, 20, 10}};
                   p.set_clip_rects(rects);
                   p.exclude_clip({8, 2, 12, 4});
                 },
                 {{{9, 3}, false}, {{11, 3}, false}, {{9, 5}, true}, {{15, 15}, false}}},
        ClipCase{"path intersected with rectangles",
                 [](Painter &p) {
                   // Mixes both kinds of clip. The circle has radius 10 around (10, 10): (15, 10)
                   // is inside it but cut by the rectangle, and (0, 0) is inside the rectangle but
                   // outside the circle.
                   p.intersect_clip({0, 0, 10, 20});
                   Path circle;
                   circle.add_ellipse({0, 0, 20, 20});
                   p.clip_path(circle, FillRule::Winding, ClipOp::Intersect);
                 },
                 {{{5, 10}, true}, {{15, 10}, false}, {{0, 0}, false}}},
        ClipCase{"path excluded",
                 [](Painter &p) {
                   p.clip_path(Square(5, 5, 15, 15), FillRule::Winding, ClipOp::Exclude);
                 },
                 {{{10, 10}, false}, {{2, 2}, true}}},
        ClipCase{"paths united",
                 [](Painter &p) {
                   // Replace comes first because the clip starts open; uniting with an open clip
                   // would leave the whole surface visible.
                   p.clip_path(Square(0, 0, 5, 5), FillRule::Winding, ClipOp::Replace);
                   p.clip_path(Square(15, 15, 20, 20), FillRule::Winding, ClipOp::Unite);
                 },
                 {{{2, 2}, true}, {{17, 17}, true}, {{10, 10}, false}}},
        ClipCase{"even-odd hole",
                 [](Painter &p) {
                   // The centre lies inside both rectangles, an even count, so the even-odd rule
                   // leaves it out. The winding rule would keep it, as both rectangles run the
                   // same way round.
                   Path ring = Square(0, 0, 20, 20);
                   ring.add_rect({5, 5, 15, 15});
                   p.clip_path(ring, FillRule::EvenOdd, ClipOp::Replace);
                 },
                 {{{2, 2}, true}, {{10, 10}, false}}},
        ClipCase{"rotated rectangle becomes coverage",
                 [](Painter &p) {
                   // Turned by 45 degrees, the 6 x 6 square becomes a diamond with its top corner
                   // at (10, 0), widest near y 4.2, where it spans about x 5.8 to 14.2. No
                   // whole-pixel rectangles describe that shape.
                   p.set_transform(
                       Affine::rotation(std::numbers::pi / 4).then(Affine::translation(10, 0)));
                   p.intersect_clip({0, 0, 6, 6});
                   // Back to the identity, so that the fill covers the whole surface and only the
                   // clip carries the turn.
                   p.set_transform({});
                 },
                 {{{10, 3}, true}, {{2, 2}, false}, {{18, 2}, false}}},
        ClipCase{"clip stays where it was set",
                 [](Painter &p) {
                   // The clip is kept in surface pixels. Had it followed the later translation it
                   // would cover 10..15, and (12, 12), which the moved fill does reach, would be
                   // drawn.
                   p.intersect_clip({0, 0, 5, 5});
                   p.set_transform(Affine::translation(10, 10));
                 },
                 {{{12, 12}, false}}},
        ClipCase{"reset",
                 [](Painter &p) {
                   p.intersect_clip({0, 0, 1, 1});
                   p.reset_clip();
                 },
                 {{{12, 12}, true}}}),
    [](const testing::TestParamInfo<ClipCase> &case_info) {
      // GoogleTest accepts only letters, digits and underscores in these names, so "even-odd hole"
      // becomes even_odd_hole. Names in the table must still differ after this replacement, since
      // duplicates are rejected.
      std::string name = case_info.param.name;
      for (char &c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
          c = '_';
      return name;
    });

TEST_F(PainterTest, ClipCoverageIsSavedWithTheState) {
  // Saved while the clip is still open, so after the restore pixel (8, 8) must report full
  // coverage, 255, again.
  const int id = painter->save();
  painter->clip_path(rect_path(0, 0, 4, 4), FillRule::Winding, ClipOp::Replace);
  EXPECT_EQ(painter->clip_coverage(2, 2), 255);
  EXPECT_EQ(painter->clip_coverage(8, 8), 0);
  painter->restore(id);
  EXPECT_EQ(painter->clip_coverage(8, 8), 255);
}

// --- paints ----------------------------------------------------------------------------------

TEST_F(PainterTest, LinearGradientRunsFromStartToEndAndReflects) {
  // Colours are taken at pixel centres. Pixel 0 sits at 0.5 of 10, giving 0.05 * 255, about 13;
  // pixel 5 gives about 140 and pixel 9 about 242. Beyond the end the ramp runs backwards without
  // any setting: pixel 10 mirrors pixel 9, and pixel 19 mirrors pixel 0.
  LinearGradientPaint g;
  g.start = {0, 0};
  g.end = {10, 0};
  g.stops = {{0xFF000000u, 0}, {0xFFFFFFFFu, 1}};
  painter->fill_rect({0, 0, 20, 1}, g);
  EXPECT_LT(red_of(at(0, 0)), 20u);
  EXPECT_GT(red_of(at(9, 0)), 230u);
  EXPECT_NEAR(red_of(at(5, 0)), 140, 20);
  EXPECT_GT(red_of(at(10, 0)), 230u); // mirrored beyond the end
  EXPECT_LT(red_of(at(19, 0)), 20u);
}

TEST_F(PainterTest, GradientWithoutDirectionDrawsNothing) {
  LinearGradientPaint g;
  // With equal ends there is no line to project a pixel on, and the position would be a division
  // by zero. The fill is dropped as a whole instead of taking one of the stop colours.
  g.start = g.end = {5, 5};
  g.stops = {{kRed, 0}, {kBlue, 1}};
  painter->fill_rect({0, 0, 20, 20}, g);
  EXPECT_EQ(at(5, 5), 0u);
}

TEST_F(PainterTest, RadialGradientColoursRimFirstAndCentreLast) {
  RadialGradientPaint g;
  // The shape maps the unit circle to the gradient's ellipse, here radius 10 around (10, 10).
  // Position 0 is the rim and 1 the centre, so pixel (10, 1), about 8.5 from the centre, is still
  // some 85 percent red. The corner pixel is about 13.4 away and stays empty.
  g.shape = Affine::scaling(10, 10).then(Affine::translation(10, 10));
  g.stops = {{kRed, 0}, {kBlue, 1}};
  painter->fill_rect({0, 0, 20, 20}, g);
  EXPECT_GT(blue_of(at(10, 10)), 200u);
  EXPECT_GT(red_of(at(10, 1)), 150u);
  EXPECT_EQ(at(0, 0), 0u); // outside the rim
}

TEST_F(PainterTest, PathGradientBlendsFromBoundaryToCentre) {
  PathGradientPaint g;
  // Position 0 lies on the boundary and 1 at the centre point. The centre of pixel (5, 10) is 5.5
  // of the 10 units in from the left edge, so green is about 140 and red about 115, both within
  // the tolerance around 128.
  g.boundary = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
  g.center = {10, 10};
  g.stops = {{kRed, 0}, {kGreen, 1}};
  painter->fill_rect({0, 0, 20, 20}, g);
  EXPECT_GT(green_of(at(10, 10)), 200u);
  EXPECT_GT(red_of(at(0, 10)), 200u);
  EXPECT_GT(red_of(at(19, 19)), 200u);
  const uint32_t half = at(5, 10);
  EXPECT_NEAR(red_of(half), 128, 30);
  EXPECT_NEAR(green_of(half), 128, 30);
}

class PainterWrap : public PainterTest,
                    public testing::WithParamInterface<std::pair<Wrap, std::array<uint32_t, 4>>> {};

// A 2 x 1 picture (red, blue) tiled from the origin: pixels 0..3 of the first row and pixel 0 of
// the second tile row show each wrap mode.
TEST_P(PainterWrap, RepeatsThePictureAsTheModeSays) {
  PixelBuffer picture(2, 1);
  picture.at(0, 0) = kRed;
  picture.at(1, 0) = kBlue;
  ImagePaint paint;
  // The paint receives a view, so the picture has to stay alive until the fill is done.
  paint.pixels = picture.view();
  paint.wrap = GetParam().first;
  // Nearest takes one source pixel unmixed, which allows exact comparison. A smoothing filter
  // would blend red and blue where they meet.
  paint.filter = Filter::Nearest;
  painter->fill_rect({0, 0, 4, 2}, paint);
  const auto &want = GetParam().second;
  EXPECT_EQ(at(0, 0), want[0]);
  EXPECT_EQ(at(1, 0), want[1]);
  EXPECT_EQ(at(2, 0), want[2]);
  EXPECT_EQ(at(3, 0), want[3]);
}

// A vertical flip does not show in the first row, so TileFlipX and TileFlipXY expect the same
// values there. Clamp leaves pixels beyond the picture transparent; it does not repeat the edge
// colour.
INSTANTIATE_TEST_SUITE_P(
    Modes, PainterWrap,
    testing::Values(std::pair{Wrap::Tile, std::array{kRed, kBlue, kRed, kBlue}},
                    std::pair{Wrap::TileFlipX, std::array{kRed, kBlue, kBlue, kRed}},
                    std::pair{Wrap::TileFlipXY, std::array{kRed, kBlue, kBlue, kRed}},
                    std::pair{Wrap::Clamp, std::array{kRed, kBlue, 0u, 0u}}));

TEST_F(PainterTest, FlipYMirrorsEveryOtherTileRow) {
  PixelBuffer picture(1, 2);
  picture.at(0, 0) = kRed;
  picture.at(0, 1) = kBlue;
  ImagePaint paint;
  paint.pixels = picture.view();
  // The picture is two rows high. The second tile is upside down, so the column reads red, blue,
  // blue, red, and the blue rows meet at the seam.
  paint.wrap = Wrap::TileFlipY;
  paint.filter = Filter::Nearest;
  painter->fill_rect({0, 0, 1, 4}, paint);
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(0, 1), kBlue);
  EXPECT_EQ(at(0, 2), kBlue);
  EXPECT_EQ(at(0, 3), kRed);
}

TEST_F(PainterTest, PictureFillAtHalfOpacityHalvesAlpha) {
  PixelBuffer picture(1, 1, kRed);
  ImagePaint paint;
  paint.pixels = picture.view();
  // Pixels are premultiplied, so opacity scales colour and alpha alike: 255 * 0.5 is 127.5 for
  // both, and the tolerance of 1 allows either rounding.
  paint.opacity = 0.5f;
  painter->fill_rect({0, 0, 4, 4}, paint);
  EXPECT_NEAR(alpha_of(at(1, 1)), 128, 1);
  EXPECT_NEAR(red_of(at(1, 1)), 128, 1);
}

TEST_F(PainterTest, HatchTilesStayOnTheSurfaceGrid) {
  HatchPaint hatch{0, kRed, 0}; // horizontal: the top row of every 8 x 8 tile
  painter->set_transform(Affine::translation(0.0, 3.0));
  // The translation of 3 moves y -3..13 to surface rows 0..16, two whole tiles. The lines must
  // appear in rows 0 and 8; a pattern that moved with the transform would put them in rows 3 and
  // 11.
  painter->fill_rect({0, -3, 16, 13}, hatch);
  EXPECT_EQ(at(3, 0), kRed);
  EXPECT_EQ(at(3, 8), kRed);
  EXPECT_EQ(at(3, 1), 0u);
}

// --- pens ------------------------------------------------------------------------------------

TEST_F(PainterTest, HairlineIsOnePixelWideWhateverTheScale) {
  Pen pen;
  // Width 0 asks for one surface pixel whatever the transform. The line's y is chosen so that the
  // stroke covers row 10 exactly, and the neighbouring rows must then be empty without any soft
  // edge.
  pen.width = 0;
  painter->set_transform(Affine::scaling(4, 4));
  Path line;
  line.move_to(0, 2.625); // surface y 10.5: the centre of row 10
  line.line_to(5, 2.625);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  EXPECT_EQ(at(5, 10), kRed);
  EXPECT_EQ(at(5, 9), 0u);
  EXPECT_EQ(at(5, 11), 0u);
}

TEST_F(PainterTest, DashesAreInMultiplesOfTheWidthAndRestartPerFigure) {
  Pen pen;
  pen.width = 2;
  pen.dashes = {2, 1}; // 4 on, 2 off
  Path lines;
  // At width 2 each line covers its own two rows, so the figures do not mix. The first has dashes
  // at 0..4 and 6..10. The second starts at x 1, so its dash covers 1..5 and pixel 5 falls in the
  // gap.
  lines.move_to(0, 1);
  lines.line_to(12, 1);
  lines.move_to(1, 5);
  lines.line_to(12, 5);
  painter->stroke_path(lines, pen, SolidPaint{kRed});
  EXPECT_EQ(at(0, 1), kRed);
  EXPECT_EQ(at(3, 1), kRed);
  EXPECT_EQ(at(4, 1), 0u);
  EXPECT_EQ(at(5, 1), 0u);
  EXPECT_EQ(at(6, 1), kRed);
  EXPECT_EQ(at(1, 5), kRed); // the second figure starts with a dash
  EXPECT_EQ(at(5, 5), 0u);
}

TEST_F(PainterTest, BadDashesDrawSolid) {
  Pen pen;
  pen.width = 2;
  // A pattern that adds up to zero never advances along the line, and a negative length has no
  // meaning. Both are ignored in favour of a solid stroke, so the line neither vanishes nor loops
  // for ever.
  pen.dashes = {0, 0};
  Path line;
  line.move_to(0, 1);
  line.line_to(12, 1);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  pen.dashes = {1, -1};
  // A new path, so that the second stroke does not draw the first line again and hide a failure in
  // row 1.
  line = Path();
  line.move_to(0, 5);
  line.line_to(12, 5);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  for (int x = 0; x < 12; ++x) {
    EXPECT_EQ(at(x, 1), kRed);
    EXPECT_EQ(at(x, 5), kRed);
  }
}

// The back end walks dashes in user units, one period after another; patterns with more
// periods than could ever show are drawn solid, so a stroke ends however fine its dashes are
// or however flat its transform.
struct FineDashCase {
  const char *name;
  double length;    // user units, squeezed into 16 pixels
  double dashes[2]; // in widths of the pen (4)
};

class PainterFineDashes : public PainterTest, public testing::WithParamInterface<FineDashCase> {};

TEST_P(PainterFineDashes, DrawSolid) {
  Pen pen;
  pen.width = 4;
  // Dash lengths are multiples of the width, so one period is (0.125 + 0.125) * 4 = 1 user unit
  // and the length of a case is also its number of periods. Over 16 pixels, 400 periods still
  // means 25 in each pixel.
  pen.dashes = {GetParam().dashes[0], GetParam().dashes[1]};
  // Whatever its length, the line is squeezed into 16 pixels and moved by 2, so it covers pixels 2
  // to 17. Pixels 1 and 18 must stay empty, which shows that the solid stroke does not run past
  // the ends.
  painter->set_transform(
      Affine::scaling(16 / GetParam().length, 1).then(Affine::translation(2, 0)));
  Path line;
  line.move_to(0, 10);
  line.line_to(GetParam().length, 10);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  for (int x = 2; x < 18; ++x)
    EXPECT_EQ(at(x, 10), kRed) << GetParam().name << " at " << x;
  EXPECT_EQ(at(1, 10), 0u) << GetParam().name;
  EXPECT_EQ(at(18, 10), 0u) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Periods, PainterFineDashes,
    testing::Values(
        // More periods than any stroke may walk.
        FineDashCase{"2e7 periods", 2e7, {0.125, 0.125}},
        // Under that cap, but thousands per pixel: dashed, the pixels would come out a
        // half-covered blend, and a fuzzed canvas wedged walking patterns like it.
        FineDashCase{"1e5 periods", 1e5, {0.125, 0.125}},
        FineDashCase{"a few hundred periods", 400, {0.125, 0.125}}));

TEST_F(PainterTest, ADashedArcUnderANearlyFlatTransformDrawsWhatASolidOneDraws) {
  // What a fuzzed canvas asked for: every point lands near one line, and the rounding of each
  // segment, seen through the inverse transform, is billions of units long.
  auto bits = [](uint32_t b) { return static_cast<double>(std::bit_cast<float>(b)); };
  const Affine flat{bits(0x2c2099ffu), bits(0x03170000u), -10, -9.75, 28.25, 28.25};
  Path arc;
  arc.arc_to({9.375, 8.375, -2.375, 12.125}, 19, 15.25);
  Pen pen;
  pen.width = 28.25;
  pen.cap = LineCap::Round;
  pen.dashes = {28.25, 28.25, 28.25};
  painter->set_transform(flat);
  painter->stroke_path(arc, pen, SolidPaint{kRed});
  const PixelBuffer dashed = buffer;
  // The assignment may replace the storage that the old painter's view points to, so a new painter
  // is made before anything else is drawn. The dashed result was copied out just before.
  buffer = PixelBuffer(20, 20);
  painter = make_painter(mutable_view(buffer));
  painter->set_transform(flat);
  pen.dashes.clear();
  painter->stroke_path(arc, pen, SolidPaint{kRed});
  // Compared without tolerance: the dashed stroke has to take the same solid route as the undashed
  // one, not merely look similar.
  EXPECT_EQ(dashed.pixels, buffer.pixels);
}

TEST_F(PainterTest, RoundCapsReachBeyondTheEnds) {
  Pen pen;
  pen.width = 4;
  Path line;
  line.move_to(5, 5);
  // The default cap ends flush with the line at x 5, so pixel 3 is empty. A round cap adds half
  // the width, 2, and reaches x 3; pixel (3, 11) is mostly but not fully covered, hence a
  // threshold and not kRed.
  line.line_to(10, 5);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  EXPECT_EQ(at(3, 5), 0u);
  pen.cap = LineCap::Round;
  line = Path();
  line.move_to(5, 12);
  line.line_to(10, 12);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  EXPECT_GT(alpha_of(at(3, 11)), 200u);
}

TEST_F(PainterTest, JoinsShapeTheCorner) {
  // Draws an L with its corner at (2, y). The pen reaches 2 to either side, so the outer corner of
  // the stroke is at (0, y - 2): (0, 1) for the miter and (0, 11) for the bevel. The two strokes
  // cover rows 1 to 8 and 11 to 18 and do not touch.
  auto corner = [&](LineJoin join, double y) {
    Pen pen;
    pen.width = 4;
    pen.join = join;
    Path p;
    p.move_to(2, y + 6);
    p.line_to(2, y);
    p.line_to(8, y);
    painter->stroke_path(p, pen, SolidPaint{kRed});
  };
  corner(LineJoin::Miter, 3);
  corner(LineJoin::Bevel, 13);
  EXPECT_EQ(at(0, 1), kRed);          // the miter fills the outer corner
  // The bevel runs from (0, 13) to (2, 11) and only touches a corner of pixel (0, 11), so even
  // with antialiasing its alpha is exactly 0.
  EXPECT_EQ(alpha_of(at(0, 11)), 0u); // the bevel cuts it off
}

TEST_F(PainterTest, InsetPenStaysInsideTheFigure) {
  Pen pen;
  pen.width = 2;
  // Inset puts the whole width inside the outline: the left side covers 4..6. A centred pen would
  // cover 3..5, painting pixel 3 and missing pixel 5.
  pen.align = PenAlign::Inset;
  painter->stroke_path(rect_path(4, 4, 12, 12), pen, SolidPaint{kRed});
  EXPECT_EQ(at(4, 8), kRed);
  EXPECT_EQ(at(5, 8), kRed);
  EXPECT_EQ(at(6, 8), 0u);
  EXPECT_EQ(at(3, 8), 0u);
}

TEST_F(PainterTest, StrokeInsideACoverageClip) {
  Path circle;
  circle.add_ellipse({0, 0, 20, 20});
  painter->clip_path(circle, FillRule::Winding, ClipOp::Replace);
  Pen pen;
  pen.width = 2;
  // The stroke fills rows 0 and 1 across the surface. At the centre of row 1 the circle only spans
  // about x 4.7 to 15.3, so the clip has to remove pixel 0 and leave pixel 10 at full strength.
  Path line;
  line.move_to(0, 1);
  line.line_to(20, 1);
  painter->stroke_path(line, pen, SolidPaint{kRed});
  EXPECT_EQ(at(0, 1), 0u);
  EXPECT_EQ(at(10, 1), kRed);
}

// --- pictures and text -----------------------------------------------------------------------

TEST_F(PainterTest, DrawsAPictureFromSourceToDestination) {
  PixelBuffer picture(4, 4, kBlue);
  picture.at(2, 2) = kRed;
  ImageOptions options;
  options.filter = Filter::Nearest;
  // The 2 x 2 source part is doubled, so each source pixel covers a 2 x 2 block: red from (2, 2)
  // fills 10..12, and pixel (12, 12) comes from source (3, 3), which is blue.
  painter->draw_image(picture.view(), {2, 2, 4, 4}, {10, 10, 14, 14}, options);
  EXPECT_EQ(at(10, 10), kRed);
  EXPECT_EQ(at(11, 11), kRed);
  EXPECT_EQ(at(12, 12), kBlue);
  EXPECT_EQ(at(14, 14), 0u);
}

TEST_F(PainterTest, PictureColourMatrixAndOpacity) {
  PixelBuffer picture(2, 2, kRed);
  ImageOptions options;
  options.filter = Filter::Nearest;
  options.opacity = 0.5f;
  ColorMatrix swap = ColorMatrix::identity();
  // Rows are the incoming channels and columns the outgoing ones, so row 0 says where red goes.
  // The opacity of 0.5 then scales the resulting blue and the alpha alike.
  swap.m[0][0] = 0, swap.m[0][2] = 1; // red becomes blue
  options.color = swap;
  painter->draw_image(picture.view(), {0, 0, 2, 2}, {0, 0, 2, 2}, options);
  EXPECT_NEAR(alpha_of(at(0, 0)), 128, 1);
  EXPECT_NEAR(blue_of(at(0, 0)), 128, 1);
  EXPECT_EQ(red_of(at(0, 0)), 0u);
}

// An opaque picture may be copied instead of blended: where it lands whole, at fractional edges,
// scaled, turned and inside a clip, the pixels are those of the blend, over a see-through
// background.
struct OpaqueCase {
  const char *name;
  RectF dst;
  Affine transform;
  bool clipped;
};

class PainterOpaquePicture : public PainterTest, public testing::WithParamInterface<OpaqueCase> {};

TEST_P(PainterOpaquePicture, DrawsWhatTheBlendDraws) {
  // Every pixel has its own colour, so a copy that is off by one pixel shows up. Alpha is 255
  // throughout, as the opaque flag claims, and the largest channel, 5 * 40 = 200, fits its byte.
  PixelBuffer picture(6, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 6; ++x)
      picture.at(x, y) = 0xFF000000u | static_cast<uint32_t>(x * 40) << 16 |
                         static_cast<uint32_t>(y * 40) << 8 | 0x30u;
  const OpaqueCase &c = GetParam();
  auto draw = [&](bool opaque) {
    // The background is half transparent and valid as premultiplied colour. Overwriting a partly
    // covered edge pixel where it should be blended would therefore change its alpha as well.
    PixelBuffer out(20, 20, 0x80204060u);
    const std::unique_ptr<Painter> p = make_painter(mutable_view(out));
    p->set_transform(c.transform);
    if (c.clipped) {
      const RectF clip{3, 3, 12, 9};
      p->set_clip_rects(std::span(&clip, 1));
    }
    ImageOptions options;
    options.edge = Edge::Pad;
    // The flag is the only difference between the two drawings. It tells the painter something
    // about the picture and must not alter the result.
    options.opaque = opaque;
    p->draw_image(picture.view(), {0, 0, 6, 6}, c.dst, options);
    return out;
  };
  const PixelBuffer copied = draw(true), blended = draw(false);
  // Compares the four channels separately, each within 1, because the two routes may round
  // differently. The shift binds tighter than the mask, so no brackets are needed.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        ASSERT_NEAR(copied.at(x, y) >> shift & 0xFF, blended.at(x, y) >> shift & 0xFF, 1)
            << c.name << " at " << x << ", " << y;
  // Two blank buffers would also match each other. Pixel (5, 5) lies inside the picture in all
  // five placements.
  EXPECT_NE(blended.at(5, 5), 0x80204060u) << c.name; // the picture was drawn
}

INSTANTIATE_TEST_SUITE_P(
    Placements, PainterOpaquePicture,
    testing::Values(OpaqueCase{"whole", {2, 2, 8, 8}, Affine{}, false},
                    OpaqueCase{"fractional", {2.5, 2.25, 8.5, 8.25}, Affine{}, false},
                    OpaqueCase{"scaled", {2, 2, 8, 8}, Affine::scaling(1.7, 1.3), false},
                    OpaqueCase{"turned", {2, 2, 8, 8}, Affine::rotation(0.3), false},
                    OpaqueCase{"clipped", {2, 2, 14, 14}, Affine{}, true}),
    [](const testing::TestParamInfo<OpaqueCase> &param) { return std::string(param.param.name); });

TEST_F(PainterTest, FillsTextWithAPaint) {
  painter->fill_text("HH", {"DejaVu Sans", 16, kFontBold}, {0, 0, 20, 20}, {}, SolidPaint{kRed});
  // Glyph shapes depend on the font and the rasteriser, so no single pixel is probed. The test
  // only counts pixels that are more than half inked.
  int inked = 0;
  for (uint32_t p : buffer.pixels)
    inked += alpha_of(p) > 128 && red_of(p) > 128;
  EXPECT_GT(inked, 10);
}

// A laid-out text drawn at an offset covers the pixels that the same text laid out in the moved
// box covers: copies of one layout (a halo, a shadow) match copies laid out one by one.
TEST_F(PainterTest, LaidOutTextMovedMatchesTextLaidOutInTheMovedBox) {
  const FontSpec font{"DejaVu Sans", 13, kFontRegular};
  TextFormat format;
  format.wrap = false;
  format.align = TextAlign::Center;
  format.trimming = TextTrimming::EllipsisPath;
  const std::string text = "/home/user/some/long/path/file.txt";
  PixelBuffer by_box(120, 40), by_offset(120, 40);
  const std::unique_ptr<Painter> boxes = make_painter(mutable_view(by_box));
  const std::unique_ptr<Painter> offsets = make_painter(mutable_view(by_offset));
  // Laid out once in the unmoved box and then drawn at each offset, while the other painter lays
  // the text out again in every round.
  const TextLayout layout(text, font, {10, 10, 90, 30}, format);
  // The buffers are not cleared between rounds, so the translucent text builds up and every
  // comparison includes the earlier ones. The last offset is a fraction of a pixel, which fails if
  // positions are rounded to whole pixels.
  for (auto [dx, dy] : {std::pair{0.0, 0.0}, {3.0, 2.0}, {-1.0, 1.0}, {0.5, 0.25}}) {
    boxes->fill_text(text, font, {10 + dx, 10 + dy, 90 + dx, 30 + dy}, format,
                     SolidPaint{0x80FF0000u});
    offsets->fill_text(layout, SolidPaint{0x80FF0000u}, {dx, dy});
    EXPECT_EQ(by_box.pixels, by_offset.pixels) << dx << ", " << dy;
  }
  EXPECT_EQ(text_outline(layout, {3, 2}).bounds(),
            text_outline(text, font, {13, 12, 93, 32}, format).bounds());
  EXPECT_TRUE(TextLayout("", font, {0, 0, 10, 10}, format).empty());
  // An empty text or a box with a NaN side gives an empty layout, not an error, and callers can
  // ask empty() before they draw.
  EXPECT_TRUE(TextLayout(text, font, {0, 0, NAN, 10}, format).empty());
}

// --- geometry helpers ------------------------------------------------------------------------

TEST(PainterPath, ArcsMeasureAnglesOnTheEllipse) {
  Path arc;
  // The ellipse has its centre at (20, 10) and radii 20 and 10. Taking 45 degrees as the curve
  // parameter would start at an offset of about (14.1, 7.1), off the diagonal. Measured as seen,
  // both offsets are equal.
  arc.arc_to({0, 0, 40, 20}, 45, 90); // from 45 to 135 degrees as seen
  const PointF first = arc.points().front();
  const PointF last = arc.points().back();
  // The point seen at 45 degrees lies on the diagonal through the centre.
  EXPECT_NEAR(first.x - 20, first.y - 10, 1e-9);
  EXPECT_NEAR(last.x - 20, -(last.y - 10), 1e-9);
  // Since y grows downwards, positive angles turn clockwise on screen and 45 degrees lies below
  // the centre.
  EXPECT_GT(first.y, 10);
}

TEST(PainterPath, FullTurnsTakeFourCurves) {
  Path arc;
  // A sweep beyond 360 degrees is held at one full turn, with one curve for each quarter. Two
  // turns drawn in full would need eight curves.
  arc.arc_to({0, 0, 10, 10}, 0, 720);
  EXPECT_EQ(arc.verbs().size(), 5u); // the move and four curves
}

TEST(PainterPath, ContainsFollowsTheFillRule) {
  Path ring;
  ring.add_rect({0, 0, 10, 10});
  ring.add_rect({3, 3, 7, 7});
  // Point (5, 5) is inside both rectangles: an even count makes it a hole for EvenOdd, while equal
  // directions add up to 2 for Winding, which is not zero and so inside.
  EXPECT_TRUE(path_contains(ring, 1, 1, FillRule::EvenOdd));
  EXPECT_FALSE(path_contains(ring, 5, 5, FillRule::EvenOdd));
  EXPECT_TRUE(path_contains(ring, 5, 5, FillRule::Winding));
  EXPECT_FALSE(path_contains(ring, 11, 5, FillRule::EvenOdd));
  // Hit testing counts the right edge as inside, unlike filling, where pixel 10 of such a
  // rectangle stays empty.
  EXPECT_TRUE(path_contains(ring, 10, 5, FillRule::EvenOdd)); // on the edge
}

TEST(PainterPath, RegionMergesEqualRowsIntoRectangles) {
  Path square;
  square.add_rect({2, 3, 6, 8});
  // The translation moves 2..6 by 3..8 to 3..7 by 4..9. Its five rows have equal spans and must
  // come back as one rectangle, not as five.
  const std::vector<IntRect> region =
      path_region(square, Affine::translation(1, 1), FillRule::Winding);
  ASSERT_EQ(region.size(), 1u);
  EXPECT_EQ(region[0], (IntRect{3, 4, 7, 9}));
}

TEST(PainterPath, TextOutlineHasFiguresInTheBox) {
  const Path outline =
      text_outline("I", {"DejaVu Sans", 20, kFontRegular}, {10, 10, 10, 10}, {.wrap = false});
  ASSERT_FALSE(outline.empty());
  const RectF b = outline.bounds();
  EXPECT_GE(b.left, 10);
  EXPECT_GE(b.top, 10);
  EXPECT_LT(b.bottom, 40);
}

TEST(PainterMake, EmptyTargetGivesNoPainter) {
  PixelBuffer none;
  // An empty buffer yields a null pointer and not a painter that ignores its calls, so a caller
  // whose target may be empty has to check the result.
  EXPECT_EQ(make_painter(mutable_view(none)), nullptr);
}

} // namespace
} // namespace plat::gfx
