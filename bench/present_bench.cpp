// Presenting a 64 x 64 area of a 1920 x 1080 per-pixel-alpha window, as a ratio to presenting
// the whole window, on the headless back end and on the X server named by DISPLAY through
// MIT-SHM (run under a private Xvfb, e.g. xvfb-run -s "-screen 0 1920x1080x24"). Without a
// display the X11 pair reports an error and no ratio.
//
// Measured with: xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp -noreset"
//                build/release/bench/bench_present

#include "bench/ratio.h"
#include "platform/headless/headless_window_system.h"
#include "platform/x11/x11_window_system.h"

#include <memory>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kArea = 64;

struct Stage {
  plat::EventLoop loop;
  std::unique_ptr<plat::WindowSystem> system;
  std::unique_ptr<plat::Window> window;
  plat::PixelBuffer picture{kWidth, kHeight, 0x80402010u};

  bool open(bool x11) {
    if (x11)
      system = plat::open_x11_window_system(loop);
    else
      system = std::make_unique<plat::HeadlessWindowSystem>(loop, plat::IntSize{kWidth, kHeight});
    if (!system)
      return false;
    window = system->create_window({"Bench", u"", plat::IntRect::FromSize(0, 0, kWidth, kHeight),
                                    plat::WindowFlags::Borderless | plat::WindowFlags::Layered},
                                   nullptr);
    if (!window)
      return false;
    window->set_visible(true);
    window->present_layered(picture.view(), 255);
    loop.run_for(plat::Millis(200)); // mapped, and the first picture is out
    return true;
  }
};

// The area moves over the window so that no step repeats the one before.
plat::IntRect AreaFor(int64_t step) {
  const int columns = kWidth / kArea, rows = kHeight / kArea;
  const int cell = static_cast<int>(step % (columns * rows));
  return plat::IntRect::FromSize(cell % columns * kArea, cell / columns * kArea, kArea, kArea);
}

// One stage per back end for the whole run: an Xvfb started without -noreset resets when its
// last client leaves, and a connection made meanwhile fails.
Stage &StageFor(bool x11) {
  static Stage headless, server;
  static const bool opened[2] = {headless.open(false), server.open(true)};
  (void)opened;
  return x11 ? server : headless;
}

void Present(benchmark::State &state, bool x11, bool area) {
  Stage &stage = StageFor(x11);
  if (!stage.window) {
    state.SkipWithError("no X display (run under xvfb-run)");
    return;
  }
  if (x11 && !plat::x11_uses_shared_memory(*stage.window)) {
    state.SkipWithError("the X server offers no MIT-SHM");
    return;
  }
  int64_t step = 0;
  for (auto _ : state) {
    const plat::IntRect dirty = area ? AreaFor(step++) : plat::IntRect{};
    stage.window->present_layered(stage.picture.view(), {255, dirty, std::nullopt});
  }
  // What is still on its way counts too: one more step waits for the last one.
  stage.window->present_layered(stage.picture.view(), {255, plat::IntRect{0, 0, 1, 1}, {}});
}

void BM_HeadlessLayeredWhole(benchmark::State &state) { Present(state, false, false); }
void BM_HeadlessLayeredArea64(benchmark::State &state) { Present(state, false, true); }
void BM_X11ShmLayeredWhole(benchmark::State &state) { Present(state, true, false); }
void BM_X11ShmLayeredArea64(benchmark::State &state) { Present(state, true, true); }

BENCHMARK(BM_HeadlessLayeredWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HeadlessLayeredArea64)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X11ShmLayeredWhole)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_X11ShmLayeredArea64)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_HeadlessLayeredArea64", "BM_HeadlessLayeredWhole", 0.05);
TAMSEL_BENCH_RATIO("BM_X11ShmLayeredArea64", "BM_X11ShmLayeredWhole", 0.05);

} // namespace
