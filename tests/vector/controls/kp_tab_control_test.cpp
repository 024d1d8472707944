// The tab control on the headless scene: the tab row's layout, the current tab's page, clicks,
// hiding tabs (the current one among them) and the keys it ignores.

#include "tests/vector/controls/controls_fixture.h"

#include "platform/messages.h"
#include "rtl/streams.h"
#include "vector/controls/kp_tab_control.h"
#include "vector/core/kp_background.h"
#include "vector/graphics/kp_bounds.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using controls_testing::ControlsTest;

class TabTest : public ControlsTest {
protected:
  // A 300 x 200 control with tabs of the given widths, each with a page, drawn once.
  TkpTabControl *Tabs(const std::vector<float> &widths) {
    control = Add<TkpTabControl>(0, 0, 300, 200);
    for (float w : widths) {
      auto *tab = new TkpTabItem(control);
      tab->SetWidth(w);
      auto *page = new TkpLayout(control); // owned, so a stream names it
      control->AddObject(page);
      tab->SetLayout(page);
      control->AddObject(tab);
      tabs.push_back(tab);
      pages.push_back(page);
    }
    control->OnChange = TNotifyEvent::FromFunction([this](TObject *) { ++changes; });
    DrawAll();
    return control;
  }
  // Which pages are shown, as "010".
  std::string Shown() {
    std::string s;
    for (TkpVisualObject *page : pages)
      s += page->Visible() ? '1' : '0';
    return s;
  }
  // Where an object lies in its parent.
  static TkpRect Placed(TkpVisualObject *o) {
    return {o->Left(), o->Top(), o->Left() + o->Width(), o->Top() + o->Height()};
  }
  std::string Selected() {
    std::string s;
    for (TkpTabItem *tab : tabs)
      s += tab->IsSelected() ? '1' : '0';
    return s;
  }

  TkpTabControl *control = nullptr;
  std::vector<TkpTabItem *> tabs;
  std::vector<TkpVisualObject *> pages;
  int changes = 0;
};

TEST_F(TabTest, TabsLieSideBySideAndTheStyleTakesTheRestBelowThem) {
  Tabs({80, 60, 100});
  std::vector<float> x;
  for (TkpTabItem *tab : tabs) {
    x.push_back(tab->Left());
    EXPECT_FLOAT_EQ(tab->Height(), 20);
  }
  EXPECT_EQ(x, (std::vector<float>{0, 80, 140}));
  EXPECT_EQ(tabs[2]->TabIndex(), 2);
  EXPECT_EQ(Placed(control->StyleObject()), (TkpRect{0, 20, 300, 200}));
  // ItemHeight overrides the tallest tab.
  control->SetItemHeight(30);
  EXPECT_FLOAT_EQ(tabs[0]->Height(), 30);
  EXPECT_FLOAT_EQ(control->StyleObject()->Top(), 30);
}

TEST_F(TabTest, FullSizeSharesTheWidthLessTheBackgroundsMargins) {
  Tabs({80, 60, 100});
  ASSERT_NE(control->Background(), nullptr);
  control->Background()->Margins()->SetRect({2, 0, 2, 0});
  control->SetFullSize(true);
  for (TkpTabItem *tab : tabs)
    EXPECT_FLOAT_EQ(tab->Width(), (300 - 4) / 3.0f);
  EXPECT_FLOAT_EQ(tabs[2]->Left(), 2 * (300 - 4) / 3.0f);
}

TEST_F(TabTest, TheCurrentTabShowsItsPageUnderTheTabRow) {
  Tabs({80, 60, 100});
  EXPECT_EQ(Shown(), "000");
  control->Margins()->SetRect({4, 0, 4, 4});
  pages[1]->Padding()->SetRect({1, 2, 1, 2});
  control->SetItemIndex(1);
  EXPECT_EQ(Shown(), "010");
  EXPECT_EQ(Selected(), "010");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Placed(pages[1]), (TkpRect{5, 22, 295, 194}));
  EXPECT_TRUE(pages[1]->ClipChildren());
  control->SetItemIndex(1); // unchanged: nothing
  EXPECT_EQ(changes, 1);
}

TEST_F(TabTest, AClickMakesATabCurrentAndKeysChangeNothing) {
  Tabs({80, 60, 100});
  scene->MouseDown(mbLeft, {ssLeft}, 100, 10);
  scene->MouseUp(mbLeft, {}, 100, 10);
  EXPECT_EQ(control->ItemIndex(), 1);
  control->SetFocus();
  for (int code : {plat::key::Right, plat::key::Left, plat::key::Tab}) {
    uint16_t key = static_cast<uint16_t>(code);
    char16_t ch = 0;
    control->KeyDown(key, ch, {});
    control->KeyUp(key, ch, {});
  }
  EXPECT_EQ(control->ItemIndex(), 1);
  EXPECT_EQ(changes, 1);
}

TEST_F(TabTest, AnIndexWithoutATabDeselectsShowsNoPageAndStillNotifies) {
  Tabs({80, 60});
  control->SetItemIndex(0);
  control->SetItemIndex(5);
  EXPECT_EQ(Selected(), "00");
  EXPECT_EQ(Shown(), "00");
  EXPECT_EQ(changes, 2);
}

TEST_F(TabTest, HidingTheCurrentLastTabSelectsTheNewLastTab) {
  Tabs({80, 60, 100});
  control->SetItemIndex(2);
  changes = 0;
  tabs[2]->SetVisible(false);
  EXPECT_EQ(control->ItemIndex(), 1);
  EXPECT_EQ(Selected(), "010");
  EXPECT_EQ(Shown(), "010");
  EXPECT_EQ(changes, 1);
}

TEST_F(TabTest, HidingAnEarlierTabKeepsTheCurrentTabUnderItsNewIndex) {
  Tabs({80, 60, 100});
  control->SetItemIndex(2);
  tabs[0]->SetVisible(false);
  EXPECT_EQ(control->ItemIndex(), 1);
  EXPECT_EQ(tabs[2]->TabIndex(), 1);
  EXPECT_FLOAT_EQ(tabs[2]->Left(), 60);
  EXPECT_EQ(Selected(), "001");
  EXPECT_EQ(Shown(), "001");
}

TEST_F(TabTest, HidingTheOnlyVisibleTabLeavesNoneAndTheStyleTheWholeControl) {
  Tabs({80});
  control->SetItemIndex(0);
  changes = 0;
  tabs[0]->SetVisible(false);
  EXPECT_EQ(control->ItemIndex(), -1);
  EXPECT_EQ(Shown(), "0");
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(Placed(control->StyleObject()), (TkpRect{0, 0, 300, 200}));
}

} // namespace

namespace {

TEST_F(TabTest, AStreamedTabControlComesBackWithItsPagesAndCurrentTab) {
  Tabs({80, 60});
  pages[0]->SetName("First");
  pages[1]->SetName("Second");
  control->SetItemIndex(1);
  TMemoryStream stream;
  control->SaveToBinStream(stream);
  stream.SetPosition(0);
  auto *copy = Add<TkpTabControl>(0, 0, 300, 200);
  ASSERT_TRUE(copy->LoadFromBinStream(stream));
  DrawAll();
  std::vector<TkpTabItem *> copied;
  for (int i = 0; i < copy->ChildrenCount(); ++i)
    if (auto *tab = dynamic_cast<TkpTabItem *>(copy->Children(i)))
      copied.push_back(tab);
  ASSERT_EQ(copied.size(), 2u);
  EXPECT_EQ(copy->ItemIndex(), 1);
  ASSERT_NE(copied[1]->Layout(), nullptr);
  EXPECT_EQ(copied[1]->Layout()->Name(), "Second");
  EXPECT_TRUE(copied[1]->Layout()->Visible());
  ASSERT_NE(copied[0]->Layout(), nullptr);
  EXPECT_FALSE(copied[0]->Layout()->Visible());
  EXPECT_FLOAT_EQ(copied[1]->Left(), 80);
}

} // namespace
