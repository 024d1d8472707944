// The object tree's steps that the visual object fills in: alignment and repaint on adding and
// removing, the tab-order list, update counts, style parts from a stream, and the animations of
// hidden objects.

#include "tests/vector/core/visual_fixture.h"

#include "rtl/streams.h"
#include "vector/core/kp_animations.h"
#include "vector/graphics/kp_position.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using core_testing::VisualTest;

std::vector<TkpVisualObject *> TabList(TkpVisualObject *object, bool recursive = false) {
  std::vector<TkpVisualObject *> list;
  object->GetTabOrderList(list, recursive);
  return list;
}

TEST_F(VisualTest, VisualChildrenJoinAndLeaveTheTabOrderList) {
  auto *parent = Root(0, 0, 100, 80);
  auto *a = Box(0, 0, 10, 10, 0xFF000000u, parent);
  auto *b = Box(0, 0, 10, 10, 0xFF000000u, parent);
  auto *plain = new TkpObject(nullptr);
  parent->AddObject(plain); // not visual: not in the list
  auto *inner = Box(0, 0, 5, 5, 0xFF000000u, b);
  EXPECT_EQ(TabList(parent), (std::vector<TkpVisualObject *>{a, b}));
  EXPECT_EQ(TabList(parent, true), (std::vector<TkpVisualObject *>{a, b, inner}));
  auto *other = Root(0, 0, 10, 10);
  other->AddObject(a); // a move leaves the old list
  EXPECT_EQ(TabList(parent), (std::vector<TkpVisualObject *>{b}));
  parent->AddObject(a);
  // A position below the first is taken as the first: -5 puts a in front of b.
  parent->MoveTabOrder(a, -5);
  EXPECT_EQ(TabList(parent), (std::vector<TkpVisualObject *>{a, b}));
  b->Free(); // freeing leaves it too
  EXPECT_EQ(TabList(parent), (std::vector<TkpVisualObject *>{a}));
  // Also takes out plain, which is in no tab list, so the count drops to 0.
  parent->ClearChildren();
  EXPECT_TRUE(TabList(parent).empty());
  EXPECT_EQ(parent->ChildrenCount(), 0);
}

TEST_F(VisualTest, LoadingPutsControlsInTheirStreamedTabOrder) {
  auto *parent = Make<TkpVisualObject>();
  std::vector<TkpControl *> controls;
  for (int i = 0; i < 4; ++i)
    controls.push_back(Make<TkpControl>(parent));
  auto *plain = Make<TkpVisualObject>(parent);
  // Streamed values: the third first, then the first; the others out of range or unset.
  controls[2]->SetTabOrderField(0);
  controls[0]->SetTabOrderField(1);
  controls[1]->SetTabOrderField(7);
  plain->SetTabOrderField(2); // not a control: stays where it is
  // Loaded applies the stored values: place 0 goes to controls[2] and place 1 to controls[0].
  // controls[1] with its 7 and controls[3] with no value then follow in the order they were added,
  // and plain, whose 2 is ignored, stays last.
  parent->Loaded();
  EXPECT_EQ(TabList(parent), (std::vector<TkpVisualObject *>{controls[2], controls[0], controls[1],
                                                             controls[3], plain}));
  parent->Free();
}

TEST_F(VisualTest, AChildTakesItsParentsUpdateCountAndLeavingResetsIt) {
  auto *parent = Root(0, 0, 100, 80);
  parent->BeginUpdate();
  auto *child = Box(0, 0, 10, 10, 0xFF000000u, parent);
  EXPECT_EQ(child->UpdateCount(), 1);
  parent->RemoveObject(child);
  // Without the reset the count of 1 would stay, since the parent's EndUpdate below comes when the
  // child has already left.
  EXPECT_EQ(child->UpdateCount(), 0);
  parent->EndUpdate();
  child->Free();
}

TEST_F(VisualTest, RemovingAChildRepaintsItsArea) {
  auto *parent = Root(0, 0, 100, 80);
  auto *child = Box(60, 40, 10, 10, 0xFF000000u, parent);
  scene->Draw();
  scene->Draw();
  // The scene must have no pending rectangle before the removal, or the first one found below
  // might not be the child's.
  ASSERT_EQ(scene->GetUpdateRectsCount(), 0);
  parent->RemoveObject(child);
  ASSERT_GE(scene->GetUpdateRectsCount(), 1);
  // The child's own area, up to 60 + 10 and 40 + 10, and not the parent's 100 by 80.
  EXPECT_EQ(scene->GetUpdateRect(0), (TkpRect{60, 40, 70, 50}));
  child->Free();
}

TEST_F(VisualTest, AddingAnAlignedChildLaysItOut) {
  auto *parent = Root(0, 0, 100, 80);
  auto *child = Box(0, 0, 10, 10);
  // Set before the child has a parent, so the width of 100 can only come from adding it.
  child->SetAlign(vaClient);
  parent->AddObject(child);
  EXPECT_TRUE(parent->HasAlignedChildren());
  EXPECT_EQ(child->Width(), 100);
  child->Free();
  EXPECT_FALSE(parent->HasAlignedChildren());
}

TEST_F(VisualTest, AScrollContentLaysOutWhenAnUnalignedChildChangesSize) {
  auto *content = new TTestScrollContent(nullptr);
  content->SetBounds(0, 0, 100, 80);
  scene->AddObject(content);
  auto *child = Box(0, 0, 10, 10, 0xFF000000u, content);
  // Taken after the child is in place, because adding it may lay out as well; only the width
  // change is to be counted.
  const int before = content->realigns;
  child->SetWidth(30);
  EXPECT_EQ(content->realigns, before + 1);
}

// The children of a popup in an item, or of a combo list box in a panel, name the item or panel as
// their parent component. A popup with no holder stays the parent of its own children.
TEST_F(VisualTest, PopupsOfItemsAndComboListBoxesStreamTheirChildrenAsTheHolders) {
  auto *item = Make<TTestPopupItem>();
  auto *held = Make<TTestModalPopup>(item);
  auto *in_held = Make<TTestBox>(held);
  auto *loose = Make<TTestModalPopup>();
  auto *in_loose = Make<TTestBox>(loose);
  auto *panel = Make<TTestBox>();
  auto *list = Make<TTestComboListBox>(panel);
  auto *in_list = Make<TTestBox>(list);
  EXPECT_EQ(held->GetParentComponent(), item);
  EXPECT_EQ(in_held->GetParentComponent(), item);
  EXPECT_EQ(in_loose->GetParentComponent(), loose);
  EXPECT_EQ(list->GetParentComponent(), panel);
  EXPECT_EQ(in_list->GetParentComponent(), panel);
  for (TkpObject *root : {static_cast<TkpObject *>(item), static_cast<TkpObject *>(loose),
                          static_cast<TkpObject *>(panel)})
    root->Free();
}

TEST_F(VisualTest, PartsFromAStreamAreLockedAndTakeTheLayoutOfTheirTemplate) {
  auto *source = Make<TkpVisualObject>();
  source->SetName("Template");
  source->SetBounds(0, 0, 200, 100);
  auto *part = Make<TkpVisualObject>(source);
  part->SetName("Part");
  // Keeps the gap to the right edge. Here it is 200 - 180 - 20 = 0, so in a control 300 wide the
  // copy's left is 300 - 20 = 280.
  part->SetAlign(vaTopRight);
  part->SetBounds(180, 0, 20, 20);
  TStringStream stream;
  source->SaveToStream(stream);
  // Saving leaves the position at the end, and reading would start from there unless it is set
  // back.
  stream.SetPosition(0);
  auto *control = Root(0, 0, 300, 100);
  control->CloneChildFromStream(stream);
  ASSERT_EQ(control->ChildrenCount(), 1);
  auto *copy = static_cast<TkpVisualObject *>(control->Children(0));
  EXPECT_TRUE(copy->Locked());
  EXPECT_FALSE(copy->Stored());
  // Laid out as if the template's 200 had become the control's 300.
  EXPECT_EQ(copy->Left(), 280);
  EXPECT_EQ(copy->Position()->Y(), 0);
  source->Free();
}

TEST_F(VisualTest, AnimationsOfAHiddenObjectStop) {
  auto *object = Root(0, 0, 100, 80);
  auto *animation = new TkpFloatAnimation(nullptr);
  object->AddObject(animation);
  animation->SetPropertyName("Opacity");
  animation->SetStartValue(1);
  animation->SetStopValue(0);
  // Long enough to be still running after a few ticks, so that the stop below is due to hiding and
  // not to its natural end.
  animation->SetDuration(10);
  animation->Start();
  Ticks(2);
  EXPECT_TRUE(animation->Running());
  object->SetVisible(false);
  Ticks(1);
  EXPECT_FALSE(animation->Running());
  EXPECT_FLOAT_EQ(object->Opacity(), 0); // stopped at its end
  animation->Start();                    // a hidden object's animation does not start
  EXPECT_FALSE(animation->Running());
}

TEST_F(VisualTest, TriggersTravelIntoStylePartsOnly) {
  auto *control = Root(0, 0, 100, 80);
  auto *part = Box(0, 0, 10, 10, 0xFF000000u, control);
  part->SetLocked(true);
  part->SetHitTest(false);
  auto *plain = Box(0, 0, 10, 10, 0xFF000000u, control);
  // The two children carry the same animation, so a difference in the outcome comes from the
  // children's own settings.
  for (TkpVisualObject *holder :
       {static_cast<TkpVisualObject *>(part), static_cast<TkpVisualObject *>(plain)}) {
    auto *fade = new TkpFloatAnimation(nullptr);
    fade->SetTrigger("IsMouseOver=true");
    fade->SetPropertyName("Opacity");
    fade->SetStartValue(1);
    fade->SetStopValue(0);
    fade->SetDuration(0.01f);
    holder->AddObject(fade);
  }
  // Entering the control sets off the trigger in the locked part, whose opacity runs to 0, and not
  // in the unlocked child, which keeps 1.
  control->MouseEnter();
  Ticks(2);
  EXPECT_FLOAT_EQ(part->Opacity(), 0);
  EXPECT_FLOAT_EQ(plain->Opacity(), 1);
}

} // namespace
