/*
 * Progress and track bars are checked for how they turn a value into pixels and pointer positions
 * back into a value. Make adds a bar of either class, layers get contrasting colours or pictures,
 * and pixels on both sides of the split show which layer covers what. Mouse and wheel input, the
 * thumb, the hover picture and the animated change are driven through the scene and the test
 * clock. Notifications go to one counter in the fixture, which sums over all the bars passed to
 * Count.
 */
#include "widgets/kp_progress_bar.h"

#include "platform/gfx/image_codec.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_bitmap.h"
#include "widgets/kp_badge.h"
#include "widgets/kp_gif.h"
#include "widgets/kp_image.h"
#include "widgets/kp_picture_button.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu, kBlack = 0xFF000000u;
constexpr TkpColor kGreen = 0xFF00FF00u;

class Bar : public PictureTest {
protected:
  // The class is a parameter so that track bars go through the same placement as plain bars, which
  // are the default.
  template <class T = TkeProgressBar>
  T *Make(float x = 0, float y = 0, float w = 100, float h = 20) {
    return Add(new T(nullptr), x, y, w, h);
  }
  int changes = 0;
  void Count(TkeProgressBar *bar) {
    bar->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
  }
};

TEST_F(Bar, PercentIsClampedAndOnlyAChangeIsAnnounced) {
  TkeProgressBar *bar = Make();
  Count(bar);
  struct Case {
    float in, out;
    int changes;
  } cases[] = {{150, 100, 1}, {150, 100, 1}, {-5, 0, 2}, {NAN, 0, 2}, {42, 42, 3}};
  // One bar takes the rows in order, so the expected count is a running total. NaN becomes 0,
  // which the bar already holds, and therefore announces nothing.
  for (const Case &c : cases) {
    bar->SetPercent(c.in);
    EXPECT_EQ(bar->Percent(), c.out);
    EXPECT_EQ(changes, c.changes);
  }
}

// With indents of 10 at both ends, a length of 100 leaves 80 to measure. At x = 55 that is 45 / 80
// = 56.25, returned as 56. A vertical bar counts from the foot: y = 30 gives (90 - 30) / 80 = 75.
// Points inside an indent take the nearer end value.
TEST_F(Bar, PointsGiveValuesBetweenTheIndents) {
  struct Case {
    TkpDirection direction;
    float w, h, x, y, percent;
  } cases[] = {
      {xdHorz, 100, 20, 55, 5, 56}, {xdHorz, 100, 20, 5, 5, 0},   {xdHorz, 100, 20, 95, 5, 100},
      {xdVert, 20, 100, 5, 5, 100}, {xdVert, 20, 100, 5, 100, 0}, {xdVert, 20, 100, 5, 30, 75},
      {xdHorz, 20, 20, 15, 5, 0},   {xdHorz, 0, 0, 15, 5, 0},     {xdHorz, -8, 20, 15, 5, 0},
      {xdHorz, 100, 20, NAN, 5, 0},
  };
  // When the indents use up the whole length, 20 - 10 - 10 = 0, or the size is zero or negative,
  // the result is 0 and nothing is divided. A NaN coordinate gives 0 as well.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << " at " << c.x << ", " << c.y);
    TkeProgressBar *bar = Make(0, 0, c.w, c.h);
    bar->SetDirection(c.direction);
    bar->SetIndentStart(10);
    bar->SetIndentEnd(10);
    EXPECT_EQ(bar->PercentAt(c.x, c.y), c.percent);
    DrawAll(); // any size paints without failing
    bar->Free();
  }
}

TEST_F(Bar, AReadOnlyBarIgnoresInputATrackBarTakesIt) {
  TkeProgressBar *bar = Make(0, 0, 100, 20);
  TkeProgressBar *track = Make<TkeTrackBar>(0, 40, 100, 20);
  EXPECT_TRUE(track->ThumbEnabled());
  EXPECT_FALSE(track->ReadOnly());
  for (TkeProgressBar *b : {bar, track}) {
    b->SetPercent(50);
    // Attached after the starting value is set, so that this write is not counted.
    Count(b);
    bool handled = false;
    b->MouseWheel({}, 360, handled);
    b->MouseWheel({}, -1, handled);
    b->MouseWheel({}, -1, handled);
  }
  EXPECT_EQ(bar->Percent(), 50);
  // The size of a wheel delta does not matter, only its sign: 50 goes to 51, 50 and 49. All three
  // changes come from the track bar.
  EXPECT_EQ(track->Percent(), 49);
  EXPECT_EQ(changes, 3);
  // The same gesture goes to both bars: y = 10 hits the plain one and y = 50 the track bar below
  // it.
  scene->MouseDown(mbLeft, {ssLeft}, 30, 10);
  scene->MouseUp(mbLeft, {}, 30, 10);
  scene->MouseDown(mbLeft, {ssLeft}, 30, 50);
  scene->MouseMove({ssLeft}, 80, 50);
  scene->MouseUp(mbLeft, {}, 80, 50);
  EXPECT_EQ(bar->Percent(), 50);
  EXPECT_EQ(track->Percent(), 80);
}

TEST_F(Bar, AClippedPictureShowsItsPartASqueezedOneIsScaled) {
  // Red on the left half, blue on the right, as wide as the bar.
  const WideString picture =
      WritePicture("fore.png", 100, 20, [](int x, int) { return x < 50 ? kRed : kBlue; });
  for (bool clipped : {true, false}) {
    SCOPED_TRACE(clipped);
    TkeProgressBar *bar = Make();
    bar->Back()->Draw()->SolidColor()->SetColor(kBlack);
    bar->Fore()->SetSrc(picture);
    bar->Fore()->SetStyle(xfsGraphic);
    bar->Fore()->SetClipped(clipped);
    bar->SetPercent(30);
    DrawAll();
    EXPECT_TRUE(Near(Pixel(5, 10), kRed));
    // At 30 percent the filled part is 30 px wide. Clipped, it shows the picture's first 30 px,
    // all red; squeezed, the whole picture fits in and its colour border moves from 50 to 15, so
    // 20 and 28 are blue.
    EXPECT_TRUE(Near(Pixel(20, 10), clipped ? kRed : kBlue));
    EXPECT_TRUE(Near(Pixel(28, 10), clipped ? kRed : kBlue));
    EXPECT_TRUE(Near(Pixel(40, 10), kBlack));
    EXPECT_TRUE(Near(Pixel(90, 10), kBlack));
    bar->Free();
  }
}

TEST_F(Bar, LayersAndHoverPicturesCopyTheirSettings) {
  const WideString picture = WriteSolid("layer.png", 30, 20, kRed);
  TkeProgressBar *from = Make();
  from->Fore()->SetSrc(picture);
  from->Fore()->SetStyle(xfsGraphic);
  from->Fore()->SetClipped(true);
  from->HotImage()->SetSrc(picture);
  from->HotImage()->SetEnabled(true);
  TkeProgressBar *to = Make(0, 30);
  to->SetFore(from->Fore());
  to->SetHotImage(from->HotImage());
  EXPECT_EQ(to->Fore()->Style(), xfsGraphic);
  EXPECT_EQ(to->Fore()->Src(), picture);
  EXPECT_TRUE(to->Fore()->Clipped());
  // The width shows that the picture itself came across with the settings and not just its path.
  EXPECT_EQ(to->Fore()->Bitmap()->Width(), 30);
  EXPECT_TRUE(to->HotImage()->Enabled());
  EXPECT_EQ(to->HotImage()->Img()->Bitmap()->Width(), 30);
}

TEST_F(Bar, DrawnLayersFillTheirPartsInOrder) {
  TkeProgressBar *bar = Make();
  bar->Fore()->Draw()->SolidColor()->SetColor(kGreen);
  bar->Back()->Draw()->SolidColor()->SetColor(kBlack);
  bar->SetPercent(50);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(45, 10), kGreen));
  EXPECT_TRUE(Near(Pixel(55, 10), kBlack));
  // Drawn first, the filled part lies under the whole-bar rest.
  bar->SetForeInBack(true);
  DrawAll();
  // The rest layer covers the whole bar, so painting it last hides the green at 45 too.
  EXPECT_TRUE(Near(Pixel(45, 10), kBlack));
}

TEST_F(Bar, TheThumbMarksTheSplitAndDragsTheValue) {
  auto *track = Make<TkeTrackBar>(20, 20, 100, 20);
  track->SetThumbSrc(WriteSolid("thumb.png", 10, 20, kRed));
  track->SetPercent(50);
  TkeButton *thumb = track->Thumb();
  ASSERT_TRUE(thumb->Visible());
  // The 10 px thumb is centred on the split at 50, so its left edge is 45 within the track, or 65
  // in the scene.
  EXPECT_EQ(thumb->Left(), 45);
  Count(track);
  scene->MouseDown(mbLeft, {ssLeft}, 70, 30); // on the thumb, 5 px into it
  scene->MouseMove({ssLeft}, 90, 30);
  // The 20 px drag on a 100 px track adds 20 percent. The grip offset of 5 px is kept, so the
  // thumb does not jump under the pointer.
  EXPECT_EQ(track->Percent(), 70);
  EXPECT_EQ(thumb->Left(), 65);
  // Far beyond the end the value stops at 100 while the drag goes on.
  scene->MouseMove({ssLeft}, 400, 30);
  scene->MouseUp(mbLeft, {}, 400, 30);
  EXPECT_EQ(track->Percent(), 100);
  EXPECT_GE(changes, 3);
  track->SetThumbEnabled(false);
  EXPECT_FALSE(thumb->Visible());
}

TEST_F(Bar, AReleaseOutsideSkipsTheNextLeaveFadeOnce) {
  TkeProgressBar *bar = Make(20, 20, 100, 20);
  // The bar must accept input for the press and the outside release to count.
  bar->SetReadOnly(false);
  bar->HotImage()->SetSrc(WriteSolid("hot.png", 8, 8, kRed));
  bar->HotImage()->SetEnabled(true);
  TkeImage *img = bar->HotImage()->Img();
  scene->MouseMove({}, 50, 30);
  Ticks(20);
  // The hover picture has to be fully shown first, or the later check for an opacity of 1 would
  // prove nothing.
  EXPECT_FLOAT_EQ(img->Opacity(), 1);
  scene->MouseDown(mbLeft, {ssLeft}, 50, 30);
  scene->MouseMove({ssLeft}, 300, 300);
  scene->MouseUp(mbLeft, {}, 300, 300);
  scene->MouseMove({}, 310, 310);
  Ticks(20);
  EXPECT_FLOAT_EQ(img->Opacity(), 1); // no fade out this time
  scene->MouseMove({}, 50, 30);
  Ticks(20);
  scene->MouseMove({}, 300, 300);
  Ticks(20);
  // The skip is used up by the first leave, so the second one fades right down to 0.
  EXPECT_FLOAT_EQ(img->Opacity(), 0);
}

TEST_F(Bar, AShortChangeAnimatesForATenthOfASecond) {
  TkeProgressBar *bar = Make();
  bar->SetEnabledAnimateChange(true);
  bar->SetAnimateDuration(0.05f);
  Count(bar);
  bar->SetPercent(60);
  // The requested 0.05 s is raised to 0.1 s, which puts the 50 ms check below in the middle of the
  // animation.
  EXPECT_FLOAT_EQ(bar->AnimateDuration(), 0.1f);
  // The change is announced when the value is set, before the displayed percentage has moved.
  EXPECT_EQ(changes, 1);
  Advance(plat::Millis(50));
  EXPECT_GT(bar->PercentAni(), 0);
  EXPECT_LT(bar->PercentAni(), 60);
  Advance(plat::Millis(100));
  EXPECT_EQ(bar->PercentAni(), 60);
}

TEST_F(Bar, AStreamKeepsTheEasingWhateverItIs) {
  struct Case {
    TkpAnimationType occasion;
    TkpInterpolationType effect;
  } cases[] = {{plAnimationIn, plInterpolationLinear},
               {plAnimationOut, plInterpolationQuadratic},
               {plAnimationInOut, plInterpolationBounce}};
  for (const Case &c : cases) {
    TLocal<TkeProgressBar> written(nullptr);
    written.SetAnimationOccasion(c.occasion);
    written.SetAniDynamicEffect(c.effect);
    // Checked on the inner animation as well as on the property, so the two cannot drift apart.
    EXPECT_EQ(written.ChangeAnimation()->AnimationType(), c.occasion);
    TLocal<TkeProgressBar> read(nullptr);
    ASSERT_TRUE(widget_test::ReadText(widget_test::TextOf(written), read));
    EXPECT_EQ(read.AnimationOccasion(), c.occasion);
    EXPECT_EQ(read.AniDynamicEffect(), c.effect);
    EXPECT_EQ(read.ChangeAnimation()->Interpolation(), c.effect);
  }
}

TEST_F(Bar, AGifLayerIsAChildOverItsPart) {
  std::vector<plat::gfx::ImageFrame> frames;
  frames.push_back({plat::PixelBuffer(8, 8, kRed), 100});
  frames.push_back({plat::PixelBuffer(8, 8, kBlue), 100});
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(plat::gfx::encode_frames(frames, plat::gfx::ImageFormat::Gif, bytes));
  testing_support::WriteFile(dir / "fore.gif",
                             {reinterpret_cast<const char *>(bytes.data()), bytes.size()});
  TkeProgressBar *bar = Make();
  bar->Fore()->SetStyle(xfsGif);
  bar->Fore()->SetSrc(Utf8ToWide((dir / "fore.gif").string()));
  bar->SetPercent(40);
  TkeGif *gif = bar->Fore()->GifImage();
  ASSERT_TRUE(gif->Visible());
  EXPECT_TRUE(gif->Play());
  // 40 percent of 100 px; the child covers just the filled part.
  EXPECT_EQ(gif->Width(), 40);
  EXPECT_EQ(gif->Height(), 20);
  DrawAll();
  // An 8 px frame reaches this point only if it is repeated. No time has passed, so the first
  // frame, red, is on show.
  EXPECT_TRUE(Near(Pixel(20, 10), kRed)); // tiled
  // The bar takes the child with it when freed, so only the weak reference may be read afterwards.
  const TWeakRef<TkeGif> kept(gif);
  bar->Fore()->SetStyle(xfsDraw);
  // Changing the style keeps the child object but hides it and drops its picture.
  EXPECT_FALSE(gif->Visible());
  EXPECT_FALSE(gif->HasPicture());
  bar->Free();
  EXPECT_EQ(kept.Get(), nullptr);
}

} // namespace
