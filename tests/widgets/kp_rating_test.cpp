/*
 * A rating is two pictures of equal size, the filled one revealed over the background up to the
 * current value. The tests cover the way from a point to an item and from a value to pixels, then
 * mouse input, which previews on hover and sets on press or drag, and writes from code, which may
 * animate or be refused. Make supplies grey and red pictures, so a painted pixel tells filled,
 * previewed and empty items apart.
 */
#include "widgets/kp_rating.h"

#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "vector/graphics/kp_bitmap.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using core_testing::Near;
using widget_test::PictureTest;

constexpr TkpColor kGrey = 0xFF404040u, kRed = 0xFFFF0000u;

class Rating : public PictureTest {
protected:
  // Five items in a 100 x 20 row (or a 20 x 100 column): grey empty, red filled.
  TkeRating *Make(bool vertical = false, TkpColor fill = kRed) {
    auto *rating = Add(new TkeRating(nullptr), 0, 0, 10, 10);
    const int w = vertical ? 20 : 100, h = vertical ? 100 : 20;
    rating->SetSrcBack(WriteSolid("back.png", w, h, kGrey));
    // The colour is part of the file name, so ratings with different fills do not share a file.
    rating->SetSrcFill(WriteSolid("fill" + std::to_string(fill) + ".png", w, h, fill));
    return rating;
  }
  int changes = 0;
  void Count(TkeRating *rating) {
    rating->OnRatingChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
  }
};

// Five items share 100 px, so each takes 20: 19.9 is still item 1 and 20 begins item 2. In a
// column the count starts at the foot, so the same 99 is item 5 in the row and 1 in the column.
// The far edge, 100, is already outside, and 0 means no item.
TEST_F(Rating, TheItemUnderAPointCountsFromTheStartOfTheRowOrTheFootOfTheColumn) {
  struct Case {
    float at;
    int row, column;
  };
  const Case cases[] = {{0, 1, 5},   {19.9f, 1, 5}, {20, 2, 4}, {99, 5, 1},
                        {100, 0, 0}, {250, 0, 0},   {-1, 0, 0}, {NAN, 0, 0}};
  TkeRating *row = Make();
  TkeRating *column = Make(true);
  EXPECT_FALSE(row->Vertical());
  // Nobody sets the orientation; it follows from the tall picture.
  EXPECT_TRUE(column->Vertical());
  EXPECT_EQ(row->Width(), 100); // the widget takes the picture's size
  EXPECT_EQ(column->Height(), 100);
  for (const Case &c : cases) {
    EXPECT_EQ(row->RatingAt(c.at, 10), c.row) << c.at;
    EXPECT_EQ(column->RatingAt(10, c.at), c.column) << c.at;
  }
}

TEST_F(Rating, NoItemsOrNoPictureHitNothingAndFillNothing) {
  TkeRating *rating = Make();
  rating->SetRatingValue(3);
  // A negative maximum becomes 0, leaving no items to divide the picture by.
  rating->SetRatingMax(-2);
  EXPECT_EQ(rating->RatingMax(), 0);
  EXPECT_EQ(rating->RatingAt(10, 10), 0);
  DrawAll();
  EXPECT_TRUE(Near(Pixel(10, 10), kGrey)); // the background only
  rating->SetRatingMax(3);
  // The value survives a maximum of 0 and is back once there is room for it.
  EXPECT_EQ(rating->RatingValue(), 3);

  auto *missing = Add(new TkeRating(nullptr), 0, 40, 64, 28);
  missing->SetSrcBack(Utf8ToWide((dir / "none.png").string()));
  missing->SetSrcFill(Utf8ToWide((dir / "none.png").string()));
  EXPECT_EQ(missing->BitmapFill()->Width(), 1);
  EXPECT_EQ(missing->RatingAt(10, 10), 0);
  DrawAll();
}

TEST_F(Rating, TheValueIsRevealedUpToItsItems) {
  TkeRating *rating = Make();
  rating->SetRatingValue(2);
  DrawAll();
  // Two of five items reveal 40 px, so 30 is filled and 50 is not.
  EXPECT_TRUE(Near(Pixel(30, 10), kRed));
  EXPECT_TRUE(Near(Pixel(50, 10), kGrey));
  rating->SetRatingValue(9);
  EXPECT_EQ(rating->RatingValue(), 5);
}

TEST_F(Rating, AClippedBackgroundLeavesTheFilledPartToTheFillPicture) {
  TkeRating *rating = Make(false, 0x80FF0000u);
  rating->SetRatingValue(2);
  DrawAll();
  EXPECT_EQ(Pixel(30, 10) >> 24, 0xFFu); // half red over grey
  rating->SetClipedBack(true);
  DrawAll();
  // Once the background is cut away under the filled part, only the half-transparent fill is left
  // there, with alpha 0x80. At 50, beyond the two items, the grey stays.
  EXPECT_NEAR(static_cast<int>(Pixel(30, 10) >> 24), 0x80, 3);
  EXPECT_TRUE(Near(Pixel(50, 10), kGrey));
}

TEST_F(Rating, HoveringPreviewsTheItemsUnderTheMouseAtSixtyPercent) {
  TkeRating *rating = Make();
  rating->SetRatingValue(2);
  scene->MouseMove({}, 70, 10); // over item 4
  EXPECT_TRUE(rating->Hovering());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(30, 10), kRed));
  // Red is 0.6 * 255 + 0.4 * 64 = 179, or 0xB3; green and blue are 0.4 * 64 = 26, or 0x1A. Items
  // covered by the real value stay at full strength.
  EXPECT_TRUE(Near(Pixel(70, 10), 0xFFB31A1Au, 4)); // 0.6 red over grey
  EXPECT_TRUE(Near(Pixel(90, 10), kGrey));
  scene->MouseMove({}, 70, 60); // away
  EXPECT_FALSE(rating->Hovering());
  DrawAll();
  EXPECT_TRUE(Near(Pixel(70, 10), kGrey));
}

TEST_F(Rating, AClickOrDragSetsTheValueAndOutsideWritesWaitForTheRelease) {
  TkeRating *rating = Make();
  Count(rating);
  scene->MouseDown(mbLeft, {ssLeft}, 30, 10);
  EXPECT_EQ(rating->RatingValue(), 2);
  // A write from code must not pull the value away from under the user's drag.
  rating->SetRatingValue(5); // held: ignored
  EXPECT_EQ(rating->RatingValue(), 2);
  scene->MouseMove({ssLeft}, 70, 10);
  EXPECT_EQ(rating->RatingValue(), 4);
  scene->MouseUp(mbLeft, {}, 70, 10);
  EXPECT_EQ(changes, 2); // the press and the move; the release found the same value
  rating->SetRatingValue(5);
  EXPECT_EQ(rating->RatingValue(), 5);

  for (TMouseButton button : {mbRight, mbMiddle}) {
    scene->MouseDown(button, {}, 10, 10);
    scene->MouseUp(button, {}, 10, 10);
    EXPECT_EQ(rating->RatingValue(), 1) << button;
    // Resetting to 5 makes the next button's press show a real change to 1, and leaves 5 for the
    // read-only check below.
    rating->SetRatingValue(5);
  }
  rating->SetReadOnly(true);
  scene->MouseDown(mbLeft, {ssLeft}, 10, 10);
  scene->MouseUp(mbLeft, {}, 10, 10);
  EXPECT_EQ(rating->RatingValue(), 5);
}

TEST_F(Rating, AnOutsideWriteIsAnimatedUnlessTheMouseHovers) {
  TkeRating *rating = Make();
  rating->SetEnabledAnimateChange(true);
  DrawAll();
  rating->SetRatingValue(3);
  // The value is new at once; only its display lags behind until the animation ends.
  EXPECT_EQ(rating->RatingValue(), 3);
  EXPECT_TRUE(rating->ChangeUnderWay());
  Ticks(40);
  EXPECT_FALSE(rating->ChangeUnderWay());
  scene->MouseMove({}, 90, 10);
  // During a hover the change is applied without animation.
  rating->SetRatingValue(1);
  EXPECT_EQ(rating->RatingValue(), 1);
  EXPECT_FALSE(rating->ChangeUnderWay());
}

TEST_F(Rating, SettingsAndPicturesRoundTripThroughAStream) {
  TkeRating *rating = Make();
  rating->SetBitmapStored(true);
  rating->SetRatingMax(4);
  rating->SetRatingValue(3);
  // Both flags start out false, so a copy that reads true must have got them from the stream.
  rating->SetClipedBack(true);
  rating->SetReadOnly(true);
  const std::string text = widget_test::TextOf(*rating);
  TLocal<TkeRating> copy(nullptr);
  ASSERT_TRUE(widget_test::ReadText(text, copy));
  EXPECT_EQ(copy.RatingMax(), 4);
  EXPECT_EQ(copy.RatingValue(), 3);
  EXPECT_TRUE(copy.ClipedBack());
  EXPECT_TRUE(copy.ReadOnly());
  EXPECT_EQ(copy.BitmapBack()->Width(), 100);
  EXPECT_EQ(copy.BitmapFill()->Height(), 20);
  EXPECT_EQ(copy.SrcBack(), rating->SrcBack());
}

} // namespace
