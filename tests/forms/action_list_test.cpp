// The action list: it frees its actions, an action freed first leaves it, its image list is held
// weakly, a new image list or ImageIndex reaches linked controls, and actions stream as the
// list's children inside a form.

#include "forms/action_list.h"
#include "forms/actions.h"
#include "forms/image_list.h"
#include "tests/forms/forms_fixture.h"
#include "tests/forms/probe_control.h"

namespace {

using forms_testing::FormsTest;

// Counts the action changes that reach it.
class TCountingProbe : public TProbe {
public:
  using TProbe::TProbe;
  int changes = 0;

protected:
  // The base call stays first, so the probe still takes the action's values as an ordinary linked
  // control does; the override only adds the count.
  void ActionChange(TObject *sender, bool check_defaults) override {
    TProbe::ActionChange(sender, check_defaults);
    ++changes;
  }
};

class ActionListTest : public FormsTest {
protected:
  // The list gets a name because the streaming test finds it in the copied form with
  // FindComponent("Actions").
  ActionListTest() {
    form = ShowForm(Bounds(0, 0, 200, 200));
    list = new TActionList(form);
    list->SetName("Actions");
  }
  // The form owns the action; SetActionList is what puts it in the list. The list therefore has to
  // free actions that have a different owner, and the first test checks this by freeing the list
  // while the form lives on.
  TAction *AddAction(const std::string &name) {
    auto *action = new TAction(form);
    action->SetName(name);
    action->SetActionList(list);
    return action;
  }
  TForm *form = nullptr;
  TActionList *list = nullptr;
};

TEST_F(ActionListTest, FreesItsActionsAndForgetsOnesFreedFirst) {
  TWeakRef<TAction> first(AddAction("actOne"));
  TWeakRef<TAction> second(AddAction("actTwo"));
  ASSERT_EQ(list->ActionCount(), 2);
  EXPECT_EQ(first.Get()->ActionList(), list);
  first.Get()->Free();
  ASSERT_EQ(list->ActionCount(), 1);
  EXPECT_EQ(list->Actions(0), second.Get());
  // Once the first action has left, the second moves down to index 0, and index 1, now past the
  // end, answers null.
  EXPECT_EQ(list->Actions(1), nullptr);
  list->Free();
  EXPECT_FALSE(second);
}

TEST_F(ActionListTest, ImagesAreHeldWeaklyAndNewOnesReachLinkedControls) {
  TAction *action = AddAction("actOpen");
  auto *probe = new TCountingProbe(form);
  probe->SetParent(form);
  probe->SetAction(action);
  // Linking may itself report a change, so the count restarts here and covers only the new image
  // list and the new index.
  probe->changes = 0;
  auto *images = new TCustomImageList(form);
  list->SetImages(images);
  EXPECT_EQ(probe->changes, 1);
  action->SetImageIndex(2);
  EXPECT_EQ(probe->changes, 2);
  action->SetImageIndex(2); // unchanged: nothing to tell
  EXPECT_EQ(probe->changes, 2);
  images->Free();
  EXPECT_EQ(list->Images(), nullptr);
}

TEST_F(ActionListTest, ActionsStreamAsTheListsChildren) {
  // Only the first action gets an index. The second keeps its default of -1, so the checks on the
  // copy cover a set value and an untouched one.
  AddAction("actOne")->SetImageIndex(3);
  AddAction("actTwo");
  list->SetImages(new TCustomImageList(form));
  // The reference to the image list is resolved by name when read, so the copy must point to its
  // own "Pictures", not to this form's.
  list->Images()->SetName("Pictures");
  const std::string text = forms_testing::WriteText(form);
  TForm *copy = CreateNew<TForm>(&app);
  std::vector<std::string> errors;
  ASSERT_EQ(forms_testing::ReadText(text, copy, nullptr, &errors), copy);
  EXPECT_TRUE(errors.empty()) << errors.front();
  auto *read = dynamic_cast<TActionList *>(copy->FindComponent("Actions"));
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->ActionCount(), 2);
  EXPECT_EQ(read->Actions(0)->Name(), "actOne");
  EXPECT_EQ(read->Actions(0)->ImageIndex(), 3);
  EXPECT_EQ(read->Actions(1)->ImageIndex(), -1);
  EXPECT_EQ(read->Images(), copy->FindComponent("Pictures"));
}

} // namespace
