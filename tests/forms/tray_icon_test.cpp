/*
 * Checks a tray icon against a simulated tray. A test turns the tray host on, puts mouse messages
 * in the queue with tray_mouse, and serves them with Pump; until then the icon has not seen them.
 * Results show in the fixture's log, which the press handler and the pop-up menu share, so their
 * order can be compared.
 */
#include "forms/tray_icon.h"

#include "forms/hint_window.h"
#include "platform/messages.h"
#include "tests/forms/forms_fixture.h"

namespace {

using forms_testing::MenuTest;

class TrayIconTest : public MenuTest<TScriptedMenuPresenter> {
protected:
  TrayIconTest() : MenuTest(Bounds(0, 0, 200, 200)) {
    icon = new TTrayIcon(form);
    icon->SetIcon(plat::PixelBuffer(16, 16, 0xFF3366CCu));
    icon->SetHint(u"Tamsel 1.2.3.4");
    icon->OnMouseDown = TMouseEvent::FromFunction(
        [this](TObject *, TMouseButton button, TShiftState, int x, int y) {
          log.push_back("down " + std::to_string(static_cast<int>(button)) + " at " +
                        std::to_string(x) + "," + std::to_string(y));
        });
  }

  // The first native icon on the screen, or null when there is none.
  plat::HeadlessTrayIcon *Native() {
    return screen.tray_icons().empty() ? nullptr : screen.tray_icons().front();
  }
  // The hint window is looked up among the icon's own components. Before one has been made the
  // answer is false.
  bool HintShown() {
    for (int i = 0; i < icon->ComponentCount(); ++i)
      if (auto *hint = dynamic_cast<THintWindow *>(icon->Components(i)))
        return hint->Visible();
    return false;
  }

  TTrayIcon *icon = nullptr;
};

TEST_F(TrayIconTest, ShowsItsPictureOnceAHostRunsAndReportsPresses) {
  icon->SetVisible(true);
  plat::HeadlessTrayIcon *native = Native();
  // The native icon exists even without a host; only docking waits for one.
  ASSERT_NE(native, nullptr);
  EXPECT_FALSE(icon->Docked()); // no host: no icon, no error
  screen.tray_mouse(0, plat::msg::LButtonDown, {5, 5});
  Pump();
  EXPECT_TRUE(log.empty());

  // The icon was made visible earlier, so the arrival of the host alone docks it.
  screen.set_tray_host(true);
  EXPECT_TRUE(icon->Docked());
  EXPECT_EQ(native->picture().at(3, 3), 0xFF3366CCu);
  screen.tray_mouse(0, plat::msg::LButtonDown, {1900, 1070});
  Pump();
  // The press comes through in screen coordinates, unchanged.
  EXPECT_EQ(log, (std::vector<std::string>{"down 0 at 1900,1070"}));

  icon->SetVisible(false);
  EXPECT_FALSE(icon->Docked());
}

TEST_F(TrayIconTest, RestingThePointerShowsTheHintAndTheRightButtonTheMenu) {
  screen.set_tray_host(true);
  icon->SetVisible(true);
  icon->SetPopupMenu(menu);
  screen.tray_mouse(0, plat::msg::MouseMove, {300, 400});
  Pump();
  // One Pump is enough: the hint appears without the clock being moved.
  EXPECT_TRUE(HintShown());
  screen.tray_mouse(0, plat::msg::MouseLeave, {300, 400});
  Pump();
  EXPECT_FALSE(HintShown());

  screen.tray_mouse(0, plat::msg::RButtonDown, {300, 400});
  screen.tray_mouse(0, plat::msg::RButtonUp, {300, 400});
  Pump();
  // Nothing is scripted in the presenter, so the menu opens and is cancelled without a click.
  EXPECT_EQ(log, (std::vector<std::string>{"down 1 at 300,400", "popup", "closeup"}));
  EXPECT_EQ(presenter.ShownAt, (TPoint{300, 400}));
  // The menu is told that the icon opened it, not the form that owns both.
  EXPECT_EQ(menu->PopupComponent(), icon);
}

TEST_F(TrayIconTest, PressesQueuedForAFreedIconAreDropped) {
  screen.set_tray_host(true);
  icon->SetVisible(true);
  screen.tray_mouse(0, plat::msg::LButtonDown, {5, 5});
  // The press is still in the queue here, so Pump must drop it and not call into the freed icon.
  icon->Free();
  icon = nullptr;
  Pump();
  EXPECT_TRUE(log.empty());
  // The native icon went away together with its owner.
  EXPECT_TRUE(screen.tray_icons().empty());
}

} // namespace
