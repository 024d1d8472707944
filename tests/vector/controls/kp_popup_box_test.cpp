/*
 * Tests how the popup box keeps text, index and data in step, and how its menu turns a choice into
 * an index. The fixture installs a scripted presenter in place of a real menu, so a test queues
 * its choice first and then clicks, and the choice is applied before the click returns. Selections
 * are expected to resolve through the item text, which is why duplicates and vanished items
 * matter.
 */
#include "forms/menus.h"
#include "tests/vector/controls/controls_fixture.h"
#include "vector/controls/kp_popup_box.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <string>
#include <vector>

using namespace controls_testing;

namespace {

class PopupBoxTest : public ControlsTest {
protected:
  PopupBoxTest() {
    SetMenuPresenter(&presenter);
    box = Add<TkpPopupBox>(10, 20, 80, 21);
    box->Items()->SetTextStr(u"a\nb\na");
    box->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
  }
  // The presenter is a member and dies with the fixture, so the global pointer to it is cleared
  // first.
  ~PopupBoxTest() override { SetMenuPresenter(nullptr); }

  TScriptedMenuPresenter presenter;
  TkpPopupBox *box = nullptr;
  int changes = 0;
};

TEST_F(PopupBoxTest, ADuplicatedStringSelectsItsFirstOccurrence) {
  box->SetItemIndex(2);
  EXPECT_EQ(box->Text(), u"a");
  EXPECT_EQ(box->ItemIndex(), 0);
  EXPECT_EQ(changes, 1);
}

TEST_F(PopupBoxTest, AnIndexPastTheItemsReadsMinusOne) {
  box->SetItemIndex(1);
  box->SetItemIndex(7);
  EXPECT_EQ(box->ItemIndex(), -1);
  EXPECT_EQ(box->Text(), u"");
  box->SetItemIndex(1);
  box->Items()->Clear(); // the items go under a stored index
  EXPECT_EQ(box->ItemIndex(), -1);
  box->SetData(Variant(int32_t(99)));
  EXPECT_EQ(box->ItemIndex(), -1);
}

struct DataCase {
  Variant value;
  int index;
  std::u16string text;
};

class PopupBoxData : public PopupBoxTest, public testing::WithParamInterface<DataCase> {};

TEST_P(PopupBoxData, SetDataSelectsOrClears) {
  // Starts from a selection so that a value matching no item has something to clear.
  box->SetItemIndex(1);
  box->SetData(GetParam().value);
  EXPECT_EQ(box->ItemIndex(), GetParam().index);
  EXPECT_EQ(box->Text(), GetParam().text);
  // Data reads back as the text even when it was set by number: 0 gives "a".
  EXPECT_EQ(box->GetData().ToWideString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Values, PopupBoxData,
                         testing::Values(DataCase{Variant::Null(), -1, u""},
                                         DataCase{Variant(int32_t(0)), 0, u"a"},
                                         DataCase{Variant(WideString(u"b")), 1, u"b"},
                                         DataCase{Variant(WideString(u"zz")), -1, u""}));

TEST_F(PopupBoxTest, ClickPopsTheStringsUpCentredOnTheBoxAndTheChoiceSelects) {
  // Scene to screen adds this origin: x = 100 + 10 = 110 and y = 200 + 20 - 19 = 201.
  scene->SetScreenOrigin({100, 200});
  box->SetItemIndex(1);
  presenter.Choose({u"b"});
  scene->MouseDown(mbLeft, {ssLeft}, 20, 25);
  scene->MouseUp(mbLeft, {}, 20, 25);
  ASSERT_EQ(presenter.PopupCount, 1);
  ASSERT_EQ(presenter.Shown.size(), 3u);
  EXPECT_TRUE(presenter.Shown[1].Checked);
  EXPECT_FALSE(presenter.Shown[0].Checked);
  EXPECT_EQ(box->PopupMenu()->AutoHotkeys(), maManual);
  // y = trunc(21 / 2 - 10 * 3) = -19 from the box's top at 20.
  EXPECT_EQ(presenter.ShownAt.X, 110);
  EXPECT_EQ(presenter.ShownAt.Y, 201);
  EXPECT_EQ(box->ItemIndex(), 1);
}

TEST_F(PopupBoxTest, ChoosingAnItemSetsItsIndex) {
  box->Items()->SetTextStr(u"x\ny\nz");
  presenter.Choose({u"z"});
  box->Click();
  EXPECT_EQ(box->ItemIndex(), 2);
  EXPECT_EQ(box->Text(), u"z");
}

} // namespace
