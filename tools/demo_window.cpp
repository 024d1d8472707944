// tamsel-demo: opens a window through the event loop and shows a colour and a text.
//
//   tamsel-demo [--screenshot FILE] [--exit-after MS]
//
// With --screenshot the program saves what the screen shows inside its window once the
// window has been painted, then ends.

#include "platform/event_loop.h"
#include "platform/gfx/simple_paint.h"
#include "platform/x11/x11_window_system.h"
#include "rtl/numbers.h"
#include "util/version_utils.h"

#include <cstdio>
#include <cstring>
#include <string>

// Draws one fixed picture into memory and shows it in a plain window, using the event loop
// directly without the forms layer. The window's callback presents the picture on each paint
// request and quits the loop on close or Escape. For a screenshot, a timer waits for the
// callback's painted flag and compares a pixel of the screen with the same pixel of the picture.
TAMSEL_VERSION_STAMP(TAMSEL_VERSION_MAJOR, TAMSEL_VERSION_MINOR, TAMSEL_VERSION_PATCH, 0);

namespace {

// The picture and the window both take this size, so one pair of coordinates serves both in the
// screenshot check.
constexpr int kWidth = 640, kHeight = 360;

plat::PixelBuffer Render() {
  plat::PixelBuffer pixels(kWidth, kHeight);
  plat::gfx::fill(pixels, 0xFF1E3A5Fu);
  plat::gfx::draw_text_line(pixels, "Tamsel", "DejaVu Sans", 64, 0xFFFFFFFFu, 40, 100);
  const std::string version = GetFileVersionText("/proc/self/exe", false);
  plat::gfx::draw_text_line(pixels, "Drawn through the event loop \xE2\x80\x94 version " + version,
                            "DejaVu Sans", 18, 0xFFBFD7F0u, 44, 190);
  return pixels;
}

} // namespace

int main(int argc, char **argv) {
  std::string screenshot;
  int exit_after_ms = 0;
  for (int i = 1; i < argc; ++i) {
    // An option that needs a value is ignored when it comes last. A bad number for --exit-after
    // gives 0, which leaves that timer unarmed.
    if (!std::strcmp(argv[i], "--screenshot") && i + 1 < argc)
      screenshot = argv[++i];
    else if (!std::strcmp(argv[i], "--exit-after") && i + 1 < argc)
      exit_after_ms = StrToIntDef(argv[++i], 0);
  }

  plat::EventLoop loop;
  auto system = plat::open_x11_window_system(loop);
  if (!system) {
    std::fprintf(stderr, "tamsel-demo: cannot open the X display (is DISPLAY set?)\n");
    return 1;
  }
  const plat::PixelBuffer pixels = Render();
  const plat::IntRect bounds = plat::IntRect::FromSize(80, 80, kWidth, kHeight);
  // The callback is written before the window exists, so it reaches the window through this
  // pointer, which is set before set_visible asks for the first showing.
  plat::Window *window_ptr = nullptr;
  bool painted = false;
  auto window = system->create_window(
      {"TamselDemo", u"Tamsel", bounds, plat::WindowFlags::None}, [&](const plat::Message &m) {
        switch (m.id) {
        case plat::msg::Paint:
          window_ptr->present(pixels.view(), window_ptr->update_bounds());
          painted = true;
          break;
        case plat::msg::Close:
          loop.quit();
          break;
        case plat::msg::KeyDown:
          if (m.wparam == static_cast<uint64_t>(plat::key::Escape))
            loop.quit();
          break;
        default:
          break;
        }
        return int64_t{0};
      });
  if (!window) {
    std::fprintf(stderr, "tamsel-demo: cannot create a window\n");
    return 1;
  }
  window_ptr = window.get();
  window->set_visible(true);

  int result = 0;
  if (!screenshot.empty()) {
    // Poll until the window has been painted and the screen shows it, then save and end.
    plat::TimerId poll = 0;
    int attempts = 0;
    poll = loop.start_timer(plat::Millis(100), [&] {
      plat::PixelBuffer shot;
      const plat::IntRect area = window->bounds();
      // Testing painted first avoids grabbing the screen before anything was presented. The probe
      // at (320, 350) lies well below both texts, on the plain fill.
      if (painted && system->grab_screen(area, shot) &&
          shot.at(kWidth / 2, kHeight - 10) ==
              (pixels.at(kWidth / 2, kHeight - 10) | 0xFF000000u)) {
        result = plat::gfx::save_png(shot, screenshot) ? 0 : 1;
        std::printf("tamsel-demo: screenshot saved to %s\n", screenshot.c_str());
        loop.stop_timer(poll);
        loop.quit(result);
      } else if (++attempts > 50) {
        std::fprintf(stderr, "tamsel-demo: the window never appeared on screen\n");
        loop.quit(1);
      }
    });
  }
  // The lambda reads result when it fires, so the exit code is 0 unless a failed save has already
  // set it to 1.
  if (exit_after_ms > 0)
    loop.start_one_shot(plat::Millis(exit_after_ms), [&] { loop.quit(result); });
  return loop.run();
}
