#pragma once
// The X11 window tests' fixture: our window system on the real clock, and another client that
// plays the user and other programs.

#include "platform/x11/x11_window_system.h"
#include "tests/platform/window_test_support.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include "tests/platform/x11_test_clients.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>

namespace x11_test {

class X11Fixture : public testing::Test {
protected:
  void SetUp() override { Open({}); }

  void Open(const plat::X11Options &options) {
    system = plat::open_x11_window_system(loop, nullptr, options);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    ASSERT_NE(other.display, nullptr);
    // The other programs answer whenever our loop runs, also inside its nested waits.
    m_other_watch = loop.watch_fd(ConnectionNumber(other.display), [this] { other.serve(); });
    m_other_hook = loop.add_prepare_hook([this] {
      other.serve();
      return false;
    });
  }
  void TearDown() override {
    loop.unwatch_fd(m_other_watch);
    loop.remove_prepare_hook(m_other_hook);
  }

  // Serves our loop and the other client until the condition holds or three seconds pass.
  template <typename Pred>
  bool PumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(3000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done() && std::chrono::steady_clock::now() < end) {
      other.serve();
      loop.run_for(plat::Millis(5));
    }
    other.serve();
    return done();
  }
  void Pump(std::chrono::milliseconds time) {
    PumpUntil([] { return false; }, time);
  }
  std::function<void()> Pumper() {
    return [this] { loop.run_for(plat::Millis(5)); };
  }

  std::unique_ptr<plat::Window> Make(plat::WindowOptions options,
                                     plat::MessageHandler handler = nullptr) {
    return system->create_window(options, std::move(handler));
  }
  // Shown and mapped on the server.
  std::unique_ptr<plat::Window> Show(plat::WindowOptions options,
                                     plat::MessageHandler handler = nullptr) {
    auto w = Make(std::move(options), std::move(handler));
    if (!w)
      return w;
    w->set_visible(true);
    WaitMapped(w->native_id());
    return w;
  }
  void WaitMapped(plat::NativeWindow window) {
    PumpUntil([&] { return Viewable(window); });
  }
  // Mapped, with its ancestors, on the server now.
  bool Viewable(plat::NativeWindow window) {
    XWindowAttributes attrs{};
    return XGetWindowAttributes(other.display, window, &attrs) && attrs.map_state == IsViewable;
  }

  void Click(int x, int y) {
    XTestFakeMotionEvent(other.display, 0, x, y, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, True, CurrentTime);
    XTestFakeButtonEvent(other.display, 1, False, CurrentTime);
    XSync(other.display, False);
  }
  void Key(KeySym keysym, bool control = false) {
    const KeyCode ctrl = XKeysymToKeycode(other.display, XK_Control_L);
    if (control)
      XTestFakeKeyEvent(other.display, ctrl, True, CurrentTime);
    const KeyCode code = XKeysymToKeycode(other.display, keysym);
    XTestFakeKeyEvent(other.display, code, True, CurrentTime);
    XTestFakeKeyEvent(other.display, code, False, CurrentTime);
    if (control)
      XTestFakeKeyEvent(other.display, ctrl, False, CurrentTime);
    XSync(other.display, False);
  }
  // A pixel of a window as the server holds it (ARGB for 32-bit windows).
  uint32_t PixelOf(plat::NativeWindow window, int x, int y) {
    XImage *image = XGetImage(other.display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image)
      return 0;
    const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0));
    XDestroyImage(image);
    return p;
  }

  plat::EventLoop loop;
  OtherClient other;
  std::unique_ptr<plat::WindowSystem> system;

private:
  uint64_t m_other_watch = 0, m_other_hook = 0;
};

} // namespace x11_test
