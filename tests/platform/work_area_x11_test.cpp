// The work area as any X client may publish it on the root window, values out of range
// included: it is the published one or the monitor itself, never read from outside the list.

#include "platform/x11/x11_window_system.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <vector>

namespace {

using plat::IntRect;

// desktop is a long because Xlib reads property items of format 32 as longs, whatever their size;
// length counts items, not rectangles.
struct WorkAreaCase {
  long desktop;
  int length;
};

class X11WorkArea : public testing::TestWithParam<WorkAreaCase> {
protected:
  void SetUp() override {
    system = plat::open_x11_window_system(loop);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    other = XOpenDisplay(nullptr);
    ASSERT_NE(other, nullptr);
  }
  // Properties on the root window outlive the connection that set them, so they are deleted here
  // to keep one case from leaking into the next test.
  void TearDown() override {
    if (!other)
      return;
    const ::Window root = DefaultRootWindow(other);
    XDeleteProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False));
    XDeleteProperty(other, root, XInternAtom(other, "_NET_CURRENT_DESKTOP", False));
    XCloseDisplay(other);
  }

  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  Display *other = nullptr;
};

TEST_P(X11WorkArea, IsThePublishedOneOrTheMonitor) {
  const auto [desktop, length] = GetParam();
  const ::Window root = DefaultRootWindow(other);
  const int w = DisplayWidth(other, 0), h = DisplayHeight(other, 0);
  // Four items per desktop: x, y, width, height. On a 1280x1024 screen they are {0, 30, 1280, 994}
  // and {100, 0, 1180, 1024}.
  const long areas[8] = {0, 30, w, h - 30, 100, 0, w - 100, h};
  XChangeProperty(other, root, XInternAtom(other, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(areas), length);
  XChangeProperty(other, root, XInternAtom(other, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char *>(&desktop), 1);
  // The server must hold both properties before system reads them over its other connection.
  XSync(other, False);
  const auto monitors = system->monitors();
  ASSERT_FALSE(monitors.empty());
  const IntRect monitor = monitors[0].bounds;
  // Compared unsigned: 0xFFFFFFFF stays 4294967295 and is past the list, where a signed -1 would
  // pass the test below. Only whole rectangles count, so 3 items give none, 4 give one and 8 give
  // two.
  const uint32_t index = static_cast<uint32_t>(desktop);
  const IntRect expected = index < static_cast<uint32_t>(length / 4)
                               ? IntRect::FromSize(areas[index * 4], areas[index * 4 + 1],
                                                   areas[index * 4 + 2], areas[index * 4 + 3])
                               : monitor;
  EXPECT_EQ(monitors[0].work_area, expected);
}

// Four desktops by four lengths make 16 cases: desktop 1, for example, is valid with 8 items but
// past the end with 4.
std::vector<WorkAreaCase> Cases() {
  std::vector<WorkAreaCase> cases;
  for (const long desktop : {0L, 1L, 0x7FFFFFFFL, 0xFFFFFFFFL})
    for (const int length : {0, 3, 4, 8})
      cases.push_back({desktop, length});
  return cases;
}

// Test names may hold only letters, digits and underscores and must be unique, hence the unsigned
// number, which has no minus sign.
INSTANTIATE_TEST_SUITE_P(Table, X11WorkArea, testing::ValuesIn(Cases()), [](const auto &case_info) {
  return "desktop" + std::to_string(static_cast<uint32_t>(case_info.param.desktop)) + "_items" +
         std::to_string(case_info.param.length);
});

} // namespace
