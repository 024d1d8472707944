// Runs against a real X server (CI starts Xvfb for the x11 label).

#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <vector>

namespace {

using namespace std::chrono_literals;
using plat::IntRect;
using plat::Message;
namespace msg = plat::msg;

// The window system under test and the simulated user sit on separate connections, so input made
// on display reaches the window only by way of the server.
class X11WindowTest : public testing::Test {
protected:
  void SetUp() override {
    system = plat::open_x11_window_system(loop);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    display = XOpenDisplay(nullptr); // a second connection acts as the user
    ASSERT_NE(display, nullptr);
  }
  // GoogleTest calls this even after a failed assertion in SetUp, so display may still be null.
  void TearDown() override {
    if (display)
      XCloseDisplay(display);
  }

  // Pump the loop until the condition holds or a second passes.
  template <typename Pred> bool PumpUntil(Pred done) {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (!done() && std::chrono::steady_clock::now() < end)
      loop.run_for(10ms);
    // Asked once more, since the last run of the loop may have met the condition just as the time
    // ran out.
    return done();
  }

  // Declared before system, which is opened on it, so that it is destroyed after it.
  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  Display *display = nullptr;
  std::vector<Message> received;
};

TEST_F(X11WindowTest, PresentedPixelsReachTheScreen) {
  const IntRect bounds = IntRect::FromSize(40, 30, 64, 48);
  // As large as the window, so every window pixel has a source. The four bytes of the value all
  // differ, so a swapped channel order would show.
  plat::PixelBuffer pixels(64, 48, 0xFF2060C0u);
  // The Paint handler goes through this pointer, so it has to be set after create_window returns
  // and before the window is shown and the loop runs.
  plat::Window *self = nullptr;
  int paints = 0;
  auto window = system->create_window(
      {"TamselTest", u"Test", bounds, plat::WindowFlags::Borderless}, [&](const Message &m) {
        if (m.id == msg::Paint) {
          ++paints;
          self->present(pixels.view(), self->update_bounds());
        }
        return int64_t{0};
      });
  ASSERT_NE(window, nullptr);
  self = window.get();
  window->set_visible(true);
  ASSERT_TRUE(PumpUntil([&] { return paints > 0; }));
  plat::PixelBuffer shot;
  // Grabs again until the centre pixel matches, because a present need not be on the screen at
  // once. The corners checked afterwards, (0, 0) and (63, 47), show that the whole window was
  // covered.
  ASSERT_TRUE(PumpUntil(
      [&] { return system->grab_screen(bounds, shot) && shot.at(32, 24) == 0xFF2060C0u; }));
  EXPECT_EQ(shot.at(0, 0), 0xFF2060C0u);
  EXPECT_EQ(shot.at(63, 47), 0xFF2060C0u);
}

TEST_F(X11WindowTest, KeysAndClicksArriveAsMessages) {
  const IntRect bounds = IntRect::FromSize(100, 100, 80, 60);
  auto window = system->create_window(
      {"TamselTest", u"Input", bounds, plat::WindowFlags::Borderless}, [&](const Message &m) {
        // Other messages, such as key releases, are left out so that the indices checked below
        // stay fixed.
        if (m.id == msg::KeyDown || m.id == msg::Char || m.id == msg::LButtonDown ||
            m.id == msg::MouseWheel)
          received.push_back(m);
        return int64_t{0};
      });
  window->set_visible(true);
  loop.run_for(100ms); // let the window map
  // Screen point (110, 115) lies in the window at (100, 100), which gives the client position (10,
  // 15) expected of the click.
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 110, 115);
  XSync(display, False);
  XSetInputFocus(display, static_cast<::Window>(0), RevertToPointerRoot, CurrentTime);
  // With PointerRoot the keys go to the window under the pointer, so the warp above has to come
  // first.
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_F12), True, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_F12), False, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), True, CurrentTime);
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_a), False, CurrentTime);
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  // X reports the wheel as buttons: a press of button 5 is one notch down, expected as a delta of
  // -120.
  XTestFakeButtonEvent(display, 5, True, CurrentTime);
  XTestFakeButtonEvent(display, 5, False, CurrentTime);
  XSync(display, False);
  // F12 gives a KeyDown alone, while the letter gives a KeyDown with the capital and a Char with
  // the typed character; with the click and the wheel that makes five.
  ASSERT_TRUE(PumpUntil([&] { return received.size() >= 5; }));
  EXPECT_EQ(received[0].id, msg::KeyDown);
  EXPECT_EQ(received[0].wparam, 0x7Bu);
  EXPECT_EQ(received[1].id, msg::KeyDown);
  EXPECT_EQ(received[1].wparam, static_cast<uint64_t>('A'));
  EXPECT_EQ(received[2].id, msg::Char);
  EXPECT_EQ(received[2].wparam, static_cast<uint64_t>(u'a'));
  EXPECT_EQ(received[3].id, msg::LButtonDown);
  EXPECT_EQ(plat::PointX(received[3].lparam), 10);
  EXPECT_EQ(plat::PointY(received[3].lparam), 15);
  EXPECT_EQ(received[4].id, msg::MouseWheel);
  EXPECT_EQ(plat::WheelDelta(received[4].wparam), -120);
}

TEST_F(X11WindowTest, GlobalKeyStateAndCursor) {
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_R), True, CurrentTime);
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 33, 44);
  XSync(display, False);
  // No window exists and the loop never runs here, so these answers cannot come from delivered
  // messages. The XSync above makes the server apply the input before system asks over its own
  // connection.
  EXPECT_TRUE(system->is_key_down(plat::key::Control));
  EXPECT_TRUE(system->is_key_down(plat::key::RControl));
  EXPECT_FALSE(system->is_key_down(plat::key::LControl));
  EXPECT_EQ(system->cursor_pos(), (plat::IntPoint{33, 44}));
  // The server would keep the key held after this connection closes, which would disturb later
  // tests.
  XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Control_R), False, CurrentTime);
  XSync(display, False);
  EXPECT_FALSE(system->is_key_down(plat::key::Control));
}

} // namespace
