#include "forms/drawn_menu.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"

#include <functional>

namespace {

using forms_testing::MenuTest;
namespace key = plat::key;

// A menu with every kind of entry: a sub-menu of radio items, a separator, a disabled item,
// a checked default item with a shortcut, an item with a shortcut, and two items sharing the
// hot key "O".
class DrawnMenuTest : public MenuTest<TDrawnMenuPresenter> {
protected:
  DrawnMenuTest() : MenuTest(Bounds(50, 50, 400, 300)) {
    menu->SetAutoHotkeys(maManual);
    TMenuItem *view = Add(menu->Items(), "View", "&View");
    Add(view, "Large", "&Large Icon")->SetRadioItem(true);
    Add(view, "Small", "&Small Icon")->SetRadioItem(true);
    view->Items(0)->SetChecked(true);
    Add(view, "Line2", "-");
    Add(view, "Arrange", "&Auto Arrange");
    Add(menu->Items(), "Line", "-");
    Add(menu->Items(), "Off", "O&ff")->SetEnabled(false);
    TMenuItem *open = Add(menu->Items(), "Open", "&Open");
    open->SetDefault(true);
    open->SetChecked(true);
    open->SetShortCut(ShortCut('O', {ssCtrl}));
    Add(menu->Items(), "Print", "&Print")->SetShortCut(ShortCut('P', {ssCtrl}));
    Add(menu->Items(), "Options", "&Options");
  }

  // Pops the menu up at Pos and runs Steps inside the run, each once the input the one before
  // injected has been served. A menu still open after the last step fails the test and is
  // ended through the application.
  void Run(TPoint pos, std::vector<std::function<void()>> steps) {
    std::function<void(size_t)> step = [&](size_t i) {
      if (i < steps.size())
        steps[i]();
      else if (!presenter.Running())
        return;
      if (i < steps.size() + 20) // a few rounds for what the last step set going
        loop.post_task([&step, i] { step(i + 1); });
      else {
        ADD_FAILURE() << "the menu is still open";
        app.Terminate();
      }
    };
    loop.post_task([&step] { step(0); });
    menu->Popup(pos.X, pos.Y);
    Pump(); // the steps left after the menu closed
  }
  void Press(int vk) {
    screen.key_down(vk);
    screen.key_up(vk);
  }
  plat::IntPoint Centre(int level, int index) {
    const TRect r = presenter.EntryRect(level, index);
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  void Click(plat::IntPoint at) {
    screen.move_mouse(at);
    screen.press_mouse(0, at);
    screen.release_mouse(0, at);
  }
  // What a level's window shows.
  const plat::PixelBuffer &Shown(int level) {
    return static_cast<plat::HeadlessWindow *>(presenter.LevelWindow(level))->presented();
  }
  // An entry's row in its level's client pixels.
  TRect Row(int level, int index) {
    const plat::IntRect b = presenter.LevelWindow(level)->bounds();
    return OffsetRect(presenter.EntryRect(level, index), -b.left, -b.top);
  }
  static bool Dark(uint32_t p) {
    return ((p >> 16) & 0xFF) < 0x70 && ((p >> 8) & 0xFF) < 0x70 && (p & 0xFF) < 0x70;
  }
  // Pixels of a level darker than mid-grey in a client rectangle.
  int DarkPixels(int level, TRect r) {
    int n = 0;
    for (int y = r.Top; y < r.Bottom; ++y)
      for (int x = r.Left; x < r.Right; ++x)
        n += Dark(Shown(level).at(x, y));
    return n;
  }
  std::vector<std::string> Clicked() {
    std::vector<std::string> out;
    for (const std::string &line : log)
      if (line.rfind("click ", 0) == 0)
        out.push_back(line.substr(6));
    return out;
  }
};

// The entries of the top level, by index.
enum { kView, kLine, kOff, kOpen, kPrint, kOptions };

TEST_F(DrawnMenuTest, DrawsEntriesMarksAndTheHighlight) {
  Run({100, 100},
      {[&] {
         const plat::PixelBuffer &p = Shown(0);
         ASSERT_FALSE(p.empty());
         EXPECT_EQ(p.at(0, 0), TDrawnMenuPresenter::kFrame);
         EXPECT_EQ(p.at(p.width - 2, 1), TDrawnMenuPresenter::kBackground);
         const TRect line = Row(0, kLine);
         EXPECT_EQ(p.at(40, (line.Top + line.Bottom) / 2), TDrawnMenuPresenter::kSeparator);
         // The check mark of Open in the gutter; none at Print.
         auto gutter = [](TRect r) { return TRect{r.Left, r.Top, r.Left + 24, r.Bottom}; };
         EXPECT_GT(DarkPixels(0, gutter(Row(0, kOpen))), 3);
         EXPECT_EQ(DarkPixels(0, gutter(Row(0, kPrint))), 0);
         // Print's shortcut at the right; the disabled item is grey, not dark.
         const TRect print = Row(0, kPrint);
         EXPECT_GT(DarkPixels(0, {print.Right - 80, print.Top, print.Right - 20, print.Bottom}),
                   10);
         const TRect off = Row(0, kOff);
         EXPECT_EQ(DarkPixels(0, off), 0);
         bool grey = false;
         for (int x = off.Left + 24; x < off.Left + 60; ++x)
           for (int y = off.Top; y < off.Bottom; ++y)
             grey |= p.at(x, y) != TDrawnMenuPresenter::kBackground;
         EXPECT_TRUE(grey);
         // The arrow of View's sub-menu, and the hot key's underline: a run of
         // dark pixels in the lower part of the first letter.
         const TRect view = Row(0, kView);
         const int mid = (view.Top + view.Bottom) / 2;
         EXPECT_TRUE(Dark(p.at(view.Right - 11, mid)));
         int longest = 0;
         for (int y = mid + 3; y < view.Bottom; ++y) {
           int run = 0;
           for (int x = view.Left + 24; x < view.Left + 40; ++x) {
             run = Dark(p.at(x, y)) ? run + 1 : 0;
             longest = std::max(longest, run);
           }
         }
         EXPECT_GE(longest, 5);
         Press(key::Down);
       },
       [&] {
         const TRect view = Row(0, kView);
         const int mid = (view.Top + view.Bottom) / 2;
         EXPECT_EQ(Shown(0).at(view.Left + 3, mid), TDrawnMenuPresenter::kHighlight);
         EXPECT_EQ(Shown(0).at(view.Right - 11, mid), TDrawnMenuPresenter::kHighlightText);
         Press(key::Right);
       },
       [&] {
         // The sub-menu's checked radio item shows a dot.
         ASSERT_EQ(presenter.LevelCount(), 2);
         const TRect large = Row(1, 0), small = Row(1, 1);
         EXPECT_EQ(presenter.Selected(1), 0);
         EXPECT_EQ(Shown(1).at(large.Left + 12, (large.Top + large.Bottom) / 2),
                   TDrawnMenuPresenter::kHighlightText);
         EXPECT_EQ(DarkPixels(1, {small.Left, small.Top, small.Left + 24, small.Bottom}), 0);
         Press(key::Escape); // the sub-menu closes
       },
       [&] { Press(key::Escape); }});
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
}

struct KeyCase {
  const char *name;
  std::vector<int> keys; // a negative value types the character -value
  const char *chosen;    // empty for a cancel
};

class DrawnMenuKeys : public DrawnMenuTest, public testing::WithParamInterface<KeyCase> {};

TEST_P(DrawnMenuKeys, ChooseWhatTheKeysSay) {
  const KeyCase &c = GetParam();
  Run({100, 100}, {[&] {
        for (int k : c.keys) {
          if (k < 0)
            screen.type_text(WideString(1, static_cast<WideChar>(-k)));
          else
            Press(k);
        }
        for (int i = 0; i < 3; ++i) // whatever is still open closes
          Press(key::Escape);
      }});
  const std::vector<std::string> expected =
      *c.chosen ? std::vector<std::string>{c.chosen} : std::vector<std::string>{};
  EXPECT_EQ(Clicked(), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawnMenuKeys,
    testing::Values(
        // Down passes over the separator and the disabled item.
        KeyCase{"DownSkipsLinesAndDisabledItems", {key::Down, key::Down, key::Return}, "Open"},
        KeyCase{"UpWrapsToTheLast", {key::Up, key::Return}, "Options"},
        KeyCase{"HomeAndEnd", {key::End, key::Home, key::Down, key::Return}, "Open"},
        KeyCase{"RightOpensTheSubMenu", {key::Down, key::Right, key::Down, key::Return}, "Small"},
        KeyCase{"EnterOpensTheSubMenuAndUpWraps",
                {key::Down, key::Return, key::Up, key::Return},
                "Arrange"},
        KeyCase{"LeftClosesTheSubMenu",
                {key::Down, key::Right, key::Left, key::Down, key::Return},
                "Open"},
        KeyCase{"EscapeClosesOnlyTheSubMenu",
                {key::Down, key::Right, key::Escape, key::Down, key::Return},
                "Open"},
        KeyCase{"EnterWithNoHighlightDoesNothing", {key::Return}, ""},
        KeyCase{"EscapeCancels", {key::Escape, key::Down, key::Return}, ""},
        KeyCase{"AHotKeyChoosesItsItem", {-'p'}, "Print"},
        KeyCase{"AHotKeyOpensASubMenu", {-'V', -'s'}, "Small"},
        KeyCase{"ASharedHotKeyMovesTheHighlight", {-'o', -'o', key::Return}, "Options"},
        KeyCase{"TheHotKeyOfADisabledItemDoesNothing", {-'f', key::Return}, ""}),
    [](const testing::TestParamInfo<KeyCase> &case_info) {
      return std::string(case_info.param.name);
    });

TEST_F(DrawnMenuTest, AnInstalledLookColoursAndSizesTheMenu) {
  TMenuLook look;
  look.Background = 0xFF202428u;
  look.Frame = 0xFF505560u;
  look.Highlight = 0xFF2A8040u;
  look.ItemHeight = 30;
  look.Padding = 4;
  SetMenuLook(look);
  struct PlainAgain {
    ~PlainAgain() { ResetMenuLook(); } // also when an assertion ends the test early
  } plain_again;
  Run({100, 100}, {[&] {
                     const plat::PixelBuffer &p = Shown(0);
                     ASSERT_FALSE(p.empty());
                     EXPECT_EQ(p.at(0, 0), look.Frame);
                     EXPECT_EQ(p.at(p.width - 2, 2), look.Background);
                     const TRect view = Row(0, kView);
                     EXPECT_EQ(view.Bottom - view.Top, 30);
                     EXPECT_EQ(view.Top, 1 + 4);
                     Press(plat::key::Down);
                   },
                   [&] {
                     const TRect view = Row(0, kView);
                     EXPECT_EQ(Shown(0).at(view.Left + 3, (view.Top + view.Bottom) / 2),
                               look.Highlight);
                     Press(plat::key::Escape);
                   }});
  ResetMenuLook();
  EXPECT_EQ(MenuLook().Background, TDrawnMenuPresenter::kBackground);
}

TEST_F(DrawnMenuTest, KeysAlreadyRoutedToAClosingSubMenuStillCount) {
  Run({100, 100}, {[&] {
                     Press(key::Down);
                     Press(key::Right);
                   },
                   [&] {
                     ASSERT_EQ(presenter.LevelCount(), 2);
                     // All three go to the sub-menu's window; the first closes it.
                     Press(key::Left);
                     Press(key::Down);
                     Press(key::Return);
                   }});
  EXPECT_EQ(Clicked(), (std::vector<std::string>{"Open"}));
}

TEST_F(DrawnMenuTest, TheMouseHighlightsOpensSubMenusAndChooses) {
  Run({100, 100}, {[&] { screen.move_mouse(Centre(0, kPrint)); },
                   [&] {
                     EXPECT_EQ(presenter.Selected(0), kPrint);
                     const TRect print = Row(0, kPrint);
                     EXPECT_EQ(Shown(0).at(print.Left + 3, print.Top + 2),
                               TDrawnMenuPresenter::kHighlight);
                     screen.move_mouse(Centre(0, kView)); // the sub-menu opens at once
                   },
                   [&] {
                     ASSERT_EQ(presenter.LevelCount(), 2);
                     const TRect top = presenter.EntryRect(0, kView);
                     const TRect sub = presenter.EntryRect(1, 0);
                     EXPECT_GE(sub.Left, top.Right - 8); // beside its item
                     screen.move_mouse(Centre(1, 1));
                   },
                   [&] {
                     EXPECT_EQ(presenter.Selected(0), kView); // the parent keeps its highlight
                     EXPECT_EQ(presenter.Selected(1), 1);
                     screen.move_mouse(Centre(0, kView)); // back on its item: it stays open
                   },
                   [&] {
                     EXPECT_EQ(presenter.LevelCount(), 2);
                     screen.move_mouse(Centre(0, kOpen)); // another item: it closes
                   },
                   [&] {
                     EXPECT_EQ(presenter.LevelCount(), 1);
                     screen.move_mouse(Centre(0, kView));
                   },
                   [&] { Click(Centre(1, 1)); }});
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup", "click Small"}));
}

TEST_F(DrawnMenuTest, ClicksThatChooseNothing) {
  Run({100, 100}, {[&] {
                     // The release of the click that opened the menu, over an item.
                     screen.release_mouse(1, Centre(0, kOpen));
                     // A disabled item and a separator.
                     Click(Centre(0, kOff));
                     Click(Centre(0, kLine));
                   },
                   [&] {
                     EXPECT_TRUE(presenter.Running());
                     // A press outside cancels without reaching the form below.
                     screen.press_mouse(0, {60, 60});
                     screen.release_mouse(0, {60, 60});
                   }});
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
}

TEST_F(DrawnMenuTest, ThePopupLeavesTheFocusWithItsOwnerAndClosesWhenTheProgramLosesIt) {
  ASSERT_TRUE(app.Active());
  Run({100, 100}, {[&] {
        plat::Window *w = presenter.LevelWindow(0);
        EXPECT_EQ(w->kind(), plat::WindowKind::Popup);
        EXPECT_EQ(w->owner(), form->Window()->handle());
        EXPECT_EQ(screen.focused(), WindowOf(form));
        screen.activate_foreign(0x4242);
      }});
  EXPECT_EQ(log, (std::vector<std::string>{"popup", "closeup"}));
}

TEST_F(DrawnMenuTest, MenusStayOnTheMonitor) {
  // Near the bottom-right corner the menu opens to the left of and above the point, and its
  // sub-menu on the left of its item.
  Run({1910, 1075}, {[&] {
                       const TRect b = presenter.EntryRect(0, kView);
                       const TRect last = presenter.EntryRect(0, kOptions);
                       EXPECT_EQ(b.Right + 1, 1910);
                       EXPECT_LE(last.Bottom, 1075);
                       EXPECT_GE(b.Top, 0);
                       Press(key::Down);
                       Press(key::Right);
                     },
                     [&] {
                       ASSERT_EQ(presenter.LevelCount(), 2);
                       EXPECT_LE(presenter.EntryRect(1, 0).Right,
                                 presenter.EntryRect(0, kView).Left + 8);
                       Press(key::Escape);
                     },
                     [&] { Press(key::Escape); }});
}

TEST_F(DrawnMenuTest, ANestedPopupIsCancelledAndFreedItemsAreNeverClicked) {
  Run({100, 100}, {[&] {
                     TPopupMenu *other = new TPopupMenu(form);
                     Add(other->Items(), "Other", "Other");
                     other->Popup(10, 10); // while one runs: cancelled at once
                     EXPECT_EQ(presenter.LevelCount(), 1);
                     screen.move_mouse(Centre(0, kPrint));
                   },
                   [&] {
                     form->FindComponent("Print")->Free();
                     Click(Centre(0, kPrint));
                   }});
  EXPECT_TRUE(Clicked().empty());
}

} // namespace
