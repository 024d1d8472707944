// The window and desktop routines on the headless window system, which stages a desktop.

#include "util/desktop_window.h"

#include "platform/headless/headless_window_system.h"

#include <gtest/gtest.h>

namespace {

using plat::IntRect;
using plat::WindowFlags;

// The routines under test take no window system as an argument, so the fixture makes its own
// headless one the active system. TearDown clears it again while the system member is still alive.
class DesktopRoutines : public testing::Test {
protected:
  void SetUp() override { plat::set_active_window_system(&system); }
  void TearDown() override { plat::set_active_window_system(nullptr); }

  // Makes a window that is visible at once and records left presses in clicks, if given. The
  // handler keeps the bare pointer, so the vector must outlive the window; the tests declare their
  // vectors first for that reason.
  std::unique_ptr<plat::Window> Make(const IntRect &bounds, WindowFlags flags,
                                     std::vector<uint32_t> *clicks = nullptr) {
    auto w = system.create_window({"Test", u"", bounds, flags}, [clicks](const plat::Message &m) {
      if (clicks && m.id == plat::msg::LButtonDown)
        clicks->push_back(m.id);
      return int64_t{0};
    });
    w->set_visible(true);
    return w;
  }

  // The system is built on the loop, so the loop has to be declared first; it is then also
  // destroyed last.
  plat::EventLoop loop;
  plat::HeadlessWindowSystem system{loop, {800, 600}};
};

TEST_F(DesktopRoutines, ClickThroughLetsClicksReachTheWindowBelow) {
  std::vector<uint32_t> below_clicks, above_clicks;
  auto below = Make(IntRect::FromSize(0, 0, 200, 200), WindowFlags::None, &below_clicks);
  auto above = Make(IntRect::FromSize(50, 50, 100, 100), WindowFlags::Borderless, &above_clicks);
  SetClickThrough(true, above.get());
  // The point (100, 100) lies in both windows: the lower one spans 0 to 200 and the upper one 50
  // to 150. The click-through flag alone decides which of them gets the press.
  system.press_mouse(0, {100, 100});
  loop.process_messages();
  EXPECT_EQ(below_clicks.size(), 1u);
  EXPECT_TRUE(above_clicks.empty());
  SetClickThrough(false, above.get());
  system.press_mouse(0, {100, 100});
  loop.process_messages();
  EXPECT_EQ(above_clicks.size(), 1u);
}

TEST_F(DesktopRoutines, ClickThroughOffLeavesExactlyLayeredAndToolWindow) {
  auto w =
      Make(IntRect::FromSize(0, 0, 10, 10), WindowFlags::NoActivate | WindowFlags::ClickThrough |
                                                WindowFlags::TopMost | WindowFlags::Borderless);
  // Switching off does more than undo: NoActivate and ClickThrough go, Layered and ToolWindow are
  // set although the window had neither, and TopMost and Borderless stay as they were.
  SetClickThrough(false, w.get());
  EXPECT_EQ(w->flags(), WindowFlags::Layered | WindowFlags::ToolWindow | WindowFlags::TopMost |
                            WindowFlags::Borderless);
}

TEST_F(DesktopRoutines, TopMostWindowsTakeThePointerFirst) {
  std::vector<uint32_t> first_clicks, second_clicks;
  auto first = Make(IntRect::FromSize(0, 0, 100, 100), WindowFlags::None, &first_clicks);
  auto second = Make(IntRect::FromSize(0, 0, 100, 100), WindowFlags::None, &second_clicks);
  // Both windows cover the same square and the second was made later, so the first can get the
  // press at (10, 10) only by being raised. The result 1 means success; without a window it is 0,
  // as the test without a display shows.
  EXPECT_EQ(SetWindowTopMost(true, first.get()), 1);
  system.press_mouse(0, {10, 10});
  loop.process_messages();
  EXPECT_EQ(first_clicks.size(), 1u);
  // Losing the flag also has to put the first window back below the second, which the next press
  // checks.
  SetFormTopMost(false, first.get());
  EXPECT_FALSE(plat::HasFlag(first->flags(), WindowFlags::TopMost));
  system.press_mouse(0, {10, 10});
  loop.process_messages();
  EXPECT_EQ(second_clicks.size(), 1u);
}

// The two questions differ: IsCursorOverDesktopView looks at what lies under the pointer, while
// IsCursorOnDesktop also wants the desktop to be the foreground window. At (100, 100) the pointer
// is clear of the application, which starts at (500, 400), so the two answers part until the
// desktop is brought to the front.
TEST_F(DesktopRoutines, CursorOnDesktopNeedsTheDesktopInFront) {
  auto desktop = Make(IntRect::FromSize(0, 0, 800, 600), WindowFlags::BottomMost);
  auto app = Make(IntRect::FromSize(500, 400, 200, 100), WindowFlags::None);
  system.set_desktop_window(desktop->native_id());
  FindDesktopListView();
  EXPECT_EQ(DesktopTopWindow, desktop->native_id());
  system.move_mouse({100, 100});
  EXPECT_TRUE(IsCursorOverDesktopView());
  EXPECT_FALSE(IsCursorOnDesktop()); // the application is in front
  EXPECT_TRUE(ForceForegroundWindow(desktop.get()));
  EXPECT_TRUE(IsCursorOnDesktop());
  system.move_mouse({550, 450}); // over the application, which stays above the desktop
  EXPECT_FALSE(IsCursorOverDesktopView());
  EXPECT_FALSE(IsCursorOnDesktop());
  EXPECT_EQ(GetDesktopSelectedCount(), 0);
}

TEST_F(DesktopRoutines, WithoutADesktopWindowTheDesktopTestsAreFalse) {
  auto app = Make(IntRect::FromSize(0, 0, 800, 600), WindowFlags::None);
  // DesktopTopWindow is a global that an earlier test may have set, so the search has to run again
  // and reset it to 0.
  FindDesktopListView();
  system.move_mouse({10, 10});
  EXPECT_EQ(DesktopTopWindow, 0u);
  EXPECT_FALSE(IsCursorOnDesktop());
  EXPECT_FALSE(IsCursorOverDesktopView());
  EXPECT_EQ(GetDesktopSelectedCount(), 0);
}

TEST_F(DesktopRoutines, CompositionIsReadNowAndAtStart) {
  // This first call must come while compositing is still off, because its answer is kept for the
  // rest of the process.
  EXPECT_FALSE(CompositionEnabledAtStart());
  system.set_compositing(true);
  EXPECT_TRUE(IsCompositionEnabled());
  EXPECT_FALSE(CompositionEnabledAtStart()); // fixed when first looked at
}

// With neither an active system nor a window, each routine must still return: numbers come back as
// 0 and tests as false. The calls without an expectation pass by returning.
TEST(DesktopRoutinesWithoutDisplay, GiveNeutralResults) {
  plat::set_active_window_system(nullptr);
  EXPECT_EQ(SetWindowTopMost(true, nullptr), 0);
  SetClickThrough(true, nullptr);
  SetFormTopMost(true, nullptr);
  ExcludeFromPeek(nullptr);
  EXPECT_FALSE(ForceForegroundWindow(nullptr));
  FindDesktopListView();
  EXPECT_EQ(DesktopTopWindow, 0u);
  EXPECT_FALSE(IsCursorOnDesktop());
  EXPECT_FALSE(IsCursorOverDesktopView());
  EXPECT_FALSE(IsCompositionEnabled());
  EXPECT_EQ(GetDesktopSelectedCount(), 0);
  EXPECT_EQ(GetWallpaperPath(), u""); // no desktop settings in the sandbox
  SetWorkingSetSize(1 << 20);
}

// The inner block ends with the system still registered, so its destructor has to clear the active
// pointer; otherwise later callers would reach a destroyed object.
TEST(active_window_system, IsClearedWhenItsSystemGoes) {
  plat::EventLoop loop;
  {
    plat::HeadlessWindowSystem system(loop);
    plat::set_active_window_system(&system);
    EXPECT_EQ(plat::active_window_system(), &system);
  }
  EXPECT_EQ(plat::active_window_system(), nullptr);
}

} // namespace
