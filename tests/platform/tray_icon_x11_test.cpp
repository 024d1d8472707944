// The tray icon against a real X server: a second connection plays the tray host. It owns the
// tray selection, announces itself on the root, and embeds the icon windows it is asked to dock.

#include "platform/messages.h"
#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The slot's corner is at 300 + 10, 200 + 4 on the screen, so the docked icon covers x 310 to 333
// and y 204 to 227.
constexpr int kHostX = 300, kHostY = 200, kSlotX = 10, kSlotY = 4, kSlot = 24;

// Borrows the connection, so it must be destroyed before that is closed. It has no loop of its
// own: dock requests stay queued until Serve is called.
class FakeTrayHost {
public:
  explicit FakeTrayHost(Display *dpy) : m_dpy(dpy) {}
  // Destroying the window also gives up the selection it owns and destroys the icon window
  // embedded in it. XSync makes sure the server has done so before the test goes on.
  ~FakeTrayHost() {
    if (m_window)
      XDestroyWindow(m_dpy, m_window);
    XSync(m_dpy, False);
  }

  // The order matters: the visual is published before the selection is taken and announced,
  // because a client may look for it as soon as it hears of the host.
  void Start(bool offer_argb) {
    const ::Window root = DefaultRootWindow(m_dpy);
    m_window = XCreateSimpleWindow(m_dpy, root, kHostX, kHostY, 100, 32, 0, 0, 0x202020);
    XSelectInput(m_dpy, m_window, SubstructureNotifyMask);
    XVisualInfo argb;
    if (offer_argb && XMatchVisualInfo(m_dpy, DefaultScreen(m_dpy), 32, TrueColor, &argb)) {
      // Xlib expects data of format 32 as an array of longs, even where a long has 64 bits.
      const unsigned long id = argb.visualid;
      XChangeProperty(m_dpy, m_window, XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_VISUAL", False),
                      XA_VISUALID, 32, PropModeReplace,
                      reinterpret_cast<const unsigned char *>(&id), 1);
    }
    XMapWindow(m_dpy, m_window);
    // The digit at the end is the screen number, so this host serves screen 0.
    const Atom selection = XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_S0", False);
    XSetSelectionOwner(m_dpy, selection, m_window, CurrentTime);
    // The announcement that clients without a host wait for: it carries the time, the selection
    // and its new owner, and goes to whoever listens for structure events on the root.
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = root;
    e.xclient.message_type = XInternAtom(m_dpy, "MANAGER", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = CurrentTime;
    e.xclient.data.l[1] = static_cast<long>(selection);
    e.xclient.data.l[2] = static_cast<long>(m_window);
    XSendEvent(m_dpy, root, False, StructureNotifyMask, &e);
    XSync(m_dpy, False);
  }

  // Serves dock requests: the icon window goes into the slot, sized and mapped.
  void Serve() {
    XEvent e;
    // Takes only client messages to the host window and returns at once when there are none,
    // leaving other events in the queue.
    while (m_window && XCheckTypedWindowEvent(m_dpy, m_window, ClientMessage, &e)) {
      // In the system tray protocol opcode 0 asks for docking, and the next field holds the window
      // to dock. Other opcodes are ignored.
      if (e.xclient.message_type != XInternAtom(m_dpy, "_NET_SYSTEM_TRAY_OPCODE", False) ||
          e.xclient.data.l[1] != 0)
        continue;
      m_icon = static_cast<::Window>(e.xclient.data.l[2]);
      XReparentWindow(m_dpy, m_icon, m_window, kSlotX, kSlotY);
      XResizeWindow(m_dpy, m_icon, kSlot, kSlot);
      XMapWindow(m_dpy, m_icon);
    }
    XSync(m_dpy, False);
  }

  ::Window icon() const { return m_icon; }

private:
  Display *m_dpy;
  ::Window m_window = 0;
  ::Window m_icon = 0;
};

class X11TrayIcon : public testing::Test {
protected:
  void SetUp() override {
    system = plat::open_x11_window_system(loop);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
    target = loop.create_target([this](const plat::Message &m) {
      seen.push_back(m);
      return int64_t{0};
    });
  }
  void TearDown() override {
    // The host still needs the connection to destroy its window, so it goes first.
    host.reset();
    if (other)
      XCloseDisplay(other);
  }

  // Icon and host share this thread, so they must take turns: Serve answers a dock request, then
  // the loop lets the icon see the answer. Gives up after two seconds and returns the condition's
  // state at that moment.
  template <typename Pred> bool PumpUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end) {
      if (host)
        host->Serve();
      loop.run_for(10ms);
    }
    return done();
  }

  // The screen's pixel at (X, Y) as 0xRRGGBB.
  unsigned long ScreenPixel(int x, int y) {
    XImage *image = XGetImage(other, DefaultRootWindow(other), x, y, 1, 1, AllPlanes, ZPixmap);
    // A failed read gives a value that no colour can equal, since real pixels are masked to 24
    // bits.
    if (!image)
      return 0xFFFFFFFF;
    const unsigned long p = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return p;
  }

  bool Pressed() {
    for (const plat::Message &m : seen)
      if (m.id == plat::msg::LButtonDown)
        return true;
    return false;
  }

  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  Display *other = nullptr;
  std::unique_ptr<FakeTrayHost> host;
  plat::Handle target = 0;
  std::vector<plat::Message> seen;
};

TEST_F(X11TrayIcon, DocksShowsItsPictureAndReportsClicks) {
  host = std::make_unique<FakeTrayHost>(other);
  host->Start(false);
  auto icon = system->create_tray_icon(target);
  ASSERT_NE(icon, nullptr);
  // The picture is smaller than the slot, 16 against 24 pixels. The pixel checked below is at the
  // middle of the slot.
  icon->set_picture(plat::PixelBuffer(16, 16, 0xFFCC2233u));
  icon->set_visible(true);
  ASSERT_TRUE(PumpUntil([&] { return icon->docked(); }));
  // Being docked does not mean being painted yet, so the colour gets a wait of its own.
  EXPECT_TRUE(PumpUntil(
      [&] { return ScreenPixel(kHostX + kSlotX + 12, kHostY + kSlotY + 12) == 0xCC2233; }));

  // XTest moves the real pointer of the server, so the press goes to whichever window lies at that
  // spot on the screen.
  XTestFakeMotionEvent(other, 0, kHostX + kSlotX + 5, kHostY + kSlotY + 5, CurrentTime);
  XTestFakeButtonEvent(other, 1, True, CurrentTime);
  XTestFakeButtonEvent(other, 1, False, CurrentTime);
  XSync(other, False);
  ASSERT_TRUE(PumpUntil([&] { return Pressed(); }));
  for (const plat::Message &m : seen)
    if (m.id == plat::msg::LButtonDown) {
      // Clicks are reported in screen coordinates: 300 + 10 + 5 = 315 and 200 + 4 + 5 = 209, not 5
      // and 5.
      EXPECT_EQ(plat::PointX(m.lparam), kHostX + kSlotX + 5);
      EXPECT_EQ(plat::PointY(m.lparam), kHostY + kSlotY + 5);
    }

  icon->set_visible(false);
  // Checked without running the loop: hiding must undock at once.
  EXPECT_FALSE(icon->docked());
}

TEST_F(X11TrayIcon, WaitsWithoutAHostAndDocksWhenOneStarts) {
  auto icon = system->create_tray_icon(target);
  ASSERT_NE(icon, nullptr);
  icon->set_picture(plat::PixelBuffer(16, 16, 0xFF22CC33u));
  icon->set_visible(true);
  // Gives the icon time to look for a host, so that staying undocked means something.
  loop.run_for(50ms);
  EXPECT_FALSE(icon->docked());

  // A host that offers an ARGB visual: the icon window takes it.
  host = std::make_unique<FakeTrayHost>(other);
  host->Start(true);
  ASSERT_TRUE(PumpUntil([&] { return icon->docked(); }));
  XWindowAttributes attrs;
  ASSERT_TRUE(XGetWindowAttributes(other, host->icon(), &attrs));
  XVisualInfo argb;
  // The host offers the visual under this same condition, so without one on the server there is no
  // depth to check.
  if (XMatchVisualInfo(other, DefaultScreen(other), 32, TrueColor, &argb)) {
    EXPECT_EQ(attrs.depth, 32);
  }

  // The host goes away: the icon waits for the next one.
  host.reset();
  // The icon's window was lost with the host's, so the same icon object has to notice this and be
  // able to dock again.
  EXPECT_TRUE(PumpUntil([&] { return !icon->docked(); }));
  host = std::make_unique<FakeTrayHost>(other);
  host->Start(false);
  EXPECT_TRUE(PumpUntil([&] { return icon->docked(); }));
}

} // namespace
