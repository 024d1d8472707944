// Frames of the OpenGL device shown on real X windows (CI runs these under Xvfb): through the EGL
// surface the window system makes for an opaque window, and from read-back pixels for a
// per-pixel-alpha window, for which Xvfb offers no EGL config.

#include "platform/gpu/gl_driver.h"
#include "platform/x11/x11_window_system.h"
#include "tests/platform/gpu_fixtures.h"

#include <gtest/gtest.h> // before Xlib, whose macros (None, Bool) clash with it

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using namespace gpu_test;
using plat::IntRect;

class GpuX11 : public testing::Test {
protected:
  void SetUp() override {
    system = plat::open_x11_window_system(loop);
    ASSERT_NE(system, nullptr) << "no X display; run under xvfb-run";
    display = XOpenDisplay(nullptr); // a second connection looks at the screen
    ASSERT_NE(display, nullptr);
    driver = plat::gpu::open_gl_driver();
    ASSERT_NE(driver, nullptr);
  }
  void TearDown() override {
    device.reset(); // before the window and the window system
    window.reset();
    if (display)
      XCloseDisplay(display);
  }

  void Open(plat::WindowFlags flags) {
    window = system->create_window({"TamselGpuTest", u"GPU", kBounds, flags},
                                   [](const plat::Message &) { return int64_t{0}; });
    ASSERT_NE(window, nullptr);
    window->set_visible(true);
    // The seam itself: a surface matching the window's visual, or none; released again, as a
    // window takes one surface at a time.
    has_surface = window->create_gpu_surface() != nullptr;
    device = driver->create_device(
        {DeviceKind::Extended, window.get(), kBounds.width(), kBounds.height(), 0});
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->presentation(), has_surface ? plat::gpu::Presentation::WindowSurface
                                                  : plat::gpu::Presentation::WindowPixels);
  }

  // A blue frame with a red square in its middle.
  void DrawFrame() {
    PlainStates(*device);
    ASSERT_TRUE(device->clear(ClearFlags::Color | ClearFlags::Depth, 0xFF0000FFu, 1, 0));
    Stream s(*device);
    ASSERT_TRUE(s.rect(24, 16, 40, 32, 0, 0xFFFF0000u));
  }

  // The window's pixel as the screen shows it, 0xRRGGBB.
  uint32_t ScreenPixel(int x, int y) {
    XImage *image = XGetImage(display, static_cast<::Window>(window->native_id()), x, y, 1, 1,
                              AllPlanes, ZPixmap);
    if (!image)
      return 0xDEADBEEFu;
    const auto pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xFFFFFF);
    XDestroyImage(image);
    return pixel;
  }

  // Presents until the screen shows the frame or two seconds pass.
  bool PresentUntilShown() {
    const auto end = std::chrono::steady_clock::now() + 2s;
    while (std::chrono::steady_clock::now() < end) {
      loop.run_for(10ms);
      if (!device->present())
        return false;
      XSync(display, False);
      if (ScreenPixel(32, 24) == 0xFF0000u && ScreenPixel(3, 3) == 0x0000FFu)
        return true;
    }
    return false;
  }

  static constexpr IntRect kBounds = IntRect{60, 50, 124, 98}; // 64 x 48
  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  std::unique_ptr<plat::gpu::Driver> driver;
  std::unique_ptr<plat::Window> window;
  std::unique_ptr<Device> device;
  Display *display = nullptr;
  bool has_surface = false;
};

TEST_F(GpuX11, OpaqueWindowShowsFramesThroughItsSurface) {
  Open(plat::WindowFlags::Borderless);
  EXPECT_TRUE(has_surface) << "an EGL config matches the default visual";
  DrawFrame();
  EXPECT_TRUE(PresentUntilShown());
  EXPECT_EQ(ScreenPixel(63, 47), 0x0000FFu);
}

TEST_F(GpuX11, LayeredWindowShowsFramesFromReadBack) {
  Open(plat::WindowFlags::Borderless | plat::WindowFlags::Layered);
  DrawFrame();
  EXPECT_TRUE(PresentUntilShown());
}

} // namespace
