// Child windows, owned windows, re-creation, popups, activation reports and cursors on a real
// X server (Xvfb, no window manager).

#include "tests/platform/x11_window_fixture.h"

#include <X11/extensions/Xfixes.h>

namespace {

using plat::IntRect;
using plat::Message;
using plat::WindowFlags;
using plat::WindowKind;
using plat::WindowOptions;
using window_test::MessageLog;
using x11_test::X11Fixture;
namespace msg = plat::msg;

// The helpers ask the server through the fixture's second connection, so they see what it really
// holds and not what our window objects believe.
class X11WindowKinds : public X11Fixture {
protected:
  // Position among the root's children, bottom first; -1 when absent.
  int StackIndex(plat::NativeWindow window) {
    ::Window r, p, *children = nullptr;
    unsigned int count = 0;
    // The list comes bottom first, so a higher index means nearer the top. Xlib allocates it, and
    // it is null when there are no children.
    XQueryTree(other.display, other.root, &r, &p, &children, &count);
    int index = -1;
    for (unsigned int i = 0; i < count; ++i)
      if (children[i] == window)
        index = static_cast<int>(i);
    if (children)
      XFree(children);
    return index;
  }
  ::Window ParentOf(plat::NativeWindow window) {
    ::Window r = 0, p = 0, *children = nullptr;
    unsigned int count = 0;
    // If the query fails, p stays 0, which matches no real window.
    XQueryTree(other.display, window, &r, &p, &children, &count);
    if (children)
      XFree(children);
    return p;
  }
  ::Window FocusedWindow() {
    ::Window focus = 0;
    int revert = 0;
    XGetInputFocus(other.display, &focus, &revert);
    return focus;
  }
  // Paints a window in one colour whenever it is asked to.
  plat::MessageHandler Painter(plat::Window *&self, uint32_t colour, MessageLog *log = nullptr,
                               std::vector<uint32_t> ids = {}) {
    auto record = log ? log->handler(std::move(ids)) : nullptr;
    // The handler has to exist before its window does, so self is taken by reference and filled in
    // by the caller once Make returns. Until then a Paint draws nothing. The caller's pointer must
    // live as long as the window.
    return [&self, colour, record](const Message &m) {
      if (m.id == msg::Paint && self)
        self->present(
            plat::PixelBuffer(self->client_size().width, self->client_size().height, colour).view(),
            self->update_bounds());
      // A Paint also goes on to the log, which is given the ids the test asked for.
      return record ? record(m) : int64_t{0};
    };
  }
};

TEST_F(X11WindowKinds, AChildWindowTakesItsClicksAndShowsItsPixels) {
  // Declared before the windows, whose painters refer to these pointers, so they are still there
  // when the windows are destroyed.
  plat::Window *parent_self = nullptr, *child_self = nullptr;
  MessageLog child_log;
  auto parent = Make({"P", u"", IntRect::FromSize(100, 100, 300, 200), WindowFlags::Borderless},
                     Painter(parent_self, 0xFF2040C0u));
  parent_self = parent.get();
  WindowOptions child_options{"C", u"", IntRect::FromSize(50, 40, 100, 80), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = parent->handle();
  auto child =
      Make(child_options, Painter(child_self, 0xFF30C040u, &child_log, {msg::LButtonDown}));
  child_self = child.get();
  ASSERT_NE(child, nullptr);
  parent->set_visible(true);
  // Becomes visible on the screen only because its parent is shown as well.
  child->set_visible(true);
  WaitMapped(child->native_id());
  EXPECT_EQ(ParentOf(child->native_id()), parent->native_id());
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(child->native_id(), 5, 5) == 0x30C040u; }));
  // This point lies outside the child, which starts at 50, 40 in the parent, so the parent's own
  // colour must show.
  EXPECT_EQ(PixelOf(parent->native_id(), 10, 10), 0x2040C0u);

  // The child's rectangle is relative to its parent, which puts its corner at 100 + 50, 100 + 40
  // on the screen. A click at 160, 150 is therefore at 10, 10 in the child.
  Click(160, 150);
  ASSERT_TRUE(PumpUntil([&] { return !child_log.messages.empty(); }));
  EXPECT_EQ(plat::PointX(child_log.messages[0].lparam), 10);
  EXPECT_EQ(plat::PointY(child_log.messages[0].lparam), 10);
}

TEST_F(X11WindowKinds, AnOwnedWindowStaysAboveItsOwner) {
  auto owner = Show({"O", u"", IntRect::FromSize(0, 0, 200, 200), WindowFlags::Borderless});
  WindowOptions owned_options{"D", u"", IntRect::FromSize(50, 50, 100, 100),
                              WindowFlags::Borderless};
  owned_options.owner = owner->handle();
  auto owned = Show(owned_options);
  // Shown last, so it starts on top. The activations below have to lift the other two over it.
  auto unrelated = Show({"X", u"", IntRect::FromSize(20, 20, 200, 200), WindowFlags::Borderless});
  EXPECT_GT(StackIndex(unrelated->native_id()), StackIndex(owned->native_id()));
  // With no window manager to restack anything, activating the owner must itself raise both
  // windows and keep the owned one on top.
  ASSERT_TRUE(owner->activate());
  XSync(other.display, False);
  EXPECT_GT(StackIndex(owner->native_id()), StackIndex(unrelated->native_id()));
  EXPECT_GT(StackIndex(owned->native_id()), StackIndex(owner->native_id()));
  // Activating the owned window brings its owner up with it.
  ASSERT_TRUE(unrelated->activate());
  // unrelated has just been raised again, so the owner can pass it only if activating the owned
  // window lifts it too.
  ASSERT_TRUE(owned->activate());
  XSync(other.display, False);
  EXPECT_GT(StackIndex(owner->native_id()), StackIndex(unrelated->native_id()));
  EXPECT_GT(StackIndex(owned->native_id()), StackIndex(owner->native_id()));
  ::Window transient = 0;
  // This hint is how a window manager would learn of the ownership, so it is read directly from
  // the server.
  ASSERT_TRUE(XGetTransientForHint(other.display, owned->native_id(), &transient));
  EXPECT_EQ(transient, owner->native_id());

  // Another program's window (the desktop's, say) may own ours too.
  const ::Window desktop = XCreateSimpleWindow(other.display, other.root, 0, 0, 50, 50, 0, 0, 0);
  WindowOptions desk{"M", u"", IntRect::FromSize(0, 0, 50, 50), WindowFlags::Borderless};
  // Takes the X window id, because a window of another program has no Handle here.
  desk.foreign_owner = desktop;
  auto main = Make(desk);
  transient = 0;
  // The hint is polled, since it need not have reached the server by the time Make returns.
  ASSERT_TRUE(PumpUntil(
      [&] { return XGetTransientForHint(other.display, main->native_id(), &transient) != 0; }));
  EXPECT_EQ(transient, desktop);
}

TEST_F(X11WindowKinds, AFormRecreatedAsLayeredKeepsItsChildrenAndShowsPerPixelAlpha) {
  MessageLog child_log;
  auto form = Show({"F", u"", IntRect::FromSize(100, 100, 200, 100), WindowFlags::Borderless});
  WindowOptions child_options{"C", u"", IntRect::FromSize(120, 20, 60, 60), {}};
  child_options.kind = WindowKind::Child;
  child_options.parent = form->handle();
  auto child = Make(child_options, child_log.handler({msg::LButtonDown}));
  child->set_visible(true);
  XWindowAttributes attrs{};
  XGetWindowAttributes(other.display, form->native_id(), &attrs);
  // No alpha channel yet. This relies on the test server running at 24 bits.
  EXPECT_EQ(attrs.depth, 24);
  const plat::NativeWindow old_native = form->native_id();
  const plat::Handle handle = form->handle();

  // X fixes a window's depth when it is created, so per-pixel alpha needs a new native window. The
  // Handle must survive that, because the child and other code know the form by it, and the child
  // has to move over to the new window.
  ASSERT_TRUE(form->recreate({"F", u"", IntRect::FromSize(100, 100, 200, 100),
                              WindowFlags::Borderless | WindowFlags::Layered}));
  EXPECT_EQ(form->handle(), handle);
  EXPECT_NE(form->native_id(), old_native);
  WaitMapped(form->native_id());
  XGetWindowAttributes(other.display, form->native_id(), &attrs);
  EXPECT_EQ(attrs.depth, 32);
  EXPECT_EQ(ParentOf(child->native_id()), form->native_id());
  // The lookup by native id must follow the exchange as well.
  EXPECT_EQ(system->find_window(form->native_id()), form.get());

  // Half-transparent red, premultiplied, reaches the server with its alpha.
  form->present_layered(plat::PixelBuffer(200, 100, 0x80800000u).view(), 255);
  // Red 0xFF at alpha 0x80 is stored as 0x80, which gives 0x80800000. The top byte is part of the
  // comparison, and a 24-bit window could not hold it.
  ASSERT_TRUE(PumpUntil([&] { return PixelOf(form->native_id(), 10, 10) == 0x80800000u; }));
  Click(250, 150); // the child still takes its clicks
  ASSERT_TRUE(PumpUntil([&] { return !child_log.messages.empty(); }));
  // The child starts at 100 + 120 = 220 on the screen, so a click at 250 is 30 pixels into it.
  EXPECT_EQ(plat::PointX(child_log.messages[0].lparam), 30);
}

TEST_F(X11WindowKinds, TheCursorOverAnIBeamControlIsTheIBeam) {
  int event_base = 0, error_base = 0;
  // An extension has to be queried on a connection before its other requests are used there.
  ASSERT_TRUE(XFixesQueryExtension(other.display, &event_base, &error_base));
  auto window = Show({"T", u"", IntRect::FromSize(300, 300, 100, 50), WindowFlags::Borderless});
  window->set_cursor(plat::PointerShape::IBeam);
  // The server reports the cursor shown at the pointer, so the pointer must first be over the
  // window.
  XTestFakeMotionEvent(other.display, 0, 320, 320, CurrentTime);
  XSync(other.display, False);
  auto name = [&] {
    XFixesCursorImage *image = XFixesGetCursorImage(other.display);
    // A missing image or name becomes an empty string. The name is copied before the image is
    // freed.
    std::string n = image && image->name ? image->name : "";
    if (image)
      XFree(image);
    return n;
  };
  ASSERT_TRUE(PumpUntil([&] { return name() == "xterm"; }));
  window->set_cursor(plat::PointerShape::SizeWE);
  // The pointer has not moved in between, so the new shape must appear under a pointer at rest.
  EXPECT_TRUE(PumpUntil([&] { return name() == "sb_h_double_arrow"; }));
}

TEST_F(X11WindowKinds, APopupTakesEscapeWithoutTheFocusAndActivationNamesTheOtherWindow) {
  MessageLog owner_log, popup_log;
  auto owner = Show({"O", u"", IntRect::FromSize(100, 100, 300, 200), WindowFlags::Borderless},
                    owner_log.handler({msg::KeyDown, msg::Activate}));
  ASSERT_TRUE(owner->activate());
  // Waits until the owner is really active, so that the focus checks below start from a known
  // state.
  ASSERT_TRUE(PumpUntil([&] { return owner_log.find(msg::Activate) != nullptr; }));
  EXPECT_EQ(owner_log.find(msg::Activate)->wparam, plat::wa::Active);

  WindowOptions popup_options{"M", u"", IntRect::FromSize(150, 150, 120, 90), {}};
  popup_options.kind = WindowKind::Popup;
  popup_options.owner = owner->handle();
  auto popup = Show(popup_options, popup_log.handler({msg::KeyDown, msg::Activate}));
  XWindowAttributes attrs{};
  XGetWindowAttributes(other.display, popup->native_id(), &attrs);
  // Such a window is left alone by window managers, which would otherwise place it and might give
  // it the focus.
  EXPECT_TRUE(attrs.override_redirect);
  EXPECT_EQ(FocusedWindow(), owner->native_id());
  Click(160, 160); // clicking it takes no focus either
  Key(XK_Escape);
  ASSERT_TRUE(PumpUntil([&] { return !popup_log.messages.empty(); }));
  // The popup's log also accepts Activate, so Escape coming first shows that neither showing nor
  // clicking it sent one.
  EXPECT_EQ(popup_log.messages[0].id, msg::KeyDown);
  EXPECT_EQ(popup_log.messages[0].wparam, static_cast<uint64_t>(plat::key::Escape));
  EXPECT_EQ(FocusedWindow(), owner->native_id());
  EXPECT_EQ(owner_log.find(msg::KeyDown), nullptr);

  // Another program's window takes the focus: the owner hears which.
  const ::Window foreign =
      XCreateSimpleWindow(other.display, other.root, 600, 100, 80, 80, 0, 0, 0);
  XMapWindow(other.display, foreign);
  XSync(other.display, False);
  // Focusing a window that is not viewable yet is an X error, and Xlib's default handler for that
  // ends the program.
  WaitMapped(foreign);
  XSetInputFocus(other.display, foreign, RevertToParent, CurrentTime);
  XSync(other.display, False);
  const Message *lost = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    // The owner's log already holds the Active message from above, so the search has to look at
    // wparam too.
    for (const Message &m : owner_log.messages)
      if (m.id == msg::Activate && m.wparam == plat::wa::Inactive)
        lost = &m;
    return lost != nullptr;
  }));
  // Here lparam carries the X window id. lost points into the log, so it is read before the loop
  // runs again and can add messages.
  EXPECT_EQ(static_cast<::Window>(lost->lparam), foreign);
  EXPECT_EQ(popup_log.find(msg::Activate), nullptr); // popups are never active
}

} // namespace
