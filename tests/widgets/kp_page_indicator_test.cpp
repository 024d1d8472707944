/*
 * Checks a page indicator that keeps one check button per page and marks the current page by
 * checking its button. The helpers read the state from the buttons themselves, and clicks go
 * through the scene as a press and a release. Pages count from 1 in PageIndex and in the buttons'
 * tags, while Button, ClickPage and the button names count from 0. The change counter is connected
 * before the first page count is set, so a test that counts events resets it first.
 */
#include "widgets/kp_page_indicator.h"

#include "tests/support/expected_failures.h"
#include "tests/widgets/picture_fixture.h"
#include "tests/widgets/widget_fixture.h"
#include "widgets/kp_picture_button.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using widget_test::PictureTest;

class PageIndicator : public PictureTest {
protected:
  TkePageIndicator *Indicator(int pages) {
    auto *indicator = Add(new TkePageIndicator(nullptr), 0, 0, 10, 10);
    indicator->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    indicator->SetPageCount(pages);
    return indicator;
  }
  // The 1-based pages whose buttons are checked.
  static std::string Checked(const TkePageIndicator *indicator) {
    // Each checked page adds its number and a space: "2 " is page 2 alone, and two pages checked
    // at once would show as "2 3 ".
    std::string pages;
    for (int i = 0; i < indicator->ButtonCount(); ++i)
      if (indicator->Button(i)->Checked())
        pages += std::to_string(i + 1) + " ";
    return pages;
  }
  // A click at the middle of page button I (28 x 28 without pictures, 5 apart, from x = 10).
  void ClickPage(int i) {
    // One button and its gap take 28 + 5 = 33, so page button 1 has its middle at 10 + 33 + 14 =
    // 57; y is the top of 5 plus 14.
    const float x = 10 + 33.0f * static_cast<float>(i) + 14, y = 19;
    scene->MouseDown(mbLeft, {ssLeft}, x, y);
    scene->MouseUp(mbLeft, {}, x, y);
  }
  // The check buttons among the indicator's children (it has animations and effects too).
  static int PageButtonChildren(const TkePageIndicator *indicator) {
    int count = 0;
    for (int i = 0; i < indicator->ChildrenCount(); ++i)
      count += dynamic_cast<TkeCheckButton *>(indicator->Children(i)) ? 1 : 0;
    return count;
  }
  int changes = 0;
};

TEST_F(PageIndicator, PageCountIsCappedAndNamesTheButtonsWithTagsFromOne) {
  // The count is held between 0 and the smaller of max and 100: 150 with a max of 200 gives 100,
  // 12 with a max of 4 gives 4.
  struct Case {
    int asked, max, buttons;
  } cases[] = {{150, 20, 20}, {-3, 20, 0}, {150, 200, 100}, {7, 20, 7}, {12, 4, 4}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.asked);
    auto *indicator = Add(new TkePageIndicator(nullptr), 0, 0, 10, 10);
    indicator->SetMaxDisplayPageCount(c.max);
    indicator->SetPageCount(c.asked);
    EXPECT_EQ(indicator->PageCount(), c.buttons);
    ASSERT_EQ(indicator->ButtonCount(), c.buttons);
    for (int i = 0; i < c.buttons; ++i) {
      EXPECT_EQ(indicator->Button(i)->Name(), "bt" + std::to_string(i));
      EXPECT_EQ(indicator->Button(i)->Tag(), i + 1);
      EXPECT_EQ(indicator->Button(i)->Parent(), indicator);
      // Keeps the buttons out of a stream; the indicator builds them from the page count when it
      // is read.
      EXPECT_FALSE(indicator->Button(i)->Stored());
    }
    EXPECT_EQ(PageButtonChildren(indicator), c.buttons);
  }
}

TEST_F(PageIndicator, LoweringTheMaximumRemovesButtonsFromTheEnd) {
  TkePageIndicator *indicator = Indicator(20);
  indicator->SetPageIndex(3);
  indicator->SetMaxDisplayPageCount(5);
  EXPECT_EQ(indicator->PageCount(), 5);
  ASSERT_EQ(indicator->ButtonCount(), 5);
  EXPECT_EQ(indicator->Button(4)->Name(), "bt4");
  EXPECT_EQ(Checked(indicator), "3 ");
  EXPECT_EQ(PageButtonChildren(indicator), 5);
}

TEST_F(PageIndicator, ClickingTheCurrentPageKeepsItAndAnotherMovesTheCheckOnce) {
  TkePageIndicator *indicator = Indicator(4);
  indicator->SetPageIndex(2);
  changes = 0;
  ClickPage(1);
  EXPECT_EQ(Checked(indicator), "2 ");
  EXPECT_EQ(changes, 0);
  ClickPage(3);
  EXPECT_EQ(indicator->PageIndex(), 4);
  EXPECT_EQ(Checked(indicator), "4 ");
  // Two buttons change here, 2 goes off and 4 comes on, but a move is one event.
  EXPECT_EQ(changes, 1);
}

TEST_F(PageIndicator, NoOrAMissingPageChecksNone) {
  TkePageIndicator *indicator = Indicator(5);
  indicator->SetPageIndex(2);
  for (int index : {0, 50, 50, -4}) {
    SCOPED_TRACE(index);
    indicator->SetPageIndex(index);
    EXPECT_EQ(Checked(indicator), "");
  }
  EXPECT_EQ(indicator->PageIndex(), 0);
}

TEST_F(PageIndicator, LaysOutItsButtonsInARowOrAColumn) {
  TkePageIndicator *indicator = Indicator(0);
  EXPECT_EQ(indicator->Width(), 15);
  EXPECT_EQ(indicator->Height(), 15);
  indicator->SetPageCount(3);
  EXPECT_EQ(indicator->Width(), 33 * 3 + 15);
  EXPECT_EQ(indicator->Height(), 38);
  EXPECT_EQ(indicator->Button(2)->Left(), 10 + 66);
  EXPECT_EQ(indicator->Button(2)->Top(), 5);
  indicator->SetIsHorz(false);
  EXPECT_EQ(indicator->Width(), 38);
  EXPECT_EQ(indicator->Height(), 33 * 3 + 15);
  EXPECT_EQ(indicator->Button(2)->Top(), 10 + 66);

  // Centred in a fixed size.
  indicator->SetIsHorz(true);
  indicator->SetAutoSize(false);
  indicator->SetBounds(0, 0, 200, 60);
  indicator->Realign();
  // The block of 114 x 38 is centred in 200 x 60: (200 - 114) / 2 = 43 and (60 - 38) / 2 = 11,
  // plus the button's own offset of 10 and 5.
  EXPECT_EQ(indicator->Button(0)->Left(), 43 + 10);
  EXPECT_EQ(indicator->Button(0)->Top(), 11 + 5);
  indicator->SetPageCount(0);
  EXPECT_EQ(PageButtonChildren(indicator), 0);
}

TEST_F(PageIndicator, PicturesReachEveryPageButton) {
  TkePageIndicator *indicator = Indicator(2);
  indicator->SetSrcComb(WritePicture(
      "dots.png", 24, 12, [](int x, int) { return x < 12 ? 0xFF404040u : 0xFFFFFFFFu; }));
  // The 24 x 12 picture holds two halves side by side, so a button is 24 / 2 = 12 wide.
  EXPECT_EQ(indicator->Button(1)->Width(), 12);
  indicator->SetPageCount(3);
  // A button made after the picture was set has to get it too.
  EXPECT_EQ(indicator->Button(2)->Width(), 12);
  EXPECT_EQ(indicator->Width(), (12 + 5) * 3 + 15);
}

TEST_F(PageIndicator, AStreamCarriesThePagesAndTheIndicatorMakesItsButtonsAgain) {
  TkePageIndicator *indicator = Indicator(3);
  indicator->SetPageIndex(2);
  const std::string text = widget_test::TextOf(*indicator);
  EXPECT_EQ(text.find("bt0"), std::string::npos) << text;
  TLocal<TkePageIndicator> copy(nullptr);
  ASSERT_TRUE(widget_test::ReadText(text, copy));
  ASSERT_EQ(copy.ButtonCount(), 3);
  EXPECT_EQ(Checked(&copy), "2 ");
}

TEST_F(PageIndicator, FreeingTheIndicatorFreesItsButtons) {
  TkePageIndicator *indicator = Indicator(3);
  // A weak reference turns null when its object dies, so the test can ask about the button after
  // the free; a plain pointer could not be used for that.
  const TWeakRef<TkeCheckButton> button(indicator->Button(1));
  TObject::Free(indicator);
  EXPECT_EQ(button.Get(), nullptr);
}

} // namespace
