// The widget scroll box on a headless 800 x 600 scene holding 1,000 widgets (10 columns of 100
// rows, each with a background and a border): one frame of its animated scroll (a step of the
// scroll animation, 10 px, and the frame drawn), against the widgets of one view (11 rows of
// 10) painted directly under a plain root that moves the same way. The widgets outside the view
// are passed over by the content layer's index, so the box costs little more than its view;
// "paints" counts the widgets painted per frame.

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_position_animation.h"
#include "vector/graphics/kp_position.h"
#include "widgets/kp_control_base.h"
#include "widgets/kp_widget_classes.h"
#include "widgets/kp_widget_scroll_box.h"

namespace {

constexpr int kWidgets = 1000, kColumns = 10, kViewRows = 11;
constexpr float kCellW = 80, kCellH = 60, kW = 76, kH = 56;
constexpr float kSceneW = 800, kSceneH = 600;
constexpr double kStep = 1.0 / 60;

// Widgets painted, reported per frame: the box paints only those of its view.
int g_paints = 0;
class TCountingWidget : public TkpControlAdv {
public:
  using TkpControlAdv::TkpControlAdv;

protected:
  void PaintControl() override { ++g_paints; }
};

TkpControlAdv *Widget(int i) {
  auto *widget = new TCountingWidget(nullptr);
  widget->SetBounds(static_cast<float>(i % kColumns) * kCellW,
                    static_cast<float>(i / kColumns) * kCellH, kW, kH);
  widget->Background()->SolidColor()->SetEnabled(true);
  widget->Background()->SolidColor()->SetColor(0xFF3080C0u);
  widget->Border()->SetEnabled(true);
  widget->Border()->SetColor(0xFF102030u);
  return widget;
}

struct Scene {
  Scene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, kSceneW, kSceneH)) {
    RegisterCoreClasses();
    RegisterWidgetClasses();
  }
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
};

void BM_WidgetScrollBoxAnimatedFrame1000(benchmark::State &state) {
  Scene s;
  auto *box = new TkeScrollBox(nullptr);
  box->SetBounds(0, 0, kSceneW, kSceneH);
  box->SetScrollBarStyle(xsbNone);
  s.scene->AddObject(box);
  box->BeginUpdate();
  for (int i = 0; i < kWidgets; ++i)
    box->AddObject(Widget(i));
  box->EndUpdate();
  // From the top to the end of the content and back, about 10 px a frame.
  const float end = -(kWidgets / kColumns * kCellH - kSceneH);
  box->SetAnimateDuration(static_cast<float>(-end / 10 * kStep));
  box->SetAniDynamicEffect(plInterpolationLinear);
  box->SetScrollTop(end);
  TkpPositionAnimation *scroll = box->ScrollAnimation();
  scroll->SetLoop(true);
  scroll->SetAutoReverse(true);
  s.scene->FullUpdate();
  s.scene->Draw();
  g_paints = 0;
  double time = 0;
  for (auto _ : state) {
    time += kStep;
    scroll->ProcessTick(time, kStep);
    s.scene->Draw();
  }
  state.counters["top"] = box->ScrollTop();
  state.counters["paints"] = benchmark::Counter(g_paints, benchmark::Counter::kAvgIterations);
  g_paints = 0;
}
BENCHMARK(BM_WidgetScrollBoxAnimatedFrame1000)->Unit(benchmark::kMicrosecond);

void BM_WidgetViewPaintedDirectly(benchmark::State &state) {
  Scene s;
  // The widgets one frame shows (11 rows, the first and last cut by the edges), under a root
  // that moves as the box's content does, a row's height over and over.
  auto *root = new TkpLayout(nullptr);
  root->SetBounds(0, 0, kSceneW, kViewRows * kCellH);
  root->SetClipChildren(true);
  s.scene->AddObject(root);
  for (int i = 0; i < kViewRows * kColumns; ++i)
    root->AddObject(Widget(i));
  s.scene->FullUpdate();
  s.scene->Draw();
  g_paints = 0;
  int frame = 0;
  for (auto _ : state) {
    root->Position()->SetY(-static_cast<float>(++frame % 6) * 10);
    s.scene->Draw();
  }
  state.counters["paints"] = benchmark::Counter(g_paints, benchmark::Counter::kAvgIterations);
  g_paints = 0;
}
BENCHMARK(BM_WidgetViewPaintedDirectly)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_WidgetScrollBoxAnimatedFrame1000", "BM_WidgetViewPaintedDirectly", 1.3);

} // namespace
