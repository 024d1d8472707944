/*
 * Tests the combo boxes and their drop-downs: when a change of index notifies, how a popup is
 * sized, how a choice is made or dropped, and how items and owned parts are kept. The fixture
 * shows a form with a scene on a headless window system, so popups open as windows without a
 * display. Combo() builds the box and counts its OnChange calls in changes, which some tests reset
 * after their preparation.
 */
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_combo_box.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_wide_string_list.h"

using namespace controls_testing;

namespace {

// Combos on a form's scene on the headless window system, so their drop-downs open in windows.
class ComboTest : public ControlsTest {
protected:
  // The window system is set before the form is created and shown, so the form's window comes from
  // it. The scene's origin repeats the form's 300, 200, which ties scene coordinates to the
  // screen.
  ComboTest() {
    RegisterFormsClasses();
    app.SetWindowSystem(&screen);
    form = CreateNew<TForm>(&app);
    form->SetBounds(300, 200, 200, 120);
    host = new TkpOffscreenScene(form, 200, 120);
    host->SetScreenOrigin({300, 200});
    root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 200, 120);
    host->AddObject(root);
    form->Show();
    Pump();
  }
  // Popups are closed and their messages run while the form still exists. The second Pump handles
  // what freeing the form has queued, before screen is destroyed after this body.
  ~ComboTest() override {
    CloseAllPopups();
    Pump();
    TObject::Free(form);
    Pump();
  }
  void Pump() { loop.process_messages(); }
  // OnChange is attached after the items are filled in, so changes counts from the test's own
  // first step.
  template <class T> T *Combo(const char16_t *items) {
    auto *box = new T(nullptr);
    box->SetBounds(20, 20, 100, 22);
    root->AddObject(box);
    box->Items()->SetTextStr(items);
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    return box;
  }

  plat::HeadlessWindowSystem screen{loop};
  TForm *form = nullptr;
  TkpOffscreenScene *host = nullptr;
  TkpLayout *root = nullptr;
  int changes = 0;
};

// The second SetItemIndex(1) counts too: the notification follows the assignment, not a difference
// in value.
TEST_F(ComboTest, ReassigningTheIndexFiresOnChange) {
  auto *box = Combo<TkpStringComboBox>(u"a\nb\nc");
  box->SetItemIndex(1);
  box->SetItemIndex(1);
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(box->GetData().ToWideString(), u"b");
}

TEST_F(ComboTest, DropDownIsAsWideAsTheBoxAndRowsHigh) {
  auto *box = Combo<TkpStringComboBox>(u"a\nb\nc");
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  EXPECT_FLOAT_EQ(box->Popup()->Height(), 69); // 3 rows of 22 - 4, and 15
  EXPECT_FLOAT_EQ(box->Popup()->Width(), 100);
  box->DropDown(); // a second time closes it
  EXPECT_FALSE(box->Popup()->IsOpen());
  box->SetDropDownCount(-5); // no rows
  box->DropDown();
  EXPECT_FLOAT_EQ(box->Popup()->Height(), 15);
}

TEST_F(ComboTest, AClickBesideTheItemsClosesWithoutAChoice) {
  auto *box = Combo<TkpStringComboBox>(u"a\nb\nc");
  box->SetItemIndex(0);
  changes = 0;
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  TkpComboListBox *list = box->ListBox();
  list->MouseUp(mbLeft, {}, 50, list->Height() - 1); // below the last item
  EXPECT_FALSE(box->Popup()->IsOpen());
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(changes, 0);
  box->DropDown();
  uint16_t enter = plat::key::Return;
  char16_t none = 0;
  // Moving the list's selection and confirming it with Enter add up to one OnChange, counted from
  // the zero set above.
  list->SetItemIndex(2);
  list->KeyDown(enter, none, {});
  EXPECT_FALSE(box->Popup()->IsOpen());
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(changes, 1);
}

// Index 1 still fits four items and stays; with one item left it drops to 0, the last valid index.
TEST_F(ComboTest, ReplacingItemsClampsTheIndexQuietly) {
  auto *box = Combo<TkpStringComboBox>(u"a\nb\nc");
  box->SetItemIndex(1);
  changes = 0;
  box->Items()->SetTextStr(u"x\ny\nz\nw");
  EXPECT_EQ(box->ItemIndex(), 1);
  box->Items()->SetTextStr(u"only");
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(changes, 0);
}

TEST_F(ComboTest, ItemsStreamAsTheCombosChildren) {
  auto *box = new TkpComboBox(nullptr);
  root->AddObject(box);
  for (const char16_t *text : {u"one", u"two"}) {
    auto *item = new TkpListBoxItem(form);
    item->SetText(text);
    box->AddObject(item);
  }
  ASSERT_EQ(box->Count(), 2);
  // The item is found in the inner list, yet it names the combo as its parent component.
  EXPECT_EQ(box->ListBox()->ItemByIndex(0)->GetParentComponent(), box);
  TOwned<TkpObject> copy(box->Clone(nullptr));
  auto *combo = dynamic_cast<TkpComboBox *>(copy.get());
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->Count(), 2);
  EXPECT_EQ(combo->ListBox()->ItemByIndex(1)->Text(), u"two");
}

// A part's setter ignores a foreign object: the label has the wrong type, the other list the right
// type but another combo.
TEST_F(ComboTest, OwnedPartsRefuseOtherObjects) {
  auto *box = Combo<TkpStringComboBox>(u"a");
  TkpComboListBox *list = box->ListBox();
  TLocal<TkpLabel> label(nullptr);
  box->SetListBox(&label);
  EXPECT_EQ(box->ListBox(), list);
  auto *other = Combo<TkpStringComboBox>(u"b");
  box->SetListBox(other->ListBox()); // another combo's list
  EXPECT_EQ(box->ListBox(), list);
  auto *track = new TkpComboTrackBar(nullptr);
  root->AddObject(track);
  TkpTrackBar *bar = track->TrackBar();
  track->SetTrackBar(&label);
  EXPECT_EQ(track->TrackBar(), bar);
}

TEST_F(ComboTest, TrackBarDropDownIsAtLeastAHundredWide) {
  auto *box = new TkpComboTrackBar(nullptr);
  box->SetBounds(20, 20, 60, 22);
  root->AddObject(box);
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  EXPECT_FLOAT_EQ(box->Popup()->Width(), 100);
  EXPECT_FLOAT_EQ(box->Popup()->Height(), 30);
  box->SetValue(42.5f);
  EXPECT_EQ(box->Text(), u"42.500");
}

TEST_F(ComboTest, ComboTextBoxTakesTheChosenString) {
  auto *box = Combo<TkpComboTextBox>(u"red\ngreen");
  int tracked = 0;
  box->OnChangeTracking = TNotifyEvent::FromFunction([&](TObject *) { ++tracked; });
  box->SetItemIndex(1);
  EXPECT_EQ(box->Text(), u"green");
  EXPECT_EQ(tracked, 1);
  EXPECT_EQ(changes, 1);
  EXPECT_FALSE(box->Modified());
  box->DropDown();
  ASSERT_TRUE(box->Popup()->IsOpen());
  // Two rows of 19 and a fixed 14 make 52; the string combo above uses 18 and 15.
  EXPECT_FLOAT_EQ(box->Popup()->Height(), 2 * 19 + 14);
}

} // namespace
