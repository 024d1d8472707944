// Window state and desktop queries against a real X server (Xvfb, no window manager). A second
// connection plays the other programs: the desktop, a compositor, a wallpaper setter.

#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::IntRect;
using plat::WindowFlags;

// Each test drives the window system through one connection and checks the outcome through a
// second one, so what it reads is what the server holds and not what the code under test
// remembers. The helpers split the work: one shows windows, one runs the loop until a condition
// holds, one looks up stacking order and one sends real pointer input. Requests on the two
// connections have no fixed order between them, so a test waits for a condition before it compares
// anything that came from the other side.
class X11WindowState : public testing::Test {
protected:
  // A fatal assertion here skips the test body but not TearDown, which is why TearDown has to cope
  // with a null second connection.
  void SetUp() override {
    system = plat::open_x11_window_system(loop);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    root = DefaultRootWindow(other);
  }
  void TearDown() override {
    if (other)
      XCloseDisplay(other);
  }

  // Gives up after two seconds. Each round pushes the second connection's requests to the server,
  // then lets the loop handle what they caused. The predicate is asked once more after the
  // deadline, so a condition that came true in the last 10 ms slice still counts.
  template <typename Pred> bool PumpUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      XSync(other, False);
      loop.run_for(10ms);
    }
    return done();
  }

  // The handler keeps the raw pointer to the click list, so the list must outlive the window.
  // Tests declare the vectors before the windows, which makes them die after them.
  std::unique_ptr<plat::Window> Show(const IntRect &bounds, WindowFlags flags,
                                     std::vector<uint32_t> *clicks = nullptr) {
    auto w = system->create_window({"TamselTest", u"State", bounds, flags},
                                   [clicks](const plat::Message &m) {
                                     if (clicks && m.id == plat::msg::LButtonDown)
                                       clicks->push_back(m.id);
                                     return int64_t{0};
                                   });
    w->set_visible(true);
    return w;
  }

  // Position of the window among the root's children, bottom first; -1 when absent.
  int StackIndex(plat::NativeWindow window) {
    ::Window r, p, *children = nullptr;
    unsigned int count = 0;
    // Lists unmapped children as well, so an index of zero or more proves that the window exists
    // on the server, not that it can be seen yet.
    XQueryTree(other, root, &r, &p, &children, &count);
    int index = -1;
    for (unsigned int i = 0; i < count; ++i)
      if (children[i] == window)
        index = static_cast<int>(i);
    if (children)
      XFree(children);
    return index;
  }

  // Takes root coordinates. The server itself picks the window under the pointer, so stacking and
  // input shapes decide who gets the press. The sync only makes the server process it; the
  // receiving handler runs when the loop is pumped next.
  void Click(int x, int y) {
    XTestFakeMotionEvent(other, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(other, 1, True, CurrentTime);
    XTestFakeButtonEvent(other, 1, False, CurrentTime);
    XSync(other, False);
  }

  // Creates the atom when it is missing, so the same helper serves for publishing a property and
  // for comparing with one.
  Atom A(const char *name) { return XInternAtom(other, name, False); }

  // Declared before the window system that is opened on it, so it is destroyed after that system.
  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  Display *other = nullptr;
  ::Window root = 0;
};

TEST_F(X11WindowState, TopMostStaysAboveWindowsShownLater) {
  auto top = Show(IntRect::FromSize(10, 10, 80, 80), WindowFlags::Borderless);
  // Set on a window already shown, so this covers the change of flags and not the flags given at
  // creation.
  top->set_flags(top->flags() | WindowFlags::TopMost);
  // X puts a new window on top of its siblings. Without special care this one would therefore end
  // up above the first.
  auto later = Show(IntRect::FromSize(20, 20, 80, 80), WindowFlags::Borderless);
  ASSERT_TRUE(PumpUntil([&] { return StackIndex(later->native_id()) >= 0; }));
  EXPECT_GT(StackIndex(top->native_id()), StackIndex(later->native_id()));

  // The state a window manager would act on is published too.
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *data = nullptr;
  // The length counts 32-bit units, so up to 16 atoms are read. Xlib hands back format 32 data as
  // an array of long, whatever the size of long, which is why it can be read as an array of Atom.
  XGetWindowProperty(other, top->native_id(), A("_NET_WM_STATE"), 0, 16, False, XA_ATOM, &type,
                     &format, &count, &after, &data);
  ASSERT_NE(data, nullptr);
  const auto *atoms = reinterpret_cast<const Atom *>(data);
  EXPECT_NE(std::find(atoms, atoms + count, A("_NET_WM_STATE_ABOVE")), atoms + count);
  XFree(data);

  // With the flag gone the ordinary order is back, and the next new window goes above this one.
  top->set_flags(top->flags() & ~WindowFlags::TopMost);
  auto last = Show(IntRect::FromSize(30, 30, 80, 80), WindowFlags::Borderless);
  ASSERT_TRUE(PumpUntil([&] { return StackIndex(last->native_id()) >= 0; }));
  EXPECT_GT(StackIndex(last->native_id()), StackIndex(top->native_id()));
}

TEST_F(X11WindowState, ClickThroughPassesClicksToTheWindowBelow) {
  std::vector<uint32_t> below_clicks, above_clicks;
  auto below = Show(IntRect::FromSize(200, 200, 100, 100), WindowFlags::Borderless, &below_clicks);
  auto above = Show(IntRect::FromSize(200, 200, 100, 100),
                    WindowFlags::Borderless | WindowFlags::ClickThrough, &above_clicks);
  ASSERT_TRUE(PumpUntil([&] { return StackIndex(above->native_id()) >= 0; }));
  // Existing on the server is not yet being mapped, so the loop gets some more time before the
  // click is sent.
  loop.run_for(50ms);
  Click(250, 250);
  ASSERT_TRUE(PumpUntil([&] { return !below_clicks.empty(); }));
  // Checked after the lower window got the click, so an empty list here is not just an event still
  // on its way.
  EXPECT_TRUE(above_clicks.empty());

  above->set_flags(above->flags() & ~WindowFlags::ClickThrough);
  loop.run_for(20ms);
  Click(250, 250);
  ASSERT_TRUE(PumpUntil([&] { return !above_clicks.empty(); }));
  // Still the one click from before: the second went to the upper window only.
  EXPECT_EQ(below_clicks.size(), 1u);
}

TEST_F(X11WindowState, MonitorsComeFromXRandRAndTheWorkArea) {
  const int w = DisplayWidth(other, 0), h = DisplayHeight(other, 0);
  auto monitors = system->monitors();
  ASSERT_FALSE(monitors.empty());
  EXPECT_TRUE(monitors[0].primary);
  EXPECT_EQ(monitors[0].bounds, IntRect::FromSize(0, 0, w, h));
  // With no work area published, the whole monitor counts as usable.
  EXPECT_EQ(monitors[0].work_area, monitors[0].bounds);

  // A panel of 30 pixels at the top, as a window manager would publish it.
  const long area[4] = {0, 30, w, h - 30};
  // Xlib expects format 32 data as longs even where a long has 64 bits, so both values are
  // declared that way and not as 32-bit integers.
  const long desktop = 0;
  // The property holds four numbers for each desktop, and the current desktop tells which four
  // apply. Desktop 0 takes the first four: on a screen 768 high, the area starts at 30 and is 738
  // high.
  XChangeProperty(other, root, A("_NET_WORKAREA"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(area), 4);
  XChangeProperty(other, root, A("_NET_CURRENT_DESKTOP"), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&desktop), 1);
  XSync(other, False);
  monitors = system->monitors();
  // Properties on the root window outlive this connection, so they are removed before the result
  // is judged; left behind, they would change what later tests see.
  XDeleteProperty(other, root, A("_NET_WORKAREA"));
  XDeleteProperty(other, root, A("_NET_CURRENT_DESKTOP"));
  XSync(other, False);
  EXPECT_EQ(monitors[0].work_area, IntRect::FromSize(0, 30, w, h - 30));
}

TEST_F(X11WindowState, FindsTheDesktopWindowAndWhatIsInFront) {
  EXPECT_EQ(system->desktop_window(), 0u);
  const ::Window desktop = XCreateSimpleWindow(other, root, 0, 0, 400, 300, 0, 0, 0);
  const Atom kind = A("_NET_WM_WINDOW_TYPE_DESKTOP");
  XChangeProperty(other, desktop, A("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&kind), 1);
  XMapWindow(other, desktop);
  XLowerWindow(other, desktop);
  // The queries below follow without running the loop, so their answers must not depend on events
  // still to be dispatched.
  XSync(other, False);
  EXPECT_EQ(system->desktop_window(), desktop);

  // The point lies inside the desktop window (400 by 300 at the origin) and also inside the
  // application window shown later, which spans 50 to 150. The pointer need not move again for the
  // second check.
  XTestFakeMotionEvent(other, 0, 100, 100, CurrentTime);
  // The server refuses focus for a window that is not viewable, so this must come after the
  // mapping.
  XSetInputFocus(other, desktop, RevertToParent, CurrentTime);
  XSync(other, False);
  EXPECT_EQ(system->window_under_cursor(), desktop);
  EXPECT_EQ(system->foreground_window(), desktop);

  auto app = Show(IntRect::FromSize(50, 50, 100, 100), WindowFlags::Borderless);
  ASSERT_TRUE(PumpUntil([&] { return StackIndex(app->native_id()) >= 0; }));
  EXPECT_TRUE(app->activate());
  EXPECT_EQ(system->foreground_window(), app->native_id());
  EXPECT_EQ(system->window_under_cursor(), app->native_id());
  XDestroyWindow(other, desktop);
  XSync(other, False);
}

TEST_F(X11WindowState, CompositorAndWallpaperArePublishedByOthers) {
  EXPECT_FALSE(system->is_compositing());
  const ::Window owner = XCreateSimpleWindow(other, root, 0, 0, 1, 1, 0, 0, 0);
  // Owning the selection named after the screen, here screen 0, is how a compositing manager
  // announces itself. The selection is freed when the owner window goes with its connection in
  // TearDown.
  XSetSelectionOwner(other, A("_NET_WM_CM_S0"), owner, CurrentTime);
  XSync(other, False);
  EXPECT_TRUE(system->is_compositing());

  plat::PixelBuffer wallpaper;
  EXPECT_FALSE(system->grab_wallpaper(wallpaper));
  EXPECT_EQ(system->wallpaper_id(), 0u);
  const Pixmap pixmap =
      XCreatePixmap(other, root, 64, 32, static_cast<unsigned>(DefaultDepth(other, 0)));
  GC gc = XCreateGC(other, pixmap, 0, nullptr);
  // The colour has no alpha. The grabbed picture is expected to be opaque, so 0x336699 comes back
  // as 0xFF336699.
  XSetForeground(other, gc, 0x336699);
  XFillRectangle(other, pixmap, gc, 0, 0, 64, 32);
  XChangeProperty(other, root, A("_XROOTPMAP_ID"), XA_PIXMAP, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char *>(&pixmap), 1);
  XSync(other, False);
  ASSERT_TRUE(system->grab_wallpaper(wallpaper));
  EXPECT_EQ(system->wallpaper_id(), pixmap);
  EXPECT_EQ(wallpaper.width, 64);
  EXPECT_EQ(wallpaper.height, 32);
  EXPECT_EQ(wallpaper.at(10, 10), 0xFF336699u);
  // The property goes before the pixmap it names, so nobody can read the id of a freed pixmap.
  XDeleteProperty(other, root, A("_XROOTPMAP_ID"));
  XFreeGC(other, gc);
  XFreePixmap(other, pixmap);
  XSync(other, False);
}

TEST_F(X11WindowState, FullScreenIsPublishedAndAskedOfTheWindowManager) {
  // Answers false when the property is missing, since the null check comes before the search.
  auto StateHolds = [&](plat::NativeWindow window, const char *name) {
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(other, window, A("_NET_WM_STATE"), 0, 16, False, XA_ATOM, &type, &format,
                       &count, &after, &data);
    const auto *atoms = reinterpret_cast<const Atom *>(data);
    const bool found = data && std::find(atoms, atoms + count, A(name)) != atoms + count;
    if (data)
      XFree(data);
    return found;
  };
  // Watching the root is enough to see requests meant for a window manager.
  XSelectInput(other, root, SubstructureNotifyMask);
  auto w = Show(IntRect::FromSize(0, 0, 200, 100),
                WindowFlags::Borderless | WindowFlags::ToolWindow | WindowFlags::FullScreen);
  ASSERT_TRUE(PumpUntil([&] { return StackIndex(w->native_id()) >= 0; }));
  EXPECT_TRUE(StateHolds(w->native_id(), "_NET_WM_STATE_FULLSCREEN"));
  EXPECT_TRUE(StateHolds(w->native_id(), "_NET_WM_STATE_SKIP_TASKBAR"));

  w->set_flags(w->flags() & ~WindowFlags::FullScreen);
  XSync(other, False);
  EXPECT_FALSE(StateHolds(w->native_id(), "_NET_WM_STATE_FULLSCREEN"));
  // Taking out one state must leave the others in the list.
  EXPECT_TRUE(StateHolds(w->native_id(), "_NET_WM_STATE_SKIP_TASKBAR"));
  bool removal_asked = false;
  XEvent e;
  // Takes the queued client messages without blocking. In a state request the first value is the
  // action, where 0 means remove, and the second is the state concerned.
  while (XCheckTypedEvent(other, ClientMessage, &e))
    if (e.xclient.window == w->native_id() && e.xclient.message_type == A("_NET_WM_STATE") &&
        e.xclient.data.l[0] == 0 &&
        static_cast<Atom>(e.xclient.data.l[1]) == A("_NET_WM_STATE_FULLSCREEN"))
      removal_asked = true;
  XSelectInput(other, root, NoEventMask);
  EXPECT_TRUE(removal_asked);
}

} // namespace
