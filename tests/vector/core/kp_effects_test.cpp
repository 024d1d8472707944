// The bitmap effects: geometry and setter clamps as tables, processing of effect bitmaps
// against the steps they are made of, pixels probed on the offscreen host, and stream round
// trips inside and outside the float bands.

#include "tests/vector/core/visual_fixture.h"

#include "rtl/class_info.h"
#include "vector/core/kp_blur.h"
#include "vector/core/kp_effects.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

using core_testing::Near;
using core_testing::VisualTest;

// Colours are 0xAARRGGBB, so a shift right by 24 gives the alpha in the tests below.
constexpr TkpColor kRed = 0xFFFF0000u, kGrey = 0xFF808080u;

// The effect has no owner, so the pointer frees it through TObject::Free. Do not use this for an
// effect that is added to a parent, since the parent would then hold it too.
template <class E> std::unique_ptr<E, void (*)(E *)> MakeEffect() {
  return {new E(nullptr), [](E *e) { TObject::Free(e); }};
}

// --- geometry ------------------------------------------------------------------------------------

struct GeometryCase {
  const char *name;
  // A factory and not an object: each run gets a fresh effect with default values, and none is
  // created while the suite is being registered.
  std::function<TkpEffect *()> make;
  TkpPoint offset;
  // The expected area for an object of 100 x 50, in the object's own coordinates.
  TkpRect rect; // of (0, 0, 100, 50)
};

class EffectGeometry : public testing::TestWithParam<GeometryCase> {};

// Nothing is set on the effect, so a changed default shows up here as a changed margin. The offset
// is compared exactly, the area within 0.01 because the shadow's shift is not a whole number.
TEST_P(EffectGeometry, DefaultsGiveTheirRoomAndOffset) {
  TkpEffect *effect = GetParam().make();
  EXPECT_EQ(effect->GetOffset(), GetParam().offset);
  const TkpRect r = effect->GetRect({0, 0, 100, 50});
  const TkpRect e = GetParam().rect;
  EXPECT_NEAR(r.Left, e.Left, 0.01);
  EXPECT_NEAR(r.Top, e.Top, 0.01);
  EXPECT_NEAR(r.Right, e.Right, 0.01);
  EXPECT_NEAR(r.Bottom, e.Bottom, 0.01);
  TObject::Free(effect);
}

// About 2.12. Sine and cosine are equal at 45 degrees, so the one value serves both x and y.
const float kShift = 3 * std::cos(0.785398163f); // a distance of 3 at 45 degrees

// The offset equals the margin on each side, and the shadow's shift is not part of it: its area is
// the 6 pixel margin moved by about 2.12, so Left is about -3.88 and Right about 108.12. The
// reflection's area lies below the object: from 50 - 2 = 48 down to 50 + 50 + 2 = 102.
INSTANTIATE_TEST_SUITE_P(
    Effects, EffectGeometry,
    testing::Values(
        GeometryCase{"Shadow",
                     [] { return new TkpShadowEffect(nullptr); },
                     {6, 6},
                     {-6 + kShift, -6 + kShift, 106 + kShift, 56 + kShift}},
        GeometryCase{"Blur", [] { return new TkpBlurEffect(nullptr); }, {6, 6}, {-6, -6, 106, 56}},
        GeometryCase{
            "Glow", [] { return new TkpGlowEffect(nullptr); }, {13, 13}, {-13, -13, 113, 63}},
        GeometryCase{
            "InnerGlow", [] { return new TkpInnerGlowEffect(nullptr); }, {4, 4}, {-4, -4, 104, 54}},
        GeometryCase{
            "Bevel", [] { return new TkpBevelEffect(nullptr); }, {5, 5}, {-5, -5, 105, 55}},
        GeometryCase{"Reflection",
                     [] { return new TkpReflectionEffect(nullptr); },
                     {2, 2},
                     {-2, 48, 102, 102}}),
    [](const testing::TestParamInfo<GeometryCase> &case_info) { return case_info.param.name; });

// A softness of 0 takes the margin away, so the corner of the area is the shift itself. Angles
// turn from right towards down: 90 degrees moves the area to (0, 10), 0 degrees to (10, 0).
TEST(Effects, ShadowDirectionMovesItsRoom) {
  auto shadow = MakeEffect<TkpShadowEffect>();
  shadow->SetSoftness(0);
  shadow->SetDistance(10);
  shadow->SetDirection(90);
  const TkpRect below = shadow->GetRect({0, 0, 10, 10});
  EXPECT_NEAR(below.Left, 0, 1e-4);
  EXPECT_NEAR(below.Top, 10, 1e-4);
  shadow->SetDirection(0);
  const TkpRect right = shadow->GetRect({0, 0, 10, 10});
  EXPECT_NEAR(right.Left, 10, 1e-4);
  EXPECT_NEAR(right.Top, 0, 1e-4);
}

TEST(Effects, FlagsOfTheClasses) {
  // The bitmap of these effects stands in for the object, so the object must not be painted on its
  // own as well.
  EXPECT_TRUE(MakeEffect<TkpBlurEffect>()->DisablePaint());
  EXPECT_TRUE(MakeEffect<TkpBevelEffect>()->DisablePaint());
  // An inner glow lies over the object; painted first, it would be covered by it.
  EXPECT_TRUE(MakeEffect<TkpInnerGlowEffect>()->PaintAfter());
  EXPECT_FALSE(MakeEffect<TkpShadowEffect>()->DisablePaint());
  EXPECT_FALSE(MakeEffect<TkpGlowEffect>()->PaintAfter());
  // A fresh reflection is off, which is why the tests on the host enable the effect they add.
  EXPECT_FALSE(MakeEffect<TkpReflectionEffect>()->Enabled());
}

// --- setter clamps -------------------------------------------------------------------------------

struct ClampCase {
  const char *class_name;
  const char *property;
  // The value passed to the setter and the value the getter must then return.
  double in, out;
};
class EffectClamp : public testing::TestWithParam<ClampCase> {};

// The value goes in through the published property, by name, so the range is checked on the path
// that generic code uses and not only on the C++ setter.
TEST_P(EffectClamp, SettersKeepTheirRange) {
  const ClampCase c = GetParam();
  const TClassInfo *cls = nullptr;
  // Only these classes can be named in a row. One for TkpBevelEffect, for example, would stop at
  // the null check until the class is added here.
  for (const TClassInfo *candidate :
       {&TkpShadowEffect::StaticClassInfo(), &TkpBlurEffect::StaticClassInfo(),
        &TkpGlowEffect::StaticClassInfo(), &TkpInnerGlowEffect::StaticClassInfo(),
        &TkpReflectionEffect::StaticClassInfo()})
    if (candidate->Name() == c.class_name)
      cls = candidate;
  ASSERT_NE(cls, nullptr);
  TObject *effect = cls->Create(nullptr);
  const TPropInfo *prop = cls->FindProperty(c.property);
  ASSERT_NE(prop, nullptr);
  prop->SetFloat(effect, c.in);
  // Both sides are narrowed to float, since a value such as 0.1 has no exact form and differs
  // between float and double.
  EXPECT_FLOAT_EQ(static_cast<float>(prop->GetFloat(effect)), static_cast<float>(c.out));
  TObject::Free(effect);
}

// NaN must end at the lower bound; it fails every ordered comparison, so a plain range test could
// let it through. The reflection's Opacity is the exception: 2 and -1 are kept as set, and the
// alpha is limited only when the bitmap is processed.
INSTANTIATE_TEST_SUITE_P(Effects, EffectClamp,
                         testing::Values(ClampCase{"TkpShadowEffect", "Softness", 5, 3},
                                         ClampCase{"TkpShadowEffect", "Softness", -1, 0},
                                         ClampCase{"TkpShadowEffect", "Softness", NAN, 0},
                                         ClampCase{"TkpShadowEffect", "Opacity", 2, 1},
                                         ClampCase{"TkpShadowEffect", "Opacity", 0.25, 0.25},
                                         ClampCase{"TkpBlurEffect", "Softness", 12, 9},
                                         ClampCase{"TkpGlowEffect", "Softness", 12, 9},
                                         ClampCase{"TkpGlowEffect", "Opacity", -3, 0},
                                         ClampCase{"TkpInnerGlowEffect", "Softness", NAN, 0},
                                         ClampCase{"TkpReflectionEffect", "Length", 0.05, 0.1},
                                         ClampCase{"TkpReflectionEffect", "Length", 3, 1},
                                         ClampCase{"TkpReflectionEffect", "Softness", 20, 9},
                                         ClampCase{"TkpReflectionEffect", "Opacity", 2, 2},
                                         ClampCase{"TkpReflectionEffect", "Opacity", -1, -1}));

// --- processing ----------------------------------------------------------------------------------

// A W x H bitmap, transparent but for a box (x0, y0)-(x1, y1) of Color.
std::unique_ptr<TkpBitmap> Picture(int w, int h, int x0, int y0, int x1, int y1,
                                   TkpColor color = kRed) {
  // The far edges are not part of the box: (5, 5)-(15, 15) fills pixels 5 to 14, and (0, 0)-(4,
  // 41) fills a whole 4 x 41 bitmap.
  auto b = std::make_unique<TkpBitmap>(w, h);
  b->ClearRect({static_cast<float>(x0), static_cast<float>(y0), static_cast<float>(x1),
                static_cast<float>(y1)},
               color);
  return b;
}

// The sizes are compared first, so the pixel comparison cannot run past the end of the second
// bitmap. There is no tolerance: an expected picture has to be built by the same steps with the
// same rounding.
bool SamePixels(const TkpBitmap &a, const TkpBitmap &b) {
  return a.Width() == b.Width() && a.Height() == b.Height() &&
         std::equal(a.Bits(), a.Bits() + static_cast<size_t>(a.Width()) * a.Height(), b.Bits());
}

// Every pixel with coverage a becomes the colour at a / 255, premultiplied.
void TintLikeTheEffect(TkpBitmap &b, TkpColor color) {
  // Only the alpha of the old pixel counts and its colour is dropped, so a red object can give a
  // black shadow. With 0x99000000 and a coverage of 128 the new alpha is about 153 x 128 / 255, or
  // 77.
  for (int i = 0; i < b.Width() * b.Height(); ++i)
    if (const uint32_t a = b.Bits()[i] >> 24)
      b.Bits()[i] = plPremultyAlpha(plOpacity(color, a / 255.0f));
}

TEST(EffectProcessing, ADefaultShadowBlursWithRadiusFourAndTintsAtItsOpacity) {
  auto shadow = MakeEffect<TkpShadowEffect>();
  auto b = Picture(32, 32, 6, 6, 26, 26, 0x80FF0000u); // translucent: the shadow shows
  // Starts from an opaque box although the object is half transparent, so the strength of the
  // shadow must not depend on the object's own alpha.
  auto expected = Picture(32, 32, 6, 6, 26, 26, 0xFFFF0000u);
  // The blur comes before the tint, because the tint takes each pixel's softened coverage as its
  // opacity.
  Blur(nullptr, expected.get(), 4);
  TintLikeTheEffect(*expected, 0x99000000u); // alpha 255 x 0.6
  shadow->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_TRUE(SamePixels(*b, *expected));
}

TEST(EffectProcessing, AHighSpeedShadowBlursWithRadiusEightAndCutsTheObjectOut) {
  auto shadow = MakeEffect<TkpShadowEffect>();
  shadow->SetHighSpeed(true);
  shadow->SetDirection(0); // moved by (3, 0): the cut-out lies 3 pixels left of the shadow
  auto b = Picture(40, 40, 10, 10, 30, 30);
  auto expected = Picture(40, 40, 10, 10, 30, 30);
  // The mask has to be taken now, while the alpha still has the sharp outline of the object; the
  // blur below would soften it.
  const std::vector<uint8_t> mask = expected->GetAlphaMask();
  expected->FillColor(plOpacity(0xFF000000u, 0.6f));
  Blur(nullptr, expected.get(), 8);
  // The box covers x from 10 to 29, so the mask moved by -3 clears 7 to 26. Pixel 20 is inside
  // that range, and pixel 30 is outside it and keeps its blurred colour.
  expected->ExcludeAlphaMask(mask, -3, 0);
  shadow->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_TRUE(SamePixels(*b, *expected));
  EXPECT_EQ(b->Pixels(20, 20) >> 24, 0u);  // under the object
  EXPECT_GT(b->Pixels(30, 20) >> 24, 50u); // beside it
}

TEST(EffectProcessing, ExcludeMaskEmptiesTheShadowUnderTheCoveredArea) {
  auto shadow = MakeEffect<TkpShadowEffect>();
  shadow->SetSoftness(0);
  shadow->SetDirection(0);
  // Halves round to the even neighbour here, so 4.5 becomes 4 and 0.5 becomes 0.
  shadow->SetDistance(4); // O = (Round(4.5), Round(0.5)) = (4, 0)
  // The box fills x from 5 to 14, so a pixel is emptied when x + 4 falls in that range, that is
  // for x from 1 to 10. Of the pixels probed, 8 is emptied and 12 is kept.
  auto with = Picture(30, 20, 5, 5, 15, 15);
  auto without = Picture(30, 20, 5, 5, 15, 15);
  shadow->ProcessEffect(nullptr, without.get(), 1);
  shadow->SetExcludeMask(true);
  shadow->ProcessEffect(nullptr, with.get(), 1);
  // Without softness there is no blur, so the shadow inside the box is the plain tint, black at
  // alpha 0x99.
  EXPECT_EQ(without->Pixels(8, 10), 0x99000000u);
  EXPECT_EQ(with->Pixels(8, 10), 0u);           // x + 4 is under the object
  EXPECT_EQ(with->Pixels(12, 10), 0x99000000u); // x + 4 is past its right edge
  EXPECT_EQ(with->Pixels(3, 10), 0u);           // no shadow there at all
}

TEST(EffectProcessing, ZeroOpacityShowsNothing) {
  auto shadow = MakeEffect<TkpShadowEffect>();
  auto glow = MakeEffect<TkpGlowEffect>();
  shadow->SetOpacity(0);
  glow->SetOpacity(0);
  // The casts give the list one element type, as the two effects are of different classes.
  for (TkpEffect *effect :
       {static_cast<TkpEffect *>(shadow.get()), static_cast<TkpEffect *>(glow.get())}) {
    auto b = Picture(20, 20, 5, 5, 15, 15);
    effect->ProcessEffect(nullptr, b.get(), 1);
    // Compared with a fresh bitmap, so the colour channels must be zero too and not just the
    // alpha. In premultiplied pixels, colour left at alpha 0 could still show when blended.
    EXPECT_TRUE(SamePixels(*b, TkpBitmap(20, 20)));
  }
}

// Both effects keep their defaults, so the radii of 9 and 7 used for the expected pictures are
// tied to the default softness of each class.
TEST(EffectProcessing, GlowAndInnerGlowRadii) {
  auto glow = MakeEffect<TkpGlowEffect>();
  auto b = Picture(40, 40, 13, 13, 27, 27);
  auto expected = Picture(40, 40, 13, 13, 27, 27);
  Blur(nullptr, expected.get(), 9);
  TintLikeTheEffect(*expected, 0xE53D74B3u); // alpha Trunc(255 x 0.9) = 229
  glow->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_TRUE(SamePixels(*b, *expected));

  auto inner = MakeEffect<TkpInnerGlowEffect>();
  b = Picture(40, 40, 4, 4, 36, 36);
  expected = Picture(40, 40, 4, 4, 36, 36);
  // After the inversion the area around the object is solid and the object is clear, so the blur
  // carries colour inwards across the edge.
  expected->InvertAlpha();
  // Taken after the inversion, so the mask covers the outside. Taken before it, the mask would cut
  // away the inside, where the glow has to stay.
  const std::vector<uint8_t> mask = expected->GetAlphaMask();
  expected->FillColor(plOpacity(0xC8000000u, 0.9f));
  Blur(nullptr, expected.get(), 7);
  // No shift here: an inner glow stays in place, so the mask lines up with the object as it is.
  expected->ExcludeAlphaMask(mask, 0, 0);
  inner->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_TRUE(SamePixels(*b, *expected));
  // The box covers x from 4 to 35: pixel 2 is outside, pixel 5 is one pixel in from the edge, and
  // pixel 20 is 16 pixels in, further than the blur carries colour.
  EXPECT_EQ(b->Pixels(2, 20), 0u);        // outside the object nothing stays
  EXPECT_GT(b->Pixels(5, 20) >> 24, 0u);  // inside, near the edge, the colour bled in
  EXPECT_EQ(b->Pixels(20, 20) >> 24, 0u); // the middle stays clear
}

struct ReflectionCase {
  float opacity;
  // The alpha expected in the first row and halfway down the 20 rows that are kept.
  uint32_t row0_alpha, row10_alpha;
};
class ReflectionAlpha : public testing::TestWithParam<ReflectionCase> {};

// A 41-row picture keeps Round(40 x 0.5) = 20 rows, fading from Opacity; opacities outside
// 0 .. 1 give alphas kept within a byte instead of wrapped ones.
TEST_P(ReflectionAlpha, FadesAndKeepsTheAlphaInAByte) {
  auto reflection = MakeEffect<TkpReflectionEffect>();
  reflection->SetOpacity(GetParam().opacity);
  // White, opaque and filling the bitmap, so mirroring changes nothing and each alpha read below
  // comes from the fade alone.
  auto b = Picture(4, 41, 0, 0, 4, 41, 0xFFFFFFFFu);
  reflection->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_EQ(b->Pixels(1, 0) >> 24, GetParam().row0_alpha);
  EXPECT_EQ(b->Pixels(1, 10) >> 24, GetParam().row10_alpha);
  // Row 20 is the first one past the rows kept, and row 40 is the last of the bitmap; both must be
  // cleared so that nothing of the object is left below the reflection.
  EXPECT_EQ(b->Pixels(1, 20), 0u);
  EXPECT_EQ(b->Pixels(1, 40), 0u);
  const uint32_t p = b->Pixels(1, 10);
  // For an opacity of 0.5 row 10 has alpha 63, so the whole pixel is 0x3F3F3F3F.
  EXPECT_EQ(p & 0xFF, p >> 24); // white, premultiplied at its new alpha
}
// The alpha follows 255 x opacity x (1 - row / 20), cut to a whole number. For 0.5 that gives
// 127.5 and 63.75, so 127 and 63. For 2 it gives 510, limited to 255, and exactly 255 in row 10.
// Negative and NaN opacities end at 0.
INSTANTIATE_TEST_SUITE_P(Opacities, ReflectionAlpha,
                         testing::Values(ReflectionCase{0.5f, 127, 63}, ReflectionCase{1, 255, 127},
                                         ReflectionCase{2, 255, 255}, ReflectionCase{-1, 0, 0},
                                         ReflectionCase{NAN, 0, 0}));

TEST(EffectProcessing, TheReflectionMirrorsTopToBottom) {
  auto reflection = MakeEffect<TkpReflectionEffect>();
  reflection->SetOpacity(1);
  reflection->SetLength(1);
  // The blue rows are 8 to 10. Mirrored, they become rows 0 to 2, and row 5 comes from the empty
  // row 5. Opacity 1 leaves the first row at full alpha.
  auto b = Picture(4, 11, 0, 8, 4, 11, 0xFF0000FFu); // the object's bottom rows are blue
  reflection->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_EQ(b->Pixels(0, 0), 0xFF0000FFu); // the lower edge comes first
  EXPECT_EQ(b->Pixels(0, 5), 0u);
}

TEST(EffectProcessing, ABevelOfSizeZeroLeavesTheObjectAndOthersLightTheTopLeft) {
  auto bevel = MakeEffect<TkpBevelEffect>();
  // A bevel of size 0 must give back every pixel unchanged, with no rounding loss; this also lets
  // the same bitmap be used for the second half of the test.
  bevel->SetSize(0);
  auto b = Picture(50, 50, 5, 5, 45, 45, kGrey);
  const auto before = Picture(50, 50, 5, 5, 45, 45, kGrey);
  bevel->ProcessEffect(nullptr, b.get(), 1);
  EXPECT_TRUE(SamePixels(*b, *before));
  bevel->SetSize(10);
  bevel->ProcessEffect(nullptr, b.get(), 1);
  // The object is grey, so one channel is enough to tell lighter from darker. The box covers 5 to
  // 44, so pixels 7 and 42 are both two pixels in from their corner, while 25 is further from
  // every edge than the size of 10.
  EXPECT_GT(b->Pixels(7, 7) & 0xFF, 0x80u);       // lit from the top left
  EXPECT_LT(b->Pixels(42, 42) & 0xFF, 0x80u);     // shaded at the bottom right
  EXPECT_TRUE(Near(b->Pixels(25, 25), kGrey, 1)); // flat in the middle
  EXPECT_EQ(b->Pixels(7, 7) >> 24, 255u);         // coverage kept
  EXPECT_EQ(b->Pixels(2, 2), 0u);
}

TEST(EffectProcessing, HugeStreamedBevelSizesAreSafe) {
  auto bevel = MakeEffect<TkpBevelEffect>();
  auto b = Picture(12, 12, 2, 2, 10, 10, kGrey);
  // The setter may be handed any integer. INT32_MIN has no positive counterpart and INT32_MAX
  // overflows when added to, so the sizes have to be limited before any arithmetic on them.
  for (int size : {INT32_MAX, -5, INT32_MIN}) {
    bevel->SetSize(size);
    bevel->ProcessEffect(nullptr, b.get(), 1);
  }
  // The three passes work on the same bitmap, so only a corner outside the object has a known
  // result. Beyond that the test asks that each pass ends normally.
  EXPECT_EQ(b->Pixels(0, 0), 0u);
}

TEST(EffectProcessing, EmptyOrMissingBitmapsAreIgnored) {
  TkpBitmap empty;
  TkpEffect *made[] = {new TkpShadowEffect(nullptr), new TkpBlurEffect(nullptr),
                       new TkpGlowEffect(nullptr),   new TkpInnerGlowEffect(nullptr),
                       new TkpBevelEffect(nullptr),  new TkpReflectionEffect(nullptr)};
  for (TkpEffect *effect : made) {
    // An effect has to return before it reads a pixel or divides by a width or height, as an empty
    // bitmap has none of these to offer.
    effect->ProcessEffect(nullptr, &empty, 1);
    effect->ProcessEffect(nullptr, nullptr, 1);
    TObject::Free(effect);
  }
  EXPECT_TRUE(empty.IsEmpty());
}

// --- on the offscreen host -----------------------------------------------------------------------

class EffectsOnHost : public VisualTest {
protected:
  // A box at (30, 20) of 30 x 30 with Effect as its child, enabled.
  template <class E> E *Decorate(TkpColor color = kRed) {
    // A root's own effects are not drawn: the box is a child of a transparent root.
    box = Box(30, 20, 30, 30, color, Root(0, 0, 100, 80, 0));
    // The box takes the effect over once it is added, so tests do not free it at their end. The
    // pointer returned is for changing its settings.
    auto *effect = new E(nullptr);
    box->AddObject(effect);
    effect->SetEnabled(true);
    return effect;
  }
  // Null until Decorate has run, so a test calls that first.
  TTestBox *box = nullptr;
};

// The box covers x from 30 to 59 and y from 20 to 49. Moved down by 8, the shadow reaches y = 57,
// so (45, 54) is black while (64, 35) to the right stays empty.
TEST_F(EffectsOnHost, AShadowAtNinetyDegreesLiesBelowItsObject) {
  auto *shadow = Decorate<TkpShadowEffect>();
  shadow->SetSoftness(0);
  shadow->SetDistance(8);
  shadow->SetOpacity(1);
  shadow->SetDirection(90);
  DrawAll();
  EXPECT_EQ(Pixel(45, 35), kRed);
  EXPECT_TRUE(Near(Pixel(45, 54), 0xFF000000u)) << std::hex << Pixel(45, 54);
  EXPECT_EQ(Pixel(64, 35), 0u);
  // The second draw must show the new direction, so an effect bitmap kept from the first draw may
  // not be used again. The shadow now reaches x = 67.
  shadow->SetDirection(0);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(64, 35), 0xFF000000u)) << std::hex << Pixel(64, 35);
  EXPECT_EQ(Pixel(45, 54), 0u);
}

TEST_F(EffectsOnHost, ABlurReplacesTheObject) {
  auto *blur = Decorate<TkpBlurEffect>();
  blur->SetSoftness(0.5f); // radius 7
  DrawAll();
  EXPECT_EQ(box->paints, 1);           // painted once, into the effect bitmap
  EXPECT_EQ(Pixel(45, 35), kRed);      // the middle stays
  // Column 30 is the first column of the box, where a blur leaves about half the coverage; hence
  // the limits on both sides of 0x80.
  const TkpColor edge = Pixel(30, 35); // the edge is soft, on both sides
  EXPECT_GT(edge >> 24, 0x40u);
  EXPECT_LT(edge >> 24, 0xC0u);
  // Three pixels outside the box: the blur has to spread past the object's bounds and not be
  // clipped to them.
  EXPECT_GT(Pixel(27, 35) >> 24, 0u);
}

TEST_F(EffectsOnHost, AGlowSurroundsAndAnInnerGlowDarkensTheEdge) {
  auto *glow = Decorate<TkpGlowEffect>();
  DrawAll();
  const TkpColor outside = Pixel(27, 35);
  EXPECT_GT(outside >> 24, 0u);
  // The alpha is set to full so that only the colour is compared. At a low alpha the colour comes
  // back with rounding loss, which the tolerance of 8 allows for.
  EXPECT_TRUE(Near(outside | 0xFF000000u, 0xFF3D74B3u, 8)) << std::hex << outside;
  EXPECT_EQ(Pixel(45, 35), kRed);
  // The outer glow has to go first, or it would still light pixel (27, 35), which must be empty
  // once only the inner glow is left.
  glow->Free();
  auto *inner = new TkpInnerGlowEffect(nullptr);
  box->AddObject(inner);
  inner->SetEnabled(true);
  DrawAll();
  EXPECT_EQ(Pixel(27, 35), 0u);
  // Reads the red channel: the box is pure red, so a value below 0xF0 means the darker glow has
  // been laid over it.
  EXPECT_LT((Pixel(31, 35) >> 16) & 0xFF, 0xF0u); // darkened near the edge
  EXPECT_EQ(Pixel(45, 35), kRed);
}

TEST_F(EffectsOnHost, AReflectionFadesBelowTheObject) {
  Decorate<TkpReflectionEffect>();
  DrawAll();
  // The box ends at y = 50, so this is the third row of the reflection. With the default length of
  // half the object's 30 rows it ends near y = 65, well above the row probed last.
  const TkpColor near = Pixel(45, 52);
  EXPECT_GT(near >> 24, 0x30u);
  EXPECT_TRUE(Near(near | 0xFF000000u, kRed, 8)) << std::hex << near;
  EXPECT_EQ(Pixel(45, 72), 0u); // past half the height
}

TEST_F(EffectsOnHost, EffectBitmapsHaveACappedSize) {
  auto *blur = Decorate<TkpBlurEffect>();
  box->SetWidth(40000);
  DrawAll();
  // For such a wide object three results are allowed: no bitmap at all, an empty one, or one no
  // wider than 16384.
  EXPECT_TRUE(!blur->EffectBitmap() || blur->EffectBitmap()->IsEmpty() ||
              blur->EffectBitmap()->Width() <= 16384);
  // Back at a normal size the effect has to recover and build its bitmap again: 30 pixels of
  // object plus the default margin of 6 on either side, 42 in all.
  box->SetWidth(30);
  DrawAll();
  ASSERT_NE(blur->EffectBitmap(), nullptr);
  EXPECT_EQ(blur->EffectBitmap()->Width(), 30 + 2 * 6);
}

// --- streams -------------------------------------------------------------------------------------

class EffectStreams : public VisualTest {
protected:
  // Effect (a child of a fresh root) written and read into a fresh root; the read copy.
  TkpEffect *RoundTrip(TkpEffect *effect, std::string *text = nullptr) {
    // The root takes the effect over, and both roots are kept in the fixture. The original and the
    // copy therefore stay valid until the test ends, and the caller frees neither.
    TTestBox *root = Box(0, 0, 10, 10);
    root->AddObject(effect);
    const std::string written = core_testing::WriteText(root);
    if (text)
      *text = written;
    TTestBox *copy = Box(0, 0, 10, 10);
    EXPECT_TRUE(core_testing::ReadText(written, copy));
    roots.push_back(TOwned<TTestBox>(root));
    roots.push_back(TOwned<TTestBox>(copy));
    // Null if the copy has any other number of children than one, or if the child is not an
    // effect, so callers check the result before using it.
    return copy->ChildrenCount() == 1 ? dynamic_cast<TkpEffect *>(copy->Children(0)) : nullptr;
  }
  // Every published value of A equals B's.
  static void ExpectSameValues(const TkpEffect &a, const TkpEffect &b) {
    // A fatal check needs a function that returns void, and it leaves only this helper: the
    // calling test goes on after it.
    ASSERT_EQ(a.ClassInfo().Name(), b.ClassInfo().Name());
    for (const TPropInfo *prop : a.ClassInfo().Properties()) {
      // Object and event properties are left out: they hold references, not plain values that
      // could be compared between two separate effects.
      if (prop->Kind() != TTypeKind::Class && prop->Kind() != TTypeKind::Method &&
          prop->IsReadable()) {
        EXPECT_EQ(prop->GetValue(&a).ToString(), prop->GetValue(&b).ToString()) << prop->Name();
      }
    }
  }
  // Owns both trees of each round trip; without it the pointers that RoundTrip returns would be
  // left dangling.
  std::vector<TOwned<TTestBox>> roots;
};

TEST_F(EffectStreams, FreshEffectsReadBackIdentical) {
  for (const TClassInfo *cls :
       {&TkpShadowEffect::StaticClassInfo(), &TkpBlurEffect::StaticClassInfo(),
        &TkpGlowEffect::StaticClassInfo(), &TkpInnerGlowEffect::StaticClassInfo(),
        &TkpBevelEffect::StaticClassInfo(), &TkpReflectionEffect::StaticClassInfo()}) {
    // The class list covers all six effects, and each one is created through its class info, the
    // way a stream reader creates it by class.
    auto *fresh = static_cast<TkpEffect *>(cls->Create(nullptr));
    std::string text;
    // The text is cut at the first "object Tkp" below, so properties of the surrounding test box
    // do not count and the search for " = " sees the effect alone.
    TkpEffect *copy = RoundTrip(fresh, &text);
    ASSERT_NE(copy, nullptr) << cls->Name();
    ExpectSameValues(*fresh, *copy);
    // Nothing but the class is written for a fresh effect.
    EXPECT_FALSE(core_testing::Contains(text.substr(text.find("object Tkp")), " = ")) << text;
  }
}

struct BandCase {
  const char *class_name;
  const char *property;
  // The value set before writing, and the one expected after reading. They differ where the value
  // is so near the default that it is not written.
  double value, read_back;
};
// Uses the parameter interface and not TestWithParam, because EffectStreams already brings the
// gtest base class and a second one would clash.
class EffectBands : public EffectStreams, public testing::WithParamInterface<BandCase> {};

TEST_P(EffectBands, ValuesInsideTheBandReadBackAsTheDefault) {
  const BandCase c = GetParam();
  const TClassInfo *cls = FindClass(c.class_name);
  ASSERT_NE(cls, nullptr);
  auto *effect = static_cast<TkpEffect *>(cls->Create(nullptr));
  // Set through the published property. Each value lies inside the setter's range, or in the case
  // of the reflection's opacity has none, so a changed value can only come from the stream.
  cls->FindProperty(c.property)->SetFloat(effect, c.value);
  TkpEffect *copy = RoundTrip(effect);
  ASSERT_NE(copy, nullptr);
  EXPECT_FLOAT_EQ(static_cast<float>(cls->FindProperty(c.property)->GetFloat(copy)),
                  static_cast<float>(c.read_back));
}
// A value about 0.01 or less from the default is left out, and the reader's fresh effect then
// supplies the default: 0.305 comes back as 0.3, while 0.32 and 0.35 are written and kept. The
// shadow's Distance has no such band, as 3.01 comes back unchanged although the default is 3.
INSTANTIATE_TEST_SUITE_P(Effects, EffectBands,
                         testing::Values(BandCase{"TkpShadowEffect", "Softness", 0.305, 0.3},
                                         BandCase{"TkpShadowEffect", "Softness", 0.35, 0.35},
                                         BandCase{"TkpShadowEffect", "Opacity", 0.605, 0.6},
                                         BandCase{"TkpShadowEffect", "Opacity", 0.65, 0.65},
                                         BandCase{"TkpShadowEffect", "Distance", 3.01, 3.01},
                                         BandCase{"TkpBlurEffect", "Softness", 0.31, 0.3},
                                         BandCase{"TkpBlurEffect", "Softness", 0.32, 0.32},
                                         BandCase{"TkpGlowEffect", "Softness", 0.405, 0.4},
                                         BandCase{"TkpGlowEffect", "Opacity", 0.895, 0.9},
                                         BandCase{"TkpGlowEffect", "Opacity", 0.88, 0.88},
                                         BandCase{"TkpInnerGlowEffect", "Softness", 0.4, 0.4},
                                         BandCase{"TkpReflectionEffect", "Length", 0.505, 0.5},
                                         BandCase{"TkpReflectionEffect", "Softness", 0.005, 0},
                                         BandCase{"TkpReflectionEffect", "Softness", 0.02, 0.02},
                                         BandCase{"TkpReflectionEffect", "Opacity", 0.6, 0.6},
                                         BandCase{"TkpReflectionEffect", "Opacity", 2, 2}));

TEST_F(EffectStreams, ColoursAndSwitchesRoundTrip) {
  auto *glow = new TkpGlowEffect(nullptr);
  glow->SetGlowColor("#FF1072C5");
  glow->SetHighSpeed(true);
  auto *copy = dynamic_cast<TkpGlowEffect *>(RoundTrip(glow));
  ASSERT_NE(copy, nullptr);
  // Set as text and read as a number, so both forms must stand for the same stored colour after
  // the round trip.
  EXPECT_EQ(copy->Color(), 0xFF1072C5u);
  EXPECT_TRUE(copy->HighSpeed());

  auto *shadow = new TkpShadowEffect(nullptr);
  shadow->SetShadowColor("#80112233");
  shadow->SetEnabled(true);
  std::string text;
  auto *shadow_copy = dynamic_cast<TkpShadowEffect *>(RoundTrip(shadow, &text));
  ASSERT_NE(shadow_copy, nullptr);
  EXPECT_EQ(shadow_copy->Color(), 0x80112233u);
  EXPECT_TRUE(shadow_copy->Enabled());
  EXPECT_TRUE(core_testing::Contains(text, "ShadowColor = '#80112233'")) << text;
  // The colour must be written once, under ShadowColor. The leading spaces matter: they match a
  // line that starts with Color at the effect's depth, and not the end of the word ShadowColor.
  EXPECT_FALSE(core_testing::Contains(text, "    Color")) << text;
}

} // namespace
