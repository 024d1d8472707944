// A transparent full-HD scene's frame shown as its layered form's picture (headless), against the
// device canvas's own frame with its read-back into the frame copy, in the same run: the
// presentation may add at most one copy of the picture. Each iteration reports the best of seven
// frames.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_scene_window.h"

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

// Times the same half-transparent red frame twice, once drawn by a scene inside a form and once by
// a bare canvas. Each benchmark first draws a frame outside the timing and checks one of its
// pixels, so a picture that never arrived is skipped instead of timed. After that both pass their
// frame to the same timing helper and hand its seconds to the manual timer.
constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRuns = 7;

// Returns seconds. The minimum discards runs slowed by other work on the machine, and the huge
// start value lets the first run replace it.
double Best(const std::function<void()> &run) {
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_TransparentSceneFrame(benchmark::State &state) {
  if (!dvCanvasDriver()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  // Locals are destroyed in reverse order, so the application goes before the window system and
  // the loop declared ahead of it.
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen(loop, {kWidth, kHeight});
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(&screen);
  RegisterFormsClasses();
  dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
  TForm *form = CreateNew<TForm>(&app);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, kWidth, kHeight);
  auto *scene = new TdvScene(form);
  scene->SetTransparency(true);
  scene->SetFillColor("#80FF0000");
  scene->SetBounds(0, 0, kWidth, kHeight);
  scene->SetParent(form);
  form->Show();
  loop.process_messages();
  // The cast holds because the application was given the headless window system above.
  auto *window = static_cast<plat::HeadlessWindow *>(form->Window());
  if (!scene->Canvas() || !scene->Canvas()->FrameBits() || !window ||
      window->presented().width != kWidth) {
    state.SkipWithError("the scene has no frame copy");
    return;
  }
  scene->Draw();
  // The expected colour is premultiplied: alpha 0x80 turns red 0xFF into 255 * 128 / 255 = 128 =
  // 0x80.
  if (window->presented().at(kWidth / 2, kHeight / 2) != 0x80800000u) {
    state.SkipWithError("the scene's picture did not reach the form");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(Best([&] { scene->Draw(); }));
  form->Free();
  loop.process_messages();
}

void BM_CanvasFrameReadBack(benchmark::State &state) {
  plat::gpu::Driver *driver = dvCanvasDriver();
  if (!driver) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  TLocal<TdvDirectXCanvas> canvas(*driver, kWidth, kHeight, true);
  auto frame = [&] {
    canvas.ResetScene();
    if (!canvas.BeginScene())
      return;
    canvas.Clear(0x80FF0000);
    canvas.EndScene(); // reads the frame back into the frame copy
  };
  frame();
  // Looks at pixel (10, 10), index 1920 * 10 + 10 = 19210, again premultiplied; the null test has
  // to come first.
  if (!canvas.FrameBits() || canvas.FrameBits()[kWidth * 10 + 10] != 0x80800000u) {
    state.SkipWithError("the canvas did not draw the frame");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(Best(frame));
}

// Manual time makes an iteration count as its best frame, not the sum of seven; three iterations
// time 21 frames.
BENCHMARK(BM_TransparentSceneFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasFrameReadBack)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
// These names include the suffixes added by Iterations(3) and UseManualTime, so they must change
// along with those settings.
TAMSEL_BENCH_RATIO("BM_TransparentSceneFrame/iterations:3/manual_time",
                   "BM_CanvasFrameReadBack/iterations:3/manual_time", 1.6);

} // namespace
