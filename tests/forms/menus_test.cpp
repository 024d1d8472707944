/*
 * Runs pop-up menus through a scripted presenter in place of a menu on the screen. The fixture
 * builds one menu tree; a test may script a path of captions, then calls Popup and compares the
 * log of popup, close-up and click lines, and the entries the presenter was handed. The script
 * must be set before Popup, which returns only once the menu has closed. The last test writes the
 * form and its menu to text, reads that into a second form, and checks hotkey and shortcut texts.
 */
#include "forms/menus.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"

namespace {

using forms_testing::MenuTest;

// A menu like the launcher's: View with three radio sizes and a check item, a separator, a
// hidden item, a disabled item and a default one.
class MenusTest : public MenuTest<TScriptedMenuPresenter> {
protected:
  MenusTest() : MenuTest(Bounds(0, 0, 300, 300)) {
    view = Add(menu->Items(), "View", "&View");
    for (const char *name : {"Large", "Medium", "Small"}) {
      TMenuItem *size = Add(view, name, std::string("&") + name + " Icon");
      size->SetRadioItem(true);
      size->SetGroupIndex(1);
    }
    // Items(0) is Large, the first one added, so the radio group starts with a checked item.
    view->Items(0)->SetChecked(true);
    Add(view, "Sep", "-");
    TMenuItem *arrange = Add(view, "Arrange", "Auto Arrange");
    arrange->SetAutoCheck(true);
    Add(menu->Items(), "Hidden", "Hidden")->SetVisible(false);
    Add(menu->Items(), "Off", "Off")->SetEnabled(false);
    TMenuItem *open = Add(menu->Items(), "Open", "Open");
    open->SetDefault(true);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    Add(menu->Items(), "Options", "Options");
  }

  // The form owns every item made by Add, so items are found by component name, not by caption. A
  // freed item gives null.
  TMenuItem *Item(const char *name) { return static_cast<TMenuItem *>(form->FindComponent(name)); }

  TMenuItem *view = nullptr;
};

TEST_F(MenusTest, APopupRunsUntilAChoiceThenClicksIt) {
  // The path names captions without the ampersand, though the item itself holds "&Small Icon".
  presenter.Choose({u"View", u"Small Icon"});
  menu->SetPopupComponent(form);
  menu->Popup(40, 50);
  // The click must come last: the chosen item is clicked only after the menu has closed.
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup", "click Small"}));
  EXPECT_EQ(presenter.ShownAt, (TPoint{40, 50}));
  EXPECT_EQ(menu->PopupComponent(), form);
  // What was shown: visible items only, with their states.
  const std::vector<TMenuEntry> &shown = presenter.Shown;
  // Five items were added at the top level. Hidden is left out, so Off is entry 1, Open 2 and
  // Options 3.
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_EQ(shown[0].Caption, u"&View");
  EXPECT_EQ(shown[0].Items.size(), 5u);
  EXPECT_TRUE(shown[0].Items[0].Checked);
  EXPECT_TRUE(shown[0].Items[0].Radio);
  EXPECT_TRUE(shown[0].Items[3].Separator);
  EXPECT_FALSE(shown[1].Enabled);
  EXPECT_TRUE(shown[2].Default);
  EXPECT_EQ(shown[2].ShortCutText, u"Ctrl+O");
}

TEST_F(MenusTest, ARadioItemTakesTheCheckFromItsGroup) {
  // Large was checked by the fixture. Both are in group 1, so checking Medium clears it, with no
  // menu shown.
  Item("Medium")->SetChecked(true);
  EXPECT_FALSE(Item("Large")->Checked());
  EXPECT_TRUE(Item("Medium")->Checked());
  presenter.Choose({u"View", u"Auto Arrange"});
  menu->Popup(0, 0);
  EXPECT_TRUE(Item("Arrange")->Checked()); // AutoCheck
  EXPECT_TRUE(Item("Medium")->Checked());  // another group
}

TEST_F(MenusTest, ACancelAndADisabledChoiceClickNothing) {
  presenter.Cancel();
  menu->Popup(0, 0);
  // Off is disabled, so the menu still opens and closes but the scripted choice leads to no click.
  presenter.Choose({u"Off"});
  menu->Popup(0, 0);
  menu->Popup(0, 0); // nothing scripted: cancelled
  EXPECT_EQ(log,
            (std::vector<std::string>{"popup", "closeup", "popup", "closeup", "popup", "closeup"}));
  EXPECT_EQ(presenter.PopupCount, 3);
}

TEST_F(MenusTest, AutomaticHotkeysAreAddedToCaptionsWithoutOne) {
  menu->Popup(0, 0);
  // "&View" keeps V; "Off" takes O; "Open" then takes p; "Options" takes t.
  EXPECT_EQ(presenter.Shown[1].Caption, u"&Off");
  EXPECT_EQ(presenter.Shown[2].Caption, u"O&pen");
  EXPECT_EQ(presenter.Shown[3].Caption, u"Op&tions");
  EXPECT_EQ(Item("Open")->Caption(), u"Open"); // the item keeps its caption
  // With maManual the caption reaches the presenter just as the item holds it.
  menu->SetAutoHotkeys(maManual);
  menu->Popup(0, 0);
  EXPECT_EQ(presenter.Shown[2].Caption, u"Open");
}

TEST_F(MenusTest, AnItemFreedWhileTheMenuIsOpenIsNeverClicked) {
  struct FreeingPresenter : TScriptedMenuPresenter {
    TWeakRef<TMenuItem> Run(TPopupMenu &m, const std::vector<TMenuEntry> &e, TPoint p) override {
      // The base class chooses first, so a real item is picked and then freed. The weak reference
      // is empty when it gets back to Popup, which therefore has nothing to click.
      TWeakRef<TMenuItem> chosen = TScriptedMenuPresenter::Run(m, e, p);
      TObject::Free(chosen.Get()); // a handler run meanwhile frees it
      return chosen;
    }
  } freeing;
  SetMenuPresenter(&freeing);
  freeing.Choose({u"Options"});
  menu->Popup(0, 0);
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
  EXPECT_EQ(Item("Options"), nullptr);
}

TEST_F(MenusTest, MenusStreamWithTheirItemsAndShortcutTexts) {
  const std::string text = forms_testing::WriteText(form);
  // The menu has no name, so its line holds only the class. View is nested inside it because the
  // text follows the menu tree, although the form owns both.
  EXPECT_NE(text.find("  object TPopupMenu\n    object View: TMenuItem\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("      object Large: TMenuItem\n"), std::string::npos) << text;
  EXPECT_NE(text.find("        RadioItem = True\n"), std::string::npos) << text;
  // ReadText passes over read errors, so a load that lost something shows only in this list.
  std::vector<std::string> errors;
  TForm *copy = CreateNew<TForm>(&app);
  ASSERT_EQ(forms_testing::ReadText(text, copy, nullptr, &errors), copy);
  EXPECT_TRUE(errors.empty());
  auto *small = dynamic_cast<TMenuItem *>(copy->FindComponent("Small"));
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(small->Parent(), copy->FindComponent("View"));
  EXPECT_EQ(small->GroupIndex(), 1);
  // Small sits under View, so finding the menu means going up through more than one parent.
  EXPECT_NE(small->GetParentMenu(), nullptr);
  // A doubled ampersand stands for a literal one: it shrinks to a single "&" and does not count as
  // the hotkey mark.
  EXPECT_EQ(StripHotkey(u"Fish && &Chips"), u"Fish & Chips");
  EXPECT_EQ(GetHotkey(u"Fish && &Chips"), u'C');
  EXPECT_EQ(ShortCutToText(ShortCut((plat::key::F1 + 2), {ssShift, ssCtrl})), u"Shift+Ctrl+F3");
  EXPECT_EQ(ShortCutToText(ShortCut(plat::key::Return, {ssAlt})), u"Alt+Enter");
  EXPECT_EQ(ShortCutToText(scNone), u"");
}

} // namespace
