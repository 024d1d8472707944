// Check boxes and radio buttons on the headless scene: toggling by mouse and keys, radio groups
// across parents and roots, refusing to uncheck the last checked radio button, and data binding.

#include "tests/vector/controls/controls_fixture.h"

#include "platform/messages.h"
#include "rtl/class_builder.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_object_refs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// A handler's target for data binding.
class TChangeTarget : public TObject {
  TAMSEL_CLASS(TChangeTarget, TObject)
public:
  // A method and not a lambda, because the test sends the event's Method() through a Variant.
  void Changed(TObject *) { ++changes; }
  int changes = 0;
};
TAMSEL_PUBLISH(TChangeTarget, b) {}

namespace {

using controls_testing::ControlsTest;

class CheckTest : public ControlsTest {
protected:
  // A radio button of Group at (X, Y) in Parent whose OnChange logs its name and state.
  TkpRadioButton *Radio(TkpVisualObject *parent, const std::string &name, float x, float y,
                        const std::string &group = "g") {
    // The log handler is attached last, so nothing that happens while the button is placed and
    // joins its group reaches the log.
    auto *radio = new TkpRadioButton(nullptr);
    radio->SetBounds(x, y, 60, 19);
    radio->SetParent(parent);
    radio->SetGroupName(group);
    Log(radio, name);
    return radio;
  }
  // The state is read when the event fires, so "a-" means that a was already unchecked when its
  // handler ran. All controls write to one log, which makes the order between them testable.
  void Log(TkpCustomCheck *check, const std::string &name) {
    check->OnChange = TNotifyEvent::FromFunction(
        [this, check, name](TObject *) { log.push_back(name + (check->IsChecked() ? "+" : "-")); });
  }
  // A full click: the left button is in the shift state for the press and gone again for the
  // release.
  void ClickAt(float x, float y) {
    scene->MouseDown(mbLeft, {ssLeft}, x, y);
    scene->MouseUp(mbLeft, {}, x, y);
  }
  std::vector<std::string> log;
};

TEST_F(CheckTest, ACheckBoxTogglesOnAReleaseInsideAndOnEnterAndSpace) {
  auto *box = Add<TkpCheckBox>(10, 10, 120, 19);
  Log(box, "box");
  ClickAt(20, 15);
  EXPECT_TRUE(box->IsChecked());
  EXPECT_FALSE(box->IsPressed());
  box->SetFocus();
  // This key goes through the scene, which hands it to the focused control, hence SetFocus before
  // it. Return is sent to the box directly so that the test can look at the key variable
  // afterwards.
  scene->KeyDown(plat::key::Space, u' ', {});
  EXPECT_FALSE(box->IsChecked());
  uint16_t key = plat::key::Return;
  char16_t ch = 0;
  box->KeyDown(key, ch, {});
  EXPECT_TRUE(box->IsChecked());
  EXPECT_EQ(key, plat::key::Return); // not consumed
  EXPECT_EQ(log, (std::vector<std::string>{"box+", "box-", "box+"}));
}

TEST_F(CheckTest, ADragOutOfACheckBoxLeavesItUnchanged) {
  auto *box = Add<TkpCheckBox>(10, 10, 120, 19);
  scene->MouseDown(mbLeft, {ssLeft}, 20, 15);
  EXPECT_TRUE(box->IsPressed());
  // The box spans 10 to 130 across and 10 to 29 down, so this point is outside. The box still
  // receives the moves because the press began on it, and IsPressed follows the pointer in and
  // out. Only the release position decides about the toggle.
  scene->MouseMove({ssLeft}, 180, 100);
  EXPECT_FALSE(box->IsPressed());
  scene->MouseMove({ssLeft}, 25, 15);
  EXPECT_TRUE(box->IsPressed());
  scene->MouseMove({ssLeft}, 180, 100);
  scene->MouseUp(mbLeft, {}, 180, 100);
  EXPECT_FALSE(box->IsChecked());
  EXPECT_FALSE(box->IsPressed());
}

// --- radio groups ----------------------------------------------------------------------------

class RadioTest : public CheckTest {
protected:
  RadioTest() {
    root = Add<TkpLayout>(0, 0, 200, 120);
    // Two panels of 60 pixels, one below the other, put a and b under different parents but one
    // root. With the same local position, a starts at scene y 5 and b at 60 + 5 = 65.
    for (float y : {0.0f, 60.0f}) {
      auto *panel = new TkpPanel(nullptr);
      panel->SetBounds(0, y, 200, 60);
      panel->SetParent(root);
      panels.push_back(panel);
    }
    a = Radio(panels[0], "a", 5, 5);
    b = Radio(panels[1], "b", 5, 5);
  }
  TkpLayout *root = nullptr;
  std::vector<TkpPanel *> panels;
  TkpRadioButton *a = nullptr, *b = nullptr;
};

TEST_F(RadioTest, CheckingOneUnchecksTheOthersAcrossParentsBeforeItsOwnOnChange) {
  a->SetIsChecked(true);
  b->SetIsChecked(true);
  EXPECT_FALSE(a->IsChecked());
  EXPECT_TRUE(b->IsChecked());
  // The old button is unchecked and reports first, so a handler of b already sees the group with
  // one checked member.
  EXPECT_EQ(log, (std::vector<std::string>{"a+", "a-", "b+"}));
}

TEST_F(RadioTest, AClickOnTheCheckedButtonLeavesItChecked) {
  // Scene y 70 is 5 pixels into b, which starts at 65.
  ClickAt(10, 65 + 5);
  ASSERT_TRUE(b->IsChecked());
  // The first click's entry is dropped, so an empty log at the end proves that neither the second
  // click nor Space fired an event.
  log.clear();
  ClickAt(10, 65 + 5);
  EXPECT_TRUE(b->IsChecked());
  b->SetFocus();
  scene->KeyDown(plat::key::Space, u' ', {});
  EXPECT_TRUE(b->IsChecked());
  EXPECT_TRUE(log.empty());
}

TEST_F(RadioTest, UncheckingIsAllowedOnlyWhileAnotherMemberIsChecked) {
  b->SetIsChecked(true);
  // Set a's state behind the group's back: now b may be unchecked.
  auto *c = Radio(panels[0], "c", 5, 30);
  // In a group of its own, c can be checked without unchecking b. Changing the group name back
  // does not settle the group again, so two members are checked at once. This is the state in
  // which b may be unchecked, since c remains.
  c->SetGroupName("other");
  c->SetIsChecked(true);
  c->SetGroupName("g");
  log.clear();
  b->SetIsChecked(false);
  EXPECT_FALSE(b->IsChecked());
  EXPECT_EQ(log, (std::vector<std::string>{"b-"}));
}

TEST_F(RadioTest, OtherGroupsSecondRootsAndOtherScenesStayApart) {
  auto *other_group = Radio(panels[0], "o", 5, 30, "G"); // names compare case-sensitively
  auto *second_root = Add<TkpLayout>(0, 0, 10, 10);
  auto *under_second = Radio(second_root, "s", 0, 0);
  TkpOffscreenScene other_scene(nullptr, 100, 100);
  auto *other_root = new TkpLayout(nullptr);
  other_scene.AddObject(other_root);
  auto *elsewhere = Radio(other_root, "e", 0, 0);
  // All three are checked before a is, so they would lose their state if the group search reached
  // another name, root or scene.
  for (TkpRadioButton *radio : {other_group, under_second, elsewhere})
    radio->SetIsChecked(true);
  a->SetIsChecked(true);
  EXPECT_TRUE(other_group->IsChecked());
  EXPECT_TRUE(under_second->IsChecked());
  EXPECT_TRUE(elsewhere->IsChecked());
  EXPECT_TRUE(a->IsChecked());
  // A button under the second root is in no group: it stays checked, and checking it again
  // from unchecked leaves a alone.
  under_second->SetIsChecked(false);
  // The request to uncheck is refused: no other checked member can be found for a button in no
  // group.
  EXPECT_TRUE(under_second->IsChecked());
  auto *fresh = Radio(second_root, "f", 0, 0);
  fresh->SetIsChecked(true);
  EXPECT_TRUE(a->IsChecked());
}

TEST_F(CheckTest, ARadioButtonOutsideAnySceneCanBeCheckedButNotUnchecked) {
  TLocal<TkpRadioButton> radio{nullptr};
  Log(&radio, "r");
  // Without a scene there are no other members to find. Checking works, but unchecking is refused
  // just as for the last checked button of a group, and the refusal fires no event.
  radio.SetIsChecked(true);
  radio.SetIsChecked(false);
  EXPECT_TRUE(radio.IsChecked());
  EXPECT_EQ(log, (std::vector<std::string>{"r+"}));
}

// --- data binding ----------------------------------------------------------------------------

struct DataCase {
  const char *name;
  Variant value;
  bool checked;
};
class CheckSetData : public CheckTest, public testing::WithParamInterface<DataCase> {};

TEST_P(CheckSetData, SetsTheState) {
  // Both starting states are tried. From true, a result of false shows that an unsuitable value
  // really unchecks the box and is not merely ignored.
  for (bool before : {false, true}) {
    auto *box = Add<TkpCheckCell>(0, 0, 20, 20);
    box->SetIsChecked(before);
    box->SetData(GetParam().value);
    EXPECT_EQ(box->IsChecked(), GetParam().checked) << "from " << before;
    EXPECT_EQ(box->GetData().ToBool(), GetParam().checked);
  }
}

// Only a Boolean true checks the box. The text "True" and the number 1 are not converted; they
// give false, like Null and an empty variant.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckSetData,
    testing::Values(DataCase{"True", Variant(true), true}, DataCase{"False", Variant(false), false},
                    DataCase{"TrueAsText", Variant(u"True"), false},
                    DataCase{"Number", Variant(int32_t(1)), false},
                    DataCase{"Null", Variant::Null(), false}, DataCase{"Empty", Variant(), false}),
    [](const testing::TestParamInfo<DataCase> &case_info) { return case_info.param.name; });

TEST_F(CheckTest, SetDataWithAnEventSetsOnChange) {
  auto *box = Add<TkpHudCheckBox>(0, 0, 20, 20);
  TChangeTarget target;
  // A variant that holds an event is stored as OnChange and does not touch the state. The later
  // change of state has to reach the target exactly once.
  box->SetData(EventToVariant(TNotifyEvent::Bind<&TChangeTarget::Changed>(&target).Method()));
  EXPECT_FALSE(box->IsChecked());
  box->SetIsChecked(true);
  EXPECT_EQ(target.changes, 1);
}

} // namespace
