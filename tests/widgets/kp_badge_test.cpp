/*
 * Checks how a badge derives its stretch margins and its size from a picture and a caption, when
 * it hides, and that its caption control dies with it; a last test covers the fading hot image.
 * Tests build a badge with or without a red picture, change the caption, then read sizes,
 * visibility or drawn pixels.
 */
#include "widgets/kp_badge.h"

#include "tests/widgets/picture_fixture.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_bounds.h"
#include "widgets/kp_image.h"
#include "widgets/kp_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kRed = 0xFFFF0000u;

class Badge : public PictureTest {
protected:
  // A width of 0 leaves the badge without a picture. The local bitmap is destroyed when the block
  // ends, yet later draws still expect its red, so the badge must not depend on that object
  // staying alive.
  TkeBadge *Make(int picture_width) {
    auto *badge = Add(new TkeBadge(nullptr), 10, 10, 29, 29);
    if (picture_width > 0) {
      TLocal<TkpBitmap> picture(picture_width, 20);
      picture.Clear(kRed);
      badge->SetBitmap(&picture);
    }
    return badge;
  }
};

// The expected margins follow half the width, rounded to even, less 1 and not below 0: 21 gives
// 10.5, then 10, then 9, while 23 gives 11.5, then 12, then 11. Width 1 would reach -1 and stays
// at 0.
TEST_F(Badge, ABitmapSetsItsSideMarginsHalvesToEven) {
  struct Case {
    int width;
    float margin;
  } cases[] = {{20, 9}, {21, 9}, {23, 11}, {1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    TkeBadge *badge = Make(c.width);
    EXPECT_EQ(badge->StretchMargins()->Left(), c.margin);
    EXPECT_EQ(badge->StretchMargins()->Right(), c.margin);
    EXPECT_EQ(badge->StretchMargins()->Top(), 0);
  }
}

TEST_F(Badge, OneCharacterKeepsThePictureWidthALongerCaptionWidens) {
  TkeBadge *badge = Make(20);
  badge->SetText(u"7");
  EXPECT_EQ(badge->Width(), 20);
  badge->SetText(u"12");
  const TkeText *text = badge->TextControl();
  // The 18 is the two side margins of 9 that a 20 wide picture sets; the picture's own width is
  // the lower limit.
  EXPECT_EQ(badge->Width(), std::max(text->Width() + 18, 20.0f));
  EXPECT_GE(badge->Height(), 20);
  // The caption is centred.
  EXPECT_NEAR(text->Left() + text->Width() / 2, badge->Width() / 2, 0.01);
}

TEST_F(Badge, WithoutAPictureOneCharacterIsOnePixelWideAndNoTextIs29) {
  TkeBadge *badge = Make(0);
  // The file does not exist, so a source is set but no picture comes of it.
  badge->SetSrc(Utf8ToWide((dir / "missing.png").string()));
  badge->SetText(u"5");
  EXPECT_EQ(badge->Width(), 1);
  badge->SetText(u"");
  EXPECT_EQ(badge->Width(), 29);
  EXPECT_EQ(badge->Height(), 29);
}

TEST_F(Badge, HideOnZeroDrawsNothingUntilTheCaptionChanges) {
  TkeBadge *badge = Make(20);
  int changes = 0;
  badge->OnChange = TNotifyEvent::FromFunction([&changes](TObject *) { ++changes; });
  badge->SetHideOnZero(true);
  badge->SetText(u"0");
  EXPECT_FALSE(badge->TextControl()->Visible());
  DrawAll();
  // The point lies inside the badge, so alpha 0 shows that the picture is hidden along with the
  // caption.
  EXPECT_EQ(Pixel(15, 20) >> 24, 0u);
  badge->SetText(u"5");
  EXPECT_TRUE(badge->TextControl()->Visible());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(12, 12), kRed));
  // One notification for each of the two captions; turning HideOnZero on raises none.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(badge->GetData().ToWideString(), u"5");
  badge->SetData(Variant(WideString(u"0")));
  EXPECT_FALSE(badge->TextControl()->Visible());
}

TEST_F(Badge, TheCaptionIsAnUnstoredChildFreedWithTheBadge) {
  TkeBadge *badge = Make(20);
  // A weak reference is needed here, since a plain pointer would dangle after Free and could not
  // be tested.
  const TWeakRef<TkeText> text(badge->TextControl());
  EXPECT_FALSE(text.Get()->Stored());
  EXPECT_EQ(text.Get()->Parent(), badge);
  badge->Free();
  EXPECT_EQ(text.Get(), nullptr);
}

TEST_F(Badge, TheHotImageHidesWithoutAPictureAndFadesWithOne) {
  auto *bar = Add(new TkpControlAdv(nullptr), 0, 0, 100, 20);
  TLocal<TkpHotImage> hot(*bar);
  hot.SetDuration(0.1f);
  hot.ShowHot();
  EXPECT_FALSE(hot.Img()->Visible());
  hot.SetSrc(WriteSolid("hot.png", 8, 8, kRed));
  hot.ShowHot();
  EXPECT_TRUE(hot.Img()->Visible());
  // The ticks must outlast the 0.1 fade, because the opacity is expected to have arrived at its
  // end value.
  Ticks(10);
  EXPECT_FLOAT_EQ(hot.Img()->Opacity(), 1);
  hot.HideHot();
  Ticks(10);
  EXPECT_FLOAT_EQ(hot.Img()->Opacity(), 0);
}

} // namespace
