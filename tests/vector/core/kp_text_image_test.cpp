// Text and image shapes: the text's sizing and stretching, and the image in its wrap modes and
// as nine slices, with tables of geometry and bad input, probed on the offscreen host.

#include "tests/vector/core/shape_fixture.h"

#include "rtl/class_builder.h"
#include "vector/core/kp_image.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_font.h"
#include "vector/graphics/kp_object_refs.h"
#include "vector/graphics/kp_registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace {

using core_testing::SameRect;
using core_testing::ShapeTest;

// --- text ----------------------------------------------------------------------------------------

TEST_F(ShapeTest, ANewTextIsBlackWithoutStrokeAndWraps) {
  auto *text = Add<TkpText>(0, 0, 80, 30);
  EXPECT_EQ(text->Fill()->SolidColor(), 0xFF000000u);
  EXPECT_EQ(text->Stroke()->Style(), plBrushNone);
  EXPECT_TRUE(text->WordWrap());
  EXPECT_EQ(text->HorzTextAlign(), plTextAlignCenter);
  // Its colour is the fill's default, and the stroke is not streamed.
  const std::string written = core_testing::WriteText(text);
  // The line break and the two spaces tie the search to a property of the text object itself, so
  // the same words deeper in the text or at the end of a longer name do not count.
  EXPECT_FALSE(core_testing::Contains(written, "\n  Fill.Color")) << written;
  EXPECT_FALSE(core_testing::Contains(written, "Stroke")) << written;
}

TEST_F(ShapeTest, TextIsDrawnInItsRectangle) {
  auto *text = Add<TkpText>(0, 0, 100, 40);
  text->SetText(u"WWWW");
  text->Font()->SetSize(20);
  const auto fills = Only(Record(), "FillText");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(fills[0].rect, (TkpRect{0, 0, 100, 40}));
  // Counts pixels that are more than half opaque. How many there are depends on the font, so the
  // test asks only for clearly more than a few.
  int dark = 0;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 100; ++x)
      dark += (Pixel(x, y) >> 24) > 0x80;
  EXPECT_GT(dark, 20);
}

TEST_F(ShapeTest, AutoSizeFitsTheWidthAndOnlyANonCentredHeight) {
  auto *text = Add<TkpText>(0, 0, 10, 30);
  // With wrapping on, the width would limit the text instead of following from it.
  text->SetWordWrap(false);
  text->Font()->SetSize(10);
  text->SetText(u"Hello there");
  TkpRect measured{0, 0, 1000, 1000};
  // Measuring overwrites its first argument, so the box is kept as a copy. It is far larger than
  // the text needs, and near alignment on both axes makes Right and Bottom the plain width and
  // height.
  const TkpRect box = measured;
  TkpCanvas *canvas = scene->GetCanvas();
  // The canvas measures with its own font, so it needs the text's font first, or the numbers would
  // belong to another size.
  canvas->Font()->Assign(text->Font());
  canvas->CalcTextRect(measured, box, u"Hello there", false, plTextAlignNear, plTextAlignNear);
  // Makes sure that the text does not fit the starting width of 10; otherwise the check on the
  // width could pass without any sizing.
  ASSERT_GT(measured.Right, 10);
  text->SetAutoSize(true);
  // Five units are added to the measured width.
  EXPECT_FLOAT_EQ(text->Width(), measured.Right + 5);
  EXPECT_FLOAT_EQ(text->Height(), 30); // vertically centred: the height stays
  text->SetVertTextAlign(plTextAlignNear);
  // The test asks for the sizing itself after the new alignment. Only now may the height follow
  // the text, and without any addition.
  text->AdjustSize();
  EXPECT_FLOAT_EQ(text->Height(), measured.Bottom);
}

TEST_F(ShapeTest, AutoSizeWithoutTextOrSceneLeavesTheSize) {
  // Made outside the scene on purpose: without a canvas there is nothing to measure with, and the
  // size has to stay instead of collapsing to 0.
  auto *text = new TkpText(nullptr);
  text->SetBounds(0, 0, 33, 44);
  text->SetWordWrap(false);
  text->SetText(u"abc");
  text->SetAutoSize(true); // no scene, no canvas
  EXPECT_FLOAT_EQ(text->Width(), 33);
  // Now the scene is there but the text is empty. Sizing to it would shrink the object to almost
  // nothing, so the width stays at 33.
  text->SetText(u"");
  scene->AddObject(text);
  text->AdjustSize();
  EXPECT_FLOAT_EQ(text->Width(), 33);
}

TEST_F(ShapeTest, StretchScalesEachAxisAndEndsAutoSize) {
  auto *text = Add<TkpText>(0, 0, 20, 80);
  text->SetText(u"ab");
  // Switched on first so that the next call has something to end: both modes at once would
  // contradict each other, one fitting the object to the text, the other the text to the object.
  text->SetAutoSize(true);
  text->SetStretch(true);
  EXPECT_FALSE(text->AutoSize());
  TkpRect measured{0, 0, 1000, 1000};
  const TkpRect box = measured;
  TkpCanvas *canvas = scene->GetCanvas();
  canvas->Font()->Assign(text->Font());
  // Centred in the large box, the measured rectangle does not start at 0, so its size has to be
  // taken as a difference of its edges.
  canvas->CalcTextRect(measured, box, u"ab", false, plTextAlignCenter, plTextAlignCenter);
  const auto calls = Record();
  const auto scales = Only(calls, "MultyMatrix");
  ASSERT_EQ(scales.size(), 1u);
  const float mw = measured.Right - measured.Left, mh = measured.Bottom - measured.Top;
  // Each axis has its own factor, object size over text size. Were the text 10 wide, the 20 wide
  // object would give 20 / 10 = 2.
  EXPECT_NEAR(scales[0].matrix.m11, text->Width() / mw, 1e-4);
  EXPECT_NEAR(scales[0].matrix.m22, text->Height() / mh, 1e-4);
  EXPECT_GT(scales[0].matrix.m22, scales[0].matrix.m11); // tall and narrow
  const auto fills = Only(calls, "FillText");
  ASSERT_EQ(fills.size(), 1u);
  // The text rectangle is widened by a third of the font size on every side, in units before
  // scaling: for a size of 12 that is 4. It leaves room around the measured size for the text to
  // be laid out in.
  const float grow = text->Font()->Size() / 3;
  EXPECT_TRUE(SameRect(fills[0].rect, {-grow, -grow, mw + grow, mh + grow}));
}

TEST_F(ShapeTest, AStretchedEmptyTextIsDrawnUnscaled) {
  auto *text = Add<TkpText>(0, 0, 20, 80);
  text->SetStretch(true);
  const auto scales = Only(Record(), "MultyMatrix");
  ASSERT_EQ(scales.size(), 1u);
  // An empty text has no size to divide by, so the factors must not be computed at all. The matrix
  // is still applied, as the identity.
  EXPECT_EQ(scales[0].matrix, TkpMatrix{});
}

TEST_F(ShapeTest, TextDataIsItsText) {
  auto *text = Add<TkpText>(0, 0, 20, 20);
  // The number is converted on the way in, so what comes back is text and no longer an integer.
  text->SetData(Variant(int32_t(42)));
  EXPECT_EQ(text->Text(), u"42");
  EXPECT_EQ(text->GetData().ToWideString(), u"42");
}

// --- image ---------------------------------------------------------------------------------------

class Images : public ShapeTest {
protected:
  // An image shape of W x H at the origin holding a Bw x Bh picture of Colour.
  TkpImage *Image(float w, float h, int bw, int bh, TkpColor color = 0xFF3366CCu) {
    auto *image = Add<TkpImage>(0, 0, w, h);
    // The size comes first, since Clear can only fill pixels that exist.
    image->Bitmap()->SetSize(bw, bh);
    image->Bitmap()->Clear(color);
    return image;
  }
};

struct WrapCase {
  TkpImageWrap wrap;
  float w, h;
  int bw, bh;
  std::vector<TkpRect> targets;
  // A scaled picture is drawn whole from its copy at the size it is drawn: this many pixels.
  int copy_w = 0, copy_h = 0;
};
class ImageWraps : public Images, public testing::WithParamInterface<WrapCase> {};

TEST_P(ImageWraps, PlaceThePicture) {
  const WrapCase &c = GetParam();
  TkpImage *image = Image(c.w, c.h, c.bw, c.bh);
  image->SetWrapMode(c.wrap);
  const auto draws = Only(Record(), "DrawBitmap");
  ASSERT_EQ(draws.size(), c.targets.size());
  // Targets are compared by position, so the tiles have to come in the order of the table, from
  // left to right.
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_TRUE(SameRect(draws[i].rect, c.targets[i])) << i;
    const float sw = c.copy_w ? float(c.copy_w) : float(c.bw);
    const float sh = c.copy_h ? float(c.copy_h) : float(c.bh);
    EXPECT_TRUE(SameRect(draws[i].source, {0, 0, sw, sh}));
  }
}
// Fit never enlarges: 32 in 64 stays 32 and is centred at (64 - 32) / 2 = 16. For 80 x 80 in 40 x
// 20 the height decides: a scale of 0.25 gives 20 x 20, placed at (40 - 20) / 2 = 10, and the copy
// has exactly those 20 x 20 pixels. Original keeps the full size even where it sticks out of the
// object.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImageWraps,
    testing::Values(
        WrapCase{plImageFit, 64, 64, 32, 32, {{16, 16, 48, 48}}},
        WrapCase{plImageFit, 40, 20, 80, 80, {{10, 0, 30, 20}}, 20, 20},
        WrapCase{plImageStretch, 64, 64, 32, 32, {{0, 0, 64, 64}}, 64, 64},
        WrapCase{plImageOriginal, 20, 20, 32, 32, {{0, 0, 32, 32}}},
        // 100 / 40 = 2.5 rounds to 2: three columns, the clip cutting the third.
        WrapCase{
            plImageTile, 100, 30, 40, 40, {{0, 0, 40, 40}, {40, 0, 80, 40}, {80, 0, 120, 40}}}));

// A full-scene opaque picture spares the scene its clear; whatever falls short of covering the
// update with opaque pixels leaves nothing of the frame before showing (that frame was red).
struct CoverCase {
  const char *name;
  float x, y, w, h;
  int bw, bh;
  TkpColor colour;
  float opacity;
};
class ImageCovers : public Images, public testing::WithParamInterface<CoverCase> {};

TEST_P(ImageCovers, NoEarlierFrameShows) {
  const CoverCase &c = GetParam();
  TkpImage *image = Image(100, 80, 100, 80, 0xFFFF0000u);
  image->SetWrapMode(plImageStretch);
  DrawAll();
  // Proves that the red frame was really there; without it the later search for red could not
  // fail.
  ASSERT_EQ(Pixel(50, 40), 0xFFFF0000u);
  image->SetBounds(c.x, c.y, c.w, c.h);
  image->Bitmap()->SetSize(c.bw, c.bh);
  image->Bitmap()->Clear(c.colour);
  image->SetOpacity(c.opacity);
  DrawAll();
  // None of the new colours contains red, so any red found is left over from the first frame. Both
  // (0, 0) and (5, 3) lie outside the picture that is moved to (10, 5), where leftovers would
  // show.
  for (const auto &[x, y] : {std::pair{0, 0}, {5, 3}, {50, 40}, {99, 79}})
    EXPECT_EQ(Pixel(x, y) >> 16 & 0xFF, 0u) << c.name << " at " << x << ", " << y;
  EXPECT_GT(Pixel(50, 40) >> 24, 0u) << c.name;
  // The shape may claim to be opaque only if it starts exactly at the origin, is drawn at the
  // picture's own size and has full alpha and opacity. The stretched case must say no although its
  // picture is opaque. The claim is what allows the clear to be skipped, so a wrong yes would
  // leave old pixels standing.
  EXPECT_EQ(image->PaintsOpaquely({0, 0, 100, 80}),
            c.x == 0 && c.y == 0 && c.w == c.bw && c.colour >> 24 == 0xFF && c.opacity == 1)
      << c.name;
}
INSTANTIATE_TEST_SUITE_P(
    Placements, ImageCovers,
    testing::Values(CoverCase{"covering", 0, 0, 100, 80, 100, 80, 0xFF0040E0u, 1},
                    CoverCase{"moved", 10, 5, 100, 80, 100, 80, 0xFF0040E0u, 1},
                    CoverCase{"half a pixel over", 0.5f, 0, 100, 80, 100, 80, 0xFF0040E0u, 1},
                    CoverCase{"see-through picture", 0, 0, 100, 80, 100, 80, 0x800040E0u, 1},
                    CoverCase{"faded", 0, 0, 100, 80, 100, 80, 0xFF0040E0u, 0.5f},
                    CoverCase{"stretched", 0, 0, 100, 80, 50, 40, 0xFF0040E0u, 1}),
    [](const testing::TestParamInfo<CoverCase> &param) {
      // Test names may hold only letters, digits and underscores, so "see-through picture" becomes
      // "see_through_picture".
      std::string name = param.param.name;
      std::replace_if(
          name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
      return name;
    });

TEST_F(Images, FittedImagesKeepTheirPixelsAndCentre) {
  Image(64, 64, 32, 32, 0xFF3366CCu);
  DrawAll();
  // The picture covers 16 up to but not including 48. The probes sit on both sides of these edges,
  // so a shift by a single pixel is caught, and the exact colours show that nothing was blended.
  EXPECT_EQ(Pixel(15, 30), 0u);
  EXPECT_EQ(Pixel(16, 30), 0xFF3366CCu);
  EXPECT_EQ(Pixel(47, 47), 0xFF3366CCu);
  EXPECT_EQ(Pixel(48, 30), 0u);
}

// A fitted or stretched picture is drawn from a copy scaled to the surface pixels it covers; the
// copy is made again at once when the picture, the size, the quality or the scale changes.
TEST_F(Images, TheScaledCopyFollowsEveryChange) {
  constexpr TkpColor kRed = 0xFFE02020u, kGreen = 0xFF20C040u, kBlue = 0xFF0040E0u;
  // Twice the size of the object on each axis, so drawing it always involves scaling.
  TkpImage *image = Image(40, 40, 80, 80);
  image->SetWrapMode(plImageStretch);
  // The picture's left half in Left, its right half in Right.
  auto halves = [&](TkpColor left, TkpColor right, bool notify) {
    uint32_t *bits = image->Bitmap()->Bits();
    for (int i = 0; i < 80 * 80; ++i)
      bits[i] = i % 80 < 40 ? left : right;
    // Two ways to get new pixels on screen: the bitmap reports its change, or the pixels are
    // written silently and only the shape is asked to repaint. The scaled copy must be up to date
    // after either.
    if (notify)
      image->Bitmap()->BitmapChanged();
    else
      image->Repaint();
  };
  auto near = [](TkpColor a, TkpColor b) {
    // Allows each of the four channels to be off by 2, for the rounding that smooth scaling
    // brings.
    for (int shift = 0; shift < 32; shift += 8)
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 2)
        return false;
    return true;
  };
  halves(kRed, kBlue, true);
  DrawAll();
  EXPECT_TRUE(near(Pixel(10, 20), kRed));
  EXPECT_TRUE(near(Pixel(30, 20), kBlue));
  EXPECT_EQ(Pixel(45, 20), 0u);

  halves(kGreen, kBlue, true); // a changed picture
  DrawAll();
  EXPECT_TRUE(near(Pixel(10, 20), kGreen));
  halves(kRed, kGreen, false); // pixels written in place, then a repaint
  DrawAll();
  EXPECT_TRUE(near(Pixel(10, 20), kRed));
  EXPECT_TRUE(near(Pixel(30, 20), kGreen));

  // The border between the colours moves to 60 / 2 = 30, so 25 and 35 lie on either side. Pixel 55
  // was outside the old width and shows that the copy grew.
  image->SetWidth(60); // a changed size
  DrawAll();
  EXPECT_TRUE(near(Pixel(25, 20), kRed));
  EXPECT_TRUE(near(Pixel(35, 20), kGreen));
  EXPECT_TRUE(near(Pixel(55, 20), kGreen));

  // On screen the picture is now 60 x 1.5 = 90 wide with the border at 45. So 85 is still inside
  // and 95 is not.
  image->Scale()->SetPoint({1.5f, 1.5f}); // a changed scale re-scales
  DrawAll();
  EXPECT_TRUE(near(Pixel(40, 30), kRed));
  EXPECT_TRUE(near(Pixel(50, 30), kGreen));
  EXPECT_TRUE(near(Pixel(85, 30), kGreen));
  EXPECT_EQ(Pixel(95, 30), 0u);

  image->SetDisableInterpolation(true); // a changed quality
  DrawAll();
  // Compared exactly, without the tolerance: nearest sampling takes over whole pixels and never
  // mixes them.
  EXPECT_EQ(Pixel(40, 30), kRed);
  EXPECT_EQ(Pixel(50, 30), kGreen);

  // A turned picture is drawn from the picture itself, and still shows it.
  image->Scale()->SetPoint({1, 1});
  // The red half is 30 x 40, about 1200 pixels. The limit of 300 leaves room for what the turn may
  // push off the scene or blend along the edges.
  image->SetRotateAngle(90);
  DrawAll();
  int red = 0;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x)
      red += Pixel(x, y) == kRed;
  EXPECT_GT(red, 300);
}

TEST_F(Images, DisableInterpolationSamplesScaledPicturesNearest) {
  TkpImage *image = Image(64, 64, 32, 32);
  EXPECT_FALSE(Only(Record(), "DrawBitmap")[0].high_speed);
  // Nothing but this property changes between the two paints, so the flag on the recorded call can
  // only come from it.
  image->SetDisableInterpolation(true);
  EXPECT_TRUE(Only(Record(), "DrawBitmap")[0].high_speed);
}

// The edges are given as four numbers per axis; each neighbouring pair bounds one column or row.
struct SliceCase {
  const char *name;
  TkpRect margins;
  float w, h;
  int bw, bh;
  // Edges of the three columns and rows in the picture and in the object.
  float src_x[4], src_y[4], dst_x[4], dst_y[4];
};
class NineSlices : public Images, public testing::WithParamInterface<SliceCase> {};

// Corners keep their size, edges stretch along one axis, the centre along both; margins wider
// than the picture or the object are cut down in proportion, and empty pieces are not drawn.
TEST_P(NineSlices, CutThePictureIntoNinePieces) {
  const SliceCase &c = GetParam();
  TkpImage *image = Image(c.w, c.h, c.bw, c.bh);
  image->SetWrapMode(plImageOriginal); // margins win whatever the mode
  image->BitmapMargins()->SetRect(c.margins);
  const auto draws = Only(Record(), "DrawBitmap");
  std::vector<std::pair<TkpRect, TkpRect>> expected;
  // Builds the pieces row by row, from left to right, because the recorded draws are compared by
  // index.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      const TkpRect src{c.src_x[col], c.src_y[row], c.src_x[col + 1], c.src_y[row + 1]};
      const TkpRect dst{c.dst_x[col], c.dst_y[row], c.dst_x[col + 1], c.dst_y[row + 1]};
      // A piece counts only if it has an area both in the picture and in the object. A middle
      // column without width drops out of all three rows and leaves six draws instead of nine.
      if (src.Right > src.Left && src.Bottom > src.Top && dst.Right > dst.Left &&
          dst.Bottom > dst.Top)
        expected.push_back({src, dst});
    }
  ASSERT_EQ(draws.size(), expected.size());
  for (size_t i = 0; i < draws.size(); ++i) {
    EXPECT_TRUE(SameRect(draws[i].source, expected[i].first)) << i;
    EXPECT_TRUE(SameRect(draws[i].rect, expected[i].second)) << i;
    EXPECT_TRUE(draws[i].high_speed);
  }
}
// In the plain case the picture is cut at 4 and 16 - 5 = 11 across, and at 3 and 16 - 6 = 10 down.
// The object is cut at the same margins from its own far edges: 64 - 5 = 59 and 32 - 6 = 26.
INSTANTIATE_TEST_SUITE_P(
    Margins, NineSlices,
    testing::Values(
        SliceCase{"Plain",
                  {4, 3, 5, 6},
                  64,
                  32,
                  16,
                  16,
                  {0, 4, 11, 16},
                  {0, 3, 10, 16},
                  {0, 4, 59, 64},
                  {0, 3, 26, 32}},
        // Left + Right = 40 on a 16-wide picture and a 30-wide object: 8 + 8 and 15 + 15.
        SliceCase{"WiderThanBoth",
                  {20, 2, 20, 2},
                  30,
                  32,
                  16,
                  16,
                  {0, 8, 8, 16},
                  {0, 2, 14, 16},
                  {0, 15, 15, 30},
                  {0, 2, 30, 32}},
        SliceCase{"NegativeCountsAsZero",
                  {-5, 4, 4, 4},
                  32,
                  32,
                  16,
                  16,
                  {0, 0, 12, 16},
                  {0, 4, 12, 16},
                  {0, 0, 28, 32},
                  {0, 4, 28, 32}}),
    [](const testing::TestParamInfo<SliceCase> &case_info) { return case_info.param.name; });

TEST_F(Images, NothingIsDrawnForAnEmptyPictureOrABadSize) {
  // First a picture without pixels in a good rectangle; the loop below then has a real picture, so
  // that only the size can stop the drawing.
  TkpImage *image = Image(64, 64, 0, 0);
  EXPECT_TRUE(Only(Record(), "DrawBitmap").empty());
  image->Bitmap()->SetSize(8, 8);
  // NaN needs care: every ordered comparison with it is false, so a test such as side <= 0 would
  // let it through.
  for (float side : {0.0f, -10.0f, 1e9f, NAN, INFINITY}) {
    image->SetBounds(0, 0, side, side);
    EXPECT_TRUE(Only(Record(), "DrawBitmap").empty()) << side;
  }
}

TEST_F(Images, OnePixelTilesOnAHugeObjectCostOnlyTheVisibleTiles) {
  TkpImage *image = Image(1e6f, 1e6f, 1, 1);
  image->SetWrapMode(plImageTile);
  // The whole object would hold 1e12 tiles of one pixel; the 100 x 80 scene shows 8000.
  EXPECT_EQ(Only(Record(), "DrawBitmap").size(), 100u * 80u);
}

// A named bitmap resource as the scene layer has them.
class TPictureResource : public TComponent, public IkpLiveObject {
  TAMSEL_CLASS(TPictureResource, TComponent)
public:
  explicit TPictureResource(const std::string &name)
      : TComponent(nullptr), m_name(name), m_bitmap(10, 10) {
    m_bitmap.Clear(0xFF00FF00u);
    // Comes last, when the name and the pixels are complete: from here on a lookup can return this
    // object.
    AddResource(this);
  }
  // The destructor's body runs before the members are destroyed, so the resource has left the
  // registry by the time its bitmap goes.
  ~TPictureResource() override { RemoveResource(this); }
  bool Stored() const override { return true; }
  const std::string &ResourceName() const override { return m_name; }
  // Hands out a pointer to a member. The bitmap belongs to this object and is valid only as long
  // as it lives.
  TkpBitmap *ResourceBitmap() override { return &m_bitmap; }

private:
  std::string m_name;
  TkpBitmap m_bitmap;
};
TAMSEL_PUBLISH(TPictureResource, b) {}

TEST_F(Images, ALinkedResourceIsDrawnInsteadOfTheOwnPixels) {
  // Lives on the stack, so it removes itself from the registry at the end of the test body.
  TPictureResource logo("Logo");
  // The picture's own pixels are red and the resource is green, so the colour tells which of the
  // two was drawn.
  TkpImage *image = Image(10, 10, 10, 10, 0xFFFF0000u);
  image->Bitmap()->SetResourceName("Logo");
  DrawAll();
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
}

TEST_F(Images, BitmapChangesRepaintAndDataSwapsPictures) {
  TkpImage *image = Image(10, 10, 10, 10, 0xFFFF0000u);
  DrawAll();
  image->Bitmap()->Clear(0xFF0000FFu); // the bitmap's own notification repaints
  // Paints without asking for a full redraw: if the bitmap's change had not marked the image as
  // dirty, the old red would remain.
  scene->Draw();
  EXPECT_EQ(Pixel(5, 5), 0xFF0000FFu);
  TkpBitmap other(4, 4);
  other.Clear(0xFF00FF00u);
  image->SetData(ObjectToVariant(&other));
  EXPECT_EQ(image->Bitmap()->Width(), 4);
  // The data handed out is the image's own bitmap and not the one passed in. The picture was taken
  // over into it, so the local bitmap may go away.
  EXPECT_EQ(VariantToObject(image->GetData()), image->Bitmap());
  image->SetData(Variant(u"/no/such/picture.png")); // not loadable: unchanged
  EXPECT_EQ(image->Bitmap()->Width(), 4);
}

TEST_F(Images, OnBitmapLoadedFiresWhenTheBitmapReportsALoad) {
  TkpImage *image = Image(10, 10, 10, 10);
  int loads = 0;
  image->OnBitmapLoaded = TNotifyEvent::FromFunction([&](TObject *sender) {
    EXPECT_EQ(sender, image);
    ++loads;
  });
  // Calls the notification directly, so no picture file is needed. The image has connected itself
  // to its bitmap and passes the event on with itself as the sender.
  image->Bitmap()->OnLoadNotify(image->Bitmap(), 100);
  EXPECT_EQ(loads, 1);
}

TEST_F(Images, StreamsAlwaysCarryTheWrapMode) {
  auto *image = new TkpImage(nullptr);
  image->BitmapMargins()->SetRect({1, 2, 3, 4});
  const std::string text = core_testing::WriteText(image);
  // Fit is what a new image has, and yet it is written.
  EXPECT_TRUE(core_testing::Contains(text, "WrapMode = plImageFit")) << text;
  auto *copy = new TkpImage(nullptr);
  // Starts the copy in another mode: if the stream left out the default, the copy would stay at
  // plImageTile and the check would fail.
  copy->SetWrapMode(plImageTile);
  ASSERT_TRUE(core_testing::ReadText(text, copy));
  EXPECT_EQ(copy->WrapMode(), plImageFit);
  EXPECT_EQ(copy->BitmapMargins()->Rect(), (TkpRect{1, 2, 3, 4}));
  image->Free();
  copy->Free();
}

} // namespace
