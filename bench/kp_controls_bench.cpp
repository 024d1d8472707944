// The controls layer: 500 HUD labels and panels created, styled and painted once on a headless
// scene, against cloning their two templates 500 times; and repainting a 400 x 300 blurred
// rectangle whose cache is clean, against one DrawBitmap of that cache on the same canvas (the
// buffer cleared first, as the scene clears its dirty area).

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/controls/kp_blur_rectangle.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <vector>

namespace {

// Compares whole control pages with bare template clones, and a cached blur repaint with a plain
// bitmap draw. Both HUD benchmarks load the default style before their timed loops and use the
// same half-and-half mix of labels and panels. The blur pair shares BlurScene, whose constructor
// draws until the cache exists; one benchmark then repaints through the scene, while the other
// takes that scene's canvas and the rectangle's cache and draws directly.
constexpr int kControls = 500;

void Register() {
  RegisterCoreClasses();
  RegisterControlsClasses();
}

void BM_HudControls(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  LoadDefaultStyle();
  for (auto _ : state) {
    // Built inside the timed loop, so creating and destroying the scene count towards the result
    // along with styling and painting.
    TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 1000, 800);
    for (int i = 0; i < kControls; ++i) {
      // 25 controls to a row at a pitch of 40, so 500 fill 20 rows, or 1000 x 800. For example, i
      // = 27 is a label at (80, 40).
      const float x = static_cast<float>((i % 25) * 40), y = static_cast<float>((i / 25) * 40);
      if (i % 2) {
        auto *label = new TkpHudLabel(nullptr);
        label->SetBounds(x, y, 38, 18);
        label->SetText(u"Label");
        scene->AddObject(label);
      } else {
        auto *panel = new TkpHudPanel(nullptr);
        panel->SetBounds(x, y, 38, 38);
        scene->AddObject(panel);
      }
    }
    scene->FullUpdate();
    scene->Draw();
    benchmark::DoNotOptimize(scene->GetCanvas());
  }
}
BENCHMARK(BM_HudControls)->Unit(benchmark::kMillisecond);

void BM_CloneTemplates(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  TkpObject *style = LoadDefaultStyle();
  TkpObject *label = style ? style->FindResource("hudlabelstyle") : nullptr;
  TkpObject *panel = style ? style->FindResource("hudpanelstyle") : nullptr;
  if (!label || !panel) {
    state.SkipWithError("no built-in style");
    return;
  }
  for (auto _ : state) {
    // A new owner is passed to the clones in each iteration, and its destruction is timed too, as
    // the scene's is in BM_HudControls.
    TLocal<TComponent> owner(nullptr);
    for (int i = 0; i < kControls; ++i)
      benchmark::DoNotOptimize((i % 2 ? label : panel)->Clone(&owner));
  }
}
BENCHMARK(BM_CloneTemplates)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_HudControls", "BM_CloneTemplates", 2.0);

struct BlurScene {
  BlurScene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 400, 300)) {
    Register();
    blur = new TkpBlurRectangle(nullptr);
    blur->SetBounds(0, 0, 400, 300);
    blur->Fill()->SetSolidColor(0xFF3080C0u);
    scene->AddObject(blur);
    // Warm-up frames, drawn before either benchmark starts timing or reads the cache.
    for (int i = 0; i < 3; ++i)
      Frame();
  }
  void Frame() {
    scene->AddUpdateRect({0, 0, 400, 300});
    scene->Draw();
  }
  TOwned<TkpOffscreenScene> scene;
  TkpBlurRectangle *blur = nullptr;
};

void BM_BlurRectangleRepaint(benchmark::State &state) {
  BlurScene page;
  // Read after the warm-up frames, so a later difference can only come from the timed ones.
  const int renders = page.blur->Renders();
  for (auto _ : state)
    page.Frame();
  // A changed count means that some timed frame rendered the blur again, so the time would no
  // longer be that of a clean cache.
  if (page.blur->Renders() != renders)
    state.SkipWithError("the cache was drawn again");
}
BENCHMARK(BM_BlurRectangleRepaint)->Unit(benchmark::kMicrosecond);

void BM_DrawCachedBitmap(benchmark::State &state) {
  BlurScene page;
  TkpCanvas *canvas = page.scene->GetCanvas();
  const TkpRect all{0, 0, 400, 300};
  for (auto _ : state) {
    canvas->BeginScene();
    // The identity matrix makes the clear and the draw cover exactly the 400 x 300 area.
    canvas->SetMatrix(TkpMatrix{});
    canvas->ClearRect(all, 0);
    canvas->DrawBitmap(page.blur->Cache(), all, all, 1, true);
    canvas->EndScene();
    benchmark::DoNotOptimize(canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_DrawCachedBitmap)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_BlurRectangleRepaint", "BM_DrawCachedBitmap", 1.2);

} // namespace
