/*
 * Tests the item that keeps its children in a popup, and the message popup that runs modally
 * against a target. Objects added to the item land in its popup, and placement settings are passed
 * on to it. The modal tests post a task first, because PopupModal blocks and the task can run only
 * inside its loop. The popups opened here stay within the scene.
 */
#include "rtl/streams.h"
#include "tests/support/expected_failures.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_popup_item.h"
#include "vector/core/kp_background.h"

#include <string>

using namespace controls_testing;

namespace {

class PopupItemTest : public ControlsTest {
protected:
  PopupItemTest() {
    root = Add<TkpLayout>(0, 0, 200, 120);
    item = new TkpPopupItem(nullptr);
    item->SetBounds(10, 10, 60, 20);
    root->AddObject(item);
  }
  TkpLayout *root = nullptr;
  TkpPopupItem *item = nullptr;
};

TEST_F(PopupItemTest, ChildrenGoIntoThePopupAndPlacementFollows) {
  auto *label = new TkpButton(nullptr);
  item->AddObject(label);
  EXPECT_EQ(label->Parent(), item->Popup());
  item->SetPlacement(plPlacementRight);
  item->SetHorizontalOffset(3);
  EXPECT_EQ(item->Popup()->Placement(), plPlacementRight);
  EXPECT_EQ(item->Popup()->HorizontalOffset(), 3.0f);
  // The popup is not stored as an object of its own, yet the stream test expects its size and
  // children to survive.
  EXPECT_FALSE(item->Popup()->Stored());
  EXPECT_EQ(item->Popup()->PlacementTarget(), item);
}

TEST_F(PopupItemTest, StreamRoundTripKeepsTheChildrenAndPopupSize) {
  auto *child = new TkpButton(nullptr);
  child->SetName("Inner");
  item->AddObject(child);
  item->Popup()->SetBounds(0, 0, 120, 80);
  TMemoryStream stream;
  item->SaveToBinStream(stream);
  // Saving leaves the position at the end, so loading needs a rewind.
  stream.SetPosition(0);
  auto *back = new TkpPopupItem(nullptr);
  root->AddObject(back);
  ASSERT_TRUE(back->LoadFromBinStream(stream));
  EXPECT_EQ(back->Popup()->Width(), 120.0f);
  EXPECT_EQ(back->Popup()->Height(), 80.0f);
  ASSERT_EQ(back->Popup()->ChildrenCount(), 1);
  EXPECT_EQ(back->Popup()->Children(0)->Name(), "Inner");
}

TEST_F(PopupItemTest, MouseEnterOpensAndLeaveClosesInTheScene) {
  item->Popup()->SetPlacementScene(1);
  item->Popup()->SetBounds(0, 0, 50, 40);
  item->MouseEnter();
  EXPECT_TRUE(item->Popup()->IsOpen());
  scene->MouseMove({}, 190, 110); // over neither the item nor the popup
  item->MouseLeave();
  EXPECT_FALSE(item->Popup()->IsOpen());
}

// --- message popup -----------------------------------------------------------------------------

TEST_F(PopupItemTest, MessagePopupDisablesTheRootWhileModal) {
  auto *message = new TkpMessagePopup(nullptr);
  message->SetBounds(0, 0, 40, 20);
  message->SetPlacementScene(1);
  message->SetPlacementTarget(item);
  root->AddObject(message);
  // Starts as true so that the check fails if the task never runs.
  bool enabled_during = true;
  loop.post_task([&] {
    enabled_during = root->Enabled();
    message->SetModalResult(1);
  });
  EXPECT_EQ(message->PopupModal(), 1);
  EXPECT_FALSE(enabled_during);
  EXPECT_TRUE(root->Enabled());
  // Centred horizontally under the item: (60 - 40) / 2.
  EXPECT_EQ(message->HorizontalOffset(), 10.0f);
}

TEST_F(PopupItemTest, SceneRootFreedUnderAnOpenMessagePopup) {
  auto *message = new TkpMessagePopup(nullptr);
  message->SetBounds(0, 0, 40, 20);
  message->SetPlacementScene(1);
  message->SetPlacementTarget(item);
  root->AddObject(message);
  // The message is freed with the root during its own modal run, so afterwards only the weak
  // reference may be looked at.
  const TWeakRef<TkpMessagePopup> ref(message);
  loop.post_task([&] {
    TObject::Free(root);
    root = nullptr;
  });
  EXPECT_EQ(message->PopupModal(), 2);
  EXPECT_FALSE(ref.Get());
}

} // namespace
