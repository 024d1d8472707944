// Child windows, owners, re-creation, popups, activation reports and cursors on the headless
// back end.

#include "platform/headless/headless_window_system.h"
#include "tests/platform/window_test_support.h"
#include "tests/support/loop_fixture.h"

namespace {

using plat::HeadlessWindow;
using plat::IntPoint;
using plat::IntRect;
using plat::WindowFlags;
using plat::WindowKind;
using plat::WindowOptions;
using window_test::MessageLog;
namespace msg = plat::msg;

// Input and activation calls on the system only queue messages. Handlers see them once
// loop.process_messages() runs, so tests run the loop before reading a log. The system holds on to
// the loop of the base class, and windows are locals of each test, so they go before the system
// does.
class HeadlessWindowKinds : public testing_support::LoopTest {
protected:
  plat::HeadlessWindowSystem system{loop};

  // Without a log the window gets no handler at all. With one, ids says which messages the log is
  // asked for. The result is null when the system refuses the options, as for a child without a
  // live parent.
  std::unique_ptr<plat::Window> Make(WindowOptions options, MessageLog *log = nullptr,
                                     std::vector<uint32_t> ids = {}) {
    return system.create_window(options, log ? log->handler(ids) : nullptr);
  }
  // The cast is unchecked: it holds because the windows here come from the headless system. The
  // pointer must not be null.
  static HeadlessWindow &H(const std::unique_ptr<plat::Window> &w) {
    return static_cast<HeadlessWindow &>(*w);
  }
};

TEST_F(HeadlessWindowKinds, ChildWindowsTakeTheMouseAndShowClippedToTheirParent) {
  MessageLog parent_log, child_log;
  auto parent =
      Make({"P", u"", IntRect::FromSize(100, 100, 300, 200), {}}, &parent_log, {msg::LButtonDown});
  // Child bounds count from the parent's corner: 100 + 250 = 350 and 100 + 40 = 140 on the screen.
  // The child thus spans x 350 to 450, while its parent ends at 400.
  WindowOptions child_options{"C", u"", IntRect::FromSize(250, 40, 100, 80), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = parent->handle();
  auto child = Make(child_options, &child_log, {msg::LButtonDown});
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(H(child).screen_bounds(), IntRect::FromSize(350, 140, 100, 80));
  parent->set_visible(true);
  child->set_visible(true);
  // The first press is over the child and arrives as 360 - 350 = 10, 150 - 140 = 10 in its own
  // coordinates. The second misses the child and goes to the parent, although the button was not
  // released in between.
  system.press_mouse(0, {360, 150});
  system.press_mouse(0, {110, 110});
  loop.process_messages();
  ASSERT_EQ(child_log.messages.size(), 1u);
  EXPECT_EQ(plat::PointX(child_log.messages[0].lparam), 10);
  EXPECT_EQ(plat::PointY(child_log.messages[0].lparam), 10);
  ASSERT_EQ(parent_log.messages.size(), 1u);

  // The child's right half lies outside its parent and is not shown.
  parent->present(plat::PixelBuffer(300, 200, 0xFF0000FFu).view(), {0, 0, 300, 200});
  child->present(plat::PixelBuffer(100, 80, 0xFF00FF00u).view(), {0, 0, 100, 80});
  plat::PixelBuffer shot;
  // The grab starts at screen x 340, so column 5 is x 345, column 15 is 355 and column 65 is 405,
  // past the parent's right edge at 400.
  ASSERT_TRUE(system.grab_screen(IntRect::FromSize(340, 150, 120, 10), shot));
  EXPECT_EQ(shot.at(5, 0), 0xFF0000FFu);  // the parent, left of the child
  EXPECT_EQ(shot.at(15, 0), 0xFF00FF00u); // the child
  EXPECT_EQ(shot.at(65, 0), 0xFF000000u); // beyond the parent: the empty screen
}

TEST_F(HeadlessWindowKinds, AChildNeedsALiveParent) {
  WindowOptions options{"C", u"", IntRect::FromSize(0, 0, 10, 10), {}};
  options.kind = WindowKind::Child;
  // No window has this handle, so creation must give null instead of a window without a parent.
  options.parent = 12345;
  EXPECT_EQ(Make(options), nullptr);
  auto parent = Make({"P", u"", IntRect::FromSize(0, 0, 50, 50), {}});
  options.parent = parent->handle();
  auto child = Make(options);
  child->set_visible(true);
  parent.reset(); // the child stays an object, lying nowhere
  // The child outlives its parent here, so parent() has to fall back to 0 and not name a window
  // that is gone.
  EXPECT_EQ(child->parent(), 0u);
  EXPECT_EQ(system.window_under_cursor(), 0u);
}

TEST_F(HeadlessWindowKinds, OwnedWindowsStayAboveTheirOwners) {
  auto owner = Make({"O", u"", IntRect::FromSize(0, 0, 200, 200), {}});
  WindowOptions owned_options{"D", u"", IntRect::FromSize(50, 50, 100, 100), {}};
  owned_options.owner = owner->handle();
  auto owned = Make(owned_options);
  auto other = Make({"X", u"", IntRect::FromSize(0, 0, 200, 200), {}});
  owner->set_visible(true);
  owned->set_visible(true);
  other->set_visible(true);
  // The stacking order runs from bottom to top: the window shown last is at the back of the list.
  EXPECT_EQ(system.stacking_order().back(), &H(other));
  // Raising the owner alone would put it over its owned window, so both move above the third
  // window and keep their order to each other.
  ASSERT_TRUE(owner->activate());
  const auto order = system.stacking_order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], &H(other));
  EXPECT_EQ(order[1], &H(owner));
  EXPECT_EQ(order[2], &H(owned));

  // Activating the owned window brings its owner up with it.
  other->activate();
  ASSERT_TRUE(owned->activate());
  EXPECT_EQ(system.stacking_order(), order);
}

TEST_F(HeadlessWindowKinds, RecreatingKeepsTheHandleChildrenFocusAndDropTarget) {
  MessageLog log;
  auto form = Make({"F", u"Form", IntRect::FromSize(10, 10, 200, 100), WindowFlags::Borderless},
                   &log, {msg::KeyDown, msg::Activate});
  WindowOptions child_options{"C", u"", IntRect::FromSize(20, 20, 50, 50), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = form->handle();
  auto child = Make(child_options);
  form->set_visible(true);
  child->set_visible(true);
  form->set_drop_target(
      std::make_unique<window_test::RecordingDropTarget>(std::make_shared<window_test::DropLog>()));
  form->set_cursor(plat::PointerShape::Hand);
  const plat::Handle handle = form->handle();
  // The handle is the lasting identity and the native id is not: re-creation swaps the native
  // window, after which the old id must find nothing.
  const plat::NativeWindow old_native = form->native_id();
  loop.process_messages();

  // The new options also move the form from x 10 to x 30. The child keeps its place inside the
  // form, so it lands at 30 + 20 = 50, 10 + 20 = 30 on the screen.
  WindowOptions layered{"F", u"Form", IntRect::FromSize(30, 10, 200, 100),
                        WindowFlags::Borderless | WindowFlags::Layered};
  ASSERT_TRUE(form->recreate(layered));
  EXPECT_EQ(form->handle(), handle);
  EXPECT_NE(form->native_id(), old_native);
  EXPECT_EQ(system.find_window(form->native_id()), form.get());
  EXPECT_EQ(system.find_window(old_native), nullptr);
  EXPECT_TRUE(HasFlag(form->flags(), WindowFlags::Layered));
  EXPECT_TRUE(form->visible());
  EXPECT_NE(form->drop_target(), nullptr);
  EXPECT_EQ(form->cursor(), plat::PointerShape::Hand);
  EXPECT_EQ(child->parent(), form->handle());
  EXPECT_EQ(H(child).screen_bounds(), IntRect::FromSize(50, 30, 50, 50));
  EXPECT_EQ(system.focused(), &H(form));
  // A key typed after the re-creation shows that the handler is still attached and the focus still
  // leads to it. Only the last message is checked, as the log takes activation messages too.
  system.key_down(plat::key::Escape);
  loop.process_messages();
  EXPECT_EQ(log.ids().back(), msg::KeyDown);

  // A window cannot become a child of itself or of its own child.
  WindowOptions inside = child_options;
  inside.parent = child->handle();
  EXPECT_FALSE(form->recreate(inside));
  inside.parent = form->handle();
  EXPECT_FALSE(form->recreate(inside));
  // A refused re-creation returns false and leaves the window's kind as it was.
  EXPECT_EQ(form->kind(), WindowKind::TopLevel);
}

TEST_F(HeadlessWindowKinds, PopupsTakeTheOwnersKeysWithoutTheFocus) {
  MessageLog owner_log, popup_log, sub_log;
  // Activate and KillFocus are logged as well, so that a popup taking the focus would leave a
  // trace in one of the logs.
  const std::vector<uint32_t> ids = {msg::KeyDown, msg::Char, msg::Activate, msg::KillFocus};
  auto owner = Make({"O", u"", IntRect::FromSize(0, 0, 400, 300), {}}, &owner_log, ids);
  owner->set_visible(true);
  loop.process_messages();
  // Drops what showing the owner logged, so that the later check for an empty log covers the
  // popup's time only.
  owner_log.messages.clear();

  WindowOptions popup_options{"M", u"", IntRect::FromSize(50, 50, 100, 100), {}};
  popup_options.kind = WindowKind::Popup;
  popup_options.owner = owner->handle();
  auto popup = Make(popup_options, &popup_log, ids);
  popup->set_visible(true);
  EXPECT_EQ(system.focused(), &H(owner));
  system.press_mouse(0, {60, 60}); // a click on it does not take the focus either
  system.release_mouse(0, {60, 60});
  EXPECT_EQ(system.focused(), &H(owner));
  system.key_down(plat::key::Escape);
  loop.process_messages();
  EXPECT_TRUE(owner_log.messages.empty());
  ASSERT_EQ(popup_log.ids(), (std::vector<uint32_t>{msg::KeyDown}));
  EXPECT_EQ(popup_log.messages[0].wparam, static_cast<uint64_t>(plat::key::Escape));

  // A cascade: the popup opened over the popup takes them; closing both gives them back.
  popup_options.owner = popup->handle();
  auto sub = Make(popup_options, &sub_log, ids);
  sub->set_visible(true);
  // The receiver is chosen when the key is typed, not when the loop runs: the sub-popup gets its
  // "x" even though it is hidden before the messages are processed. With both popups hidden, "y"
  // goes to the owner.
  system.type_text(u"x");
  sub->set_visible(false);
  popup->set_visible(false);
  system.type_text(u"y");
  loop.process_messages();
  EXPECT_EQ(sub_log.chars(), u"x");
  EXPECT_EQ(owner_log.chars(), u"y");
  EXPECT_EQ(popup_log.chars(), u"");
}

TEST_F(HeadlessWindowKinds, ActivationReportsNameTheOtherWindow) {
  MessageLog a_log, b_log;
  auto a = Make({"A", u"", IntRect::FromSize(0, 0, 100, 100), {}}, &a_log, {msg::Activate});
  auto b = Make({"B", u"", IntRect::FromSize(200, 0, 100, 100), {}}, &b_log, {msg::Activate});
  a->set_visible(true);
  b->set_visible(true);
  // The value stands for the native id of a window outside this system. It comes back as the other
  // window in b's deactivation and in a's next activation.
  system.activate_foreign(0x5151);
  // The point lies in a only, as b starts at x 200. Activation by a press is reported as
  // ClickActive, while showing a window gives plain Active.
  system.press_mouse(0, {10, 10});
  loop.process_messages();
  // The reports carry native ids in lparam, not handles, hence the conversion before comparing.
  const int64_t a_id = static_cast<int64_t>(a->native_id());
  const int64_t b_id = static_cast<int64_t>(b->native_id());
  ASSERT_EQ(a_log.messages.size(), 3u);
  EXPECT_EQ(a_log.messages[0].wparam, plat::wa::Active);
  EXPECT_EQ(a_log.messages[1].wparam, plat::wa::Inactive);
  EXPECT_EQ(a_log.messages[1].lparam, b_id);
  EXPECT_EQ(a_log.messages[2].wparam, plat::wa::ClickActive);
  EXPECT_EQ(a_log.messages[2].lparam, 0x5151);
  ASSERT_EQ(b_log.messages.size(), 2u);
  EXPECT_EQ(b_log.messages[0].wparam, plat::wa::Active);
  EXPECT_EQ(b_log.messages[0].lparam, a_id);
  EXPECT_EQ(b_log.messages[1].wparam, plat::wa::Inactive);
  EXPECT_EQ(b_log.messages[1].lparam, 0x5151); // another program's window took over
  EXPECT_EQ(system.foreground_window(), a->native_id());
}

TEST_F(HeadlessWindowKinds, ThePointerShowsTheCursorOfTheWindowUnderIt) {
  auto parent = Make({"P", u"", IntRect::FromSize(0, 0, 200, 200), {}});
  WindowOptions child_options{"C", u"", IntRect::FromSize(100, 100, 50, 50), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = parent->handle();
  auto child = Make(child_options);
  parent->set_visible(true);
  child->set_visible(true);
  child->set_cursor(plat::PointerShape::IBeam);
  parent->set_cursor(plat::PointerShape::Hidden);
  // Three cases: over the child its own shape wins over the parent's Hidden, at 20, 20 only the
  // parent is hit, and at 500, 500 there is no window, which gives the default arrow.
  system.move_mouse({120, 120});
  EXPECT_EQ(system.cursor_shape(), plat::PointerShape::IBeam);
  system.move_mouse({20, 20});
  EXPECT_EQ(system.cursor_shape(), plat::PointerShape::Hidden);
  system.move_mouse({500, 500});
  EXPECT_EQ(system.cursor_shape(), plat::PointerShape::Arrow);
}

} // namespace
