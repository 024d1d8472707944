// Buttons: 500 HUD buttons created, styled and painted once on a headless scene, against cloning
// their template 500 times; and the mouse moving onto one of them with the one frame that move
// causes, against a full repaint of the same scene.

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/controls/kp_buttons.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_canvas.h"

namespace {

constexpr int kButtons = 500;

void Register() {
  RegisterCoreClasses();
  RegisterControlsClasses();
}

// 500 HUD buttons of 38 x 22 in rows of 25 on a 1000 x 600 scene.
TOwned<TkpOffscreenScene> ButtonPage() {
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 1000, 600);
  for (int i = 0; i < kButtons; ++i) {
    auto *button = new TkpHudButton(nullptr);
    button->SetBounds(static_cast<float>((i % 25) * 40), static_cast<float>((i / 25) * 30), 38, 22);
    button->SetText(u"OK");
    scene->AddObject(button);
  }
  scene->FullUpdate();
  scene->Draw();
  return scene;
}

void BM_HudButtons(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  LoadDefaultStyle();
  for (auto _ : state) {
    TOwned<TkpOffscreenScene> scene = ButtonPage();
    benchmark::DoNotOptimize(scene->GetCanvas());
  }
}
BENCHMARK(BM_HudButtons)->Unit(benchmark::kMillisecond);

void BM_CloneButtonTemplate(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  TkpObject *style = LoadDefaultStyle();
  TkpObject *button = style ? style->FindResource("hudbuttonstyle") : nullptr;
  if (!button) {
    state.SkipWithError("no built-in style");
    return;
  }
  for (auto _ : state) {
    TLocal<TComponent> owner(nullptr);
    for (int i = 0; i < kButtons; ++i)
      benchmark::DoNotOptimize(button->Clone(&owner));
  }
}
BENCHMARK(BM_CloneButtonTemplate)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_HudButtons", "BM_CloneButtonTemplate", 2.0);

void BM_HoverFrame(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  LoadDefaultStyle();
  TOwned<TkpOffscreenScene> scene = ButtonPage();
  for (auto _ : state) {
    scene->MouseMove({}, 15, 10); // onto the first button
    scene->Draw();
    state.PauseTiming();
    scene->MouseMove({}, 999, 599); // off it again, below the last row
    scene->Draw();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_HoverFrame)->Unit(benchmark::kMicrosecond);

void BM_FullRepaint(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  LoadDefaultStyle();
  TOwned<TkpOffscreenScene> scene = ButtonPage();
  for (auto _ : state) {
    scene->FullUpdate();
    scene->Draw();
    benchmark::DoNotOptimize(scene->GetCanvas());
  }
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_HoverFrame", "BM_FullRepaint", 0.05);

} // namespace
