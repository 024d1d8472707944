// GUI layers at full HD on the OpenGL driver (headless; llvmpipe where there is no GPU), each
// iteration the best of seven:
//   - the launcher-like page grown to 200 tiles: one whole frame after a hover change in one tile
//     (its layer repaints and uploads its buffer), against a frame that draws the same scene
//     without repainting any layer; goal: at most 1.5 times;
//   - a 1920 x 1080 canvas layer: its repaint (the handler fills the picture) with the copy into
//     the texture and the upload, a frame with that repaint, and a frame whose handler changes
//     nothing, each against one memcpy of the picture's pixels (reported, no goal).

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_canvas.h"
#include "scene3d/dv_canvas_layer.h"
#include "scene3d/dv_classes.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_object_layer.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"
#include "tools/scene3d_launcher_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_toolkit.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kTiles = 200;
constexpr int kRuns = 7;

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

// A full-HD form on a headless screen with the toolkit started; Build fills it.
class FullHdForm {
public:
  FullHdForm() : screen(loop, {kWidth, kHeight}), app(nullptr) {
    app.SetWindowSystem(&screen);
    RegisterFormsClasses();
    RegisterScene3DToolkit();
    RegisterCoreToolkit();
    RegisterControlsToolkit();
    InitToolkit();
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    form = CreateNew<TForm>(&app);
    form->SetBorderStyle(bsNone);
    form->SetBounds(0, 0, kWidth, kHeight);
  }
  ~FullHdForm() {
    form->Free();
    loop.process_messages();
    DoneToolkit();
  }
  void Show(TdvScene *scene) {
    form->Show();
    loop.process_messages();
    scene->Draw();
  }

  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen;
  TLocal<TApplication> app;
  TForm *form = nullptr;
};

// Hover changes light the tile through its layer's fill, as the pointer does.
void ToggleHover(TdvGUIObjectLayer *tile) {
  TkpBrush *fill = tile->Fill();
  if (fill->Style() == plBrushNone) {
    fill->SetStyle(plBrushSolid);
    fill->SetSolidColor(0x40FFFFFF);
  } else {
    fill->SetStyle(plBrushNone);
  }
}

void LauncherFrame(benchmark::State &state, bool hover) {
  if (!dvCanvasDriver()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  FullHdForm host;
  TScene3DLauncherPage page;
  BuildScene3DLauncherPage(host.form, page, kTiles, kWidth, kHeight);
  host.Show(page.scene);
  if (page.scene->FrameCount() == 0 || page.tiles.size() != kTiles) {
    state.SkipWithError("the page was not drawn");
    return;
  }
  TdvGUIObjectLayer *tile = page.tiles[kTiles / 2];
  for (auto _ : state)
    state.SetIterationTime(Best([&] {
      if (hover)
        ToggleHover(tile);
      page.scene->Draw();
    }));
}

void BM_LauncherFrameAfterHover(benchmark::State &state) { LauncherFrame(state, true); }
void BM_LauncherFrameWithoutRepaint(benchmark::State &state) { LauncherFrame(state, false); }

void CanvasLayerFrame(benchmark::State &state, bool update) {
  if (!dvCanvasDriver()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  FullHdForm host;
  auto *scene = new TdvScene(host.form);
  scene->SetUsingDesignCamera(false);
  scene->SetBounds(0, 0, kWidth, kHeight);
  scene->SetParent(host.form);
  auto *layer = new TdvGUICanvasLayer(scene);
  layer->SetWidth(kWidth);
  layer->SetHeight(kHeight);
  layer->Position()->SetPoint({kWidth / 2.0f, kHeight / 2.0f, 0});
  scene->AddObject(layer);
  uint32_t colour = 0xFF204080;
  layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
      [&colour, update](TObject *, TkpCanvas *canvas, const TRect &, bool &changed) {
        if (!update)
          return;
        colour ^= 0x00FF0000;
        canvas->Clear(colour);
        changed = true;
      });
  host.Show(scene);
  if (scene->FrameCount() == 0) {
    state.SkipWithError("the layer was not drawn");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(Best([&] { scene->Draw(); }));
}

// The layer's own work alone: the handler's repaint, the copy into the texture and its upload.
void BM_CanvasLayerRepaintAndUpload(benchmark::State &state) {
  if (!dvCanvasDriver()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  FullHdForm host;
  auto *scene = new TdvScene(host.form);
  scene->SetUsingDesignCamera(false);
  scene->SetBounds(0, 0, kWidth, kHeight);
  scene->SetParent(host.form);
  auto *layer = new TdvGUICanvasLayer(scene);
  layer->SetWidth(kWidth);
  layer->SetHeight(kHeight);
  layer->Position()->SetPoint({kWidth / 2.0f, kHeight / 2.0f, 0});
  scene->AddObject(layer);
  uint32_t colour = 0xFF204080;
  layer->OnLayerPaint = TCanvasPaintEvent::FromFunction(
      [&colour](TObject *, TkpCanvas *canvas, const TRect &, bool &changed) {
        colour ^= 0x00FF0000;
        canvas->Clear(colour);
        changed = true;
      });
  host.Show(scene);
  TdvCanvas *canvas = scene->Canvas();
  if (scene->FrameCount() == 0 || !canvas) {
    state.SkipWithError("the layer was not drawn");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(Best([&] {
      layer->BeforePaint();
      canvas->UpdateBitmap(layer->GetBitmap());
    }));
  if (layer->GetBitmap()->NeedUpdate())
    state.SkipWithError("the texture was not uploaded");
}

void BM_CanvasLayerFrameWithRepaint(benchmark::State &state) { CanvasLayerFrame(state, true); }
void BM_CanvasLayerFrameWithoutRepaint(benchmark::State &state) { CanvasLayerFrame(state, false); }

void BM_MemcpyOfFullHdPixels(benchmark::State &state) {
  std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0xFF204080u), to(from.size());
  for (auto _ : state)
    state.SetIterationTime(Best([&] {
      std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
      benchmark::DoNotOptimize(to.data());
    }));
}

#define TAMSEL_FRAME_BENCH(fn)                                                                     \
  BENCHMARK(fn)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond)
TAMSEL_FRAME_BENCH(BM_LauncherFrameAfterHover);
TAMSEL_FRAME_BENCH(BM_LauncherFrameWithoutRepaint);
TAMSEL_FRAME_BENCH(BM_CanvasLayerFrameWithRepaint);
TAMSEL_FRAME_BENCH(BM_CanvasLayerFrameWithoutRepaint);
TAMSEL_FRAME_BENCH(BM_CanvasLayerRepaintAndUpload);
TAMSEL_FRAME_BENCH(BM_MemcpyOfFullHdPixels);
TAMSEL_BENCH_RATIO("BM_LauncherFrameAfterHover/iterations:3/manual_time",
                   "BM_LauncherFrameWithoutRepaint/iterations:3/manual_time", 1.5);
TAMSEL_BENCH_RATIO("BM_CanvasLayerRepaintAndUpload/iterations:3/manual_time",
                   "BM_MemcpyOfFullHdPixels/iterations:3/manual_time", 0);
TAMSEL_BENCH_RATIO("BM_CanvasLayerFrameWithRepaint/iterations:3/manual_time",
                   "BM_MemcpyOfFullHdPixels/iterations:3/manual_time", 0);
TAMSEL_BENCH_RATIO("BM_CanvasLayerFrameWithoutRepaint/iterations:3/manual_time",
                   "BM_MemcpyOfFullHdPixels/iterations:3/manual_time", 0);

} // namespace
