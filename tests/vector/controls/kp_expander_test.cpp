// The expander on the headless scene: its heights as it folds, the header's check box enabling
// the content, and "ContentSize" and the content's children through a stream.

#include "tests/vector/controls/controls_fixture.h"

#include "rtl/streams.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_expander.h"
#include "vector/core/kp_background.h"

#include <gtest/gtest.h>

namespace {

using controls_testing::ControlsTest;

// Gives the tests an expander 150 by 100 whose style is already applied.
class ExpanderTest : public ControlsTest {
protected:
  // The style is applied at once because the tests reach for the header's button and check box
  // without drawing first.
  TkpExpander *Make() {
    auto *made = Add<TkpExpander>(10, 10, 150, 100);
    made->ApplyResource();
    return made;
  }
};

// The height of 100 splits into a header of 25 and a content of 75. Folding changes the expander's
// height but not the content's, so opening again gives 25 + 75 = 100; at 200 the content takes
// 175.
TEST_F(ExpanderTest, FoldsToItsHeaderAndOpensToHeaderPlusContent) {
  TkpExpander *expander = Make();
  ASSERT_NE(expander->Button(), nullptr);
  EXPECT_FLOAT_EQ(expander->Button()->Height(), 25);
  EXPECT_FLOAT_EQ(expander->Content()->Top(), 25);
  EXPECT_FLOAT_EQ(expander->Content()->Height(), 75);
  expander->Button()->Click();
  EXPECT_FALSE(expander->IsExpanded());
  EXPECT_FLOAT_EQ(expander->Height(), 25);
  EXPECT_FALSE(expander->Content()->Visible());
  EXPECT_FLOAT_EQ(expander->Content()->Height(), 75); // kept for opening again
  expander->SetIsExpanded(true);
  EXPECT_FLOAT_EQ(expander->Height(), 100);
  EXPECT_TRUE(expander->Content()->Visible());
  // Resized while open, the content follows.
  expander->SetHeight(200);
  EXPECT_FLOAT_EQ(expander->Content()->Height(), 175);
  EXPECT_FLOAT_EQ(expander->Content()->Width(), 150);
}

// AddObject puts the button into the content, not the expander itself, so it is disabled through
// its parent when the box is unchecked. A change made in the box raises OnCheckChange once.
TEST_F(ExpanderTest, TheHeaderCheckBoxDisablesTheContentAndTellsOnce) {
  TkpExpander *expander = Make();
  auto *inner = new TkpButton(nullptr);
  expander->AddObject(inner);
  EXPECT_EQ(inner->Parent(), expander->Content());
  ASSERT_NE(expander->CheckBox(), nullptr);
  EXPECT_FALSE(expander->CheckBox()->Visible());
  expander->SetShowCheck(true);
  EXPECT_TRUE(expander->CheckBox()->Visible());
  EXPECT_TRUE(expander->CheckBox()->IsChecked());
  int told = 0;
  expander->OnCheckChange = TNotifyEvent::FromFunction([&](TObject *) { ++told; });
  expander->CheckBox()->SetIsChecked(false);
  EXPECT_EQ(told, 1);
  EXPECT_FALSE(expander->IsChecked());
  EXPECT_FALSE(inner->GetAbsoluteEnabled());
  // Set from code, the box follows without telling.
  expander->SetIsChecked(true);
  EXPECT_TRUE(expander->CheckBox()->IsChecked());
  EXPECT_TRUE(inner->GetAbsoluteEnabled());
  EXPECT_EQ(told, 1);
}

TEST_F(ExpanderTest, AStreamKeepsAFractionalContentSizeAndTheContentsChildren) {
  TkpExpander *expander = Make();
  auto *inner = new TkpButton(nullptr);
  inner->SetName("Inner");
  expander->AddObject(inner);
  // The fraction 0.125 is exact in binary, so a content size cut to a whole number on the way
  // would show as 60.
  expander->SetHeight(25 + 60.125f);
  // Folded, the expander is 25 high, so its own height no longer tells the content's; the stream
  // has to carry that separately.
  expander->SetIsExpanded(false);
  TMemoryStream stream;
  expander->SaveToBinStream(stream);
  stream.SetPosition(0);
  // The copy starts at 10 by 10, so the heights checked below cannot be left over from its
  // creation.
  auto *copy = Add<TkpExpander>(0, 0, 10, 10);
  ASSERT_TRUE(copy->LoadFromBinStream(stream));
  EXPECT_FALSE(copy->IsExpanded());
  EXPECT_NEAR(copy->Content()->Height(), 60.125f, 0.001f);
  ASSERT_EQ(copy->Content()->ChildrenCount(), 1);
  EXPECT_EQ(copy->Content()->Children(0)->Name(), "Inner");
  copy->SetIsExpanded(true);
  // Opening adds the header to the restored content: 25 + 60.125 = 85.125.
  EXPECT_NEAR(copy->Height(), 85.125f, 0.001f);
}

} // namespace
