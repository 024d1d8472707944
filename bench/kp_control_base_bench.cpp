// The widget base on a headless scene: one frame of 1,000 widgets with background, border,
// rounded corners and highlight against 1,000 round rectangles with the same fill and stroke;
// and one frame of a 512 x 512 content-change transition (the frame composed into the widget's
// bitmap and drawn) against one DrawBitmap of that size.

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_shapes.h"
#include "vector/graphics/kp_bitmap.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "widgets/kp_control_base.h"
#include "widgets/kp_widget_animations.h"
#include "widgets/kp_widget_classes.h"

namespace {

// Times two pairs of benchmarks and bounds the ratio of the first. MakeScene installs the canvas
// hooks and registers the classes before it builds a scene, Place lays objects out in a grid, and
// Frame requests a full update and draws. The two grid benchmarks share all of this and differ in
// the objects they add and style. The transition benchmark starts a content change once, then
// steps it by hand before each frame; its baseline draws on a bare canvas without a scene.
constexpr int kWidgets = 1000, kPerRow = 40;
constexpr float kCellW = 25, kCellH = 32, kW = 22, kH = 28;
constexpr TkpColor kFill = 0xFF3080C0u, kStroke = 0xFF102030u;

// The default canvas class and both registrations are in place before the scene is constructed, so
// a benchmark must call this before it creates its widgets.
TOwned<TkpOffscreenScene> MakeScene(int width, int height) {
  // Snapshots and transition frames draw on their bitmaps' canvases.
  TkpCanvasClass cls;
  cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
    return TkpCanvasGdiPlus::CreateFromBitmap(b);
  };
  cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
  cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
  SetDefaultCanvasClass(cls);
  RegisterCoreClasses();
  RegisterWidgetClasses();
  return MakeOwned<TkpOffscreenScene>(nullptr, width, height);
}

// Fills rows from the left: i = 41 gives column 1 and row 1, so (25, 32). The last object, i =
// 999, starts at (975, 768) and ends at (997, 796), so all of them fit the 1000 x 800 scene.
void Place(TkpVisualObject *object, int i) {
  object->SetBounds(static_cast<float>(i % kPerRow) * kCellW,
                    static_cast<float>(i / kPerRow) * kCellH, kW, kH);
}

void Frame(TkpOffscreenScene &scene) {
  scene.FullUpdate();
  scene.Draw();
  benchmark::DoNotOptimize(scene.GetCanvas());
}

void BM_ControlAdvFrame(benchmark::State &state) {
  // Declared before the scene, so it is destroyed after it.
  TLocal<TApplication> app(nullptr);
  TOwned<TkpOffscreenScene> scene = MakeScene(1000, 800);
  for (int i = 0; i < kWidgets; ++i) {
    auto *widget = new TkpControlAdv(nullptr);
    Place(widget, i);
    widget->Background()->SolidColor()->SetEnabled(true);
    widget->Background()->SolidColor()->SetColor(kFill);
    // Half the width, 11, on a height of 28 leaves 6 units of straight edge at each side between
    // the corners.
    widget->Corner()->SetxRadius(kW / 2);
    widget->Corner()->SetyRadius(kW / 2);
    widget->Border()->SetEnabled(true);
    widget->Border()->SetColor(kStroke);
    widget->Highlight()->SetEnabled(true);
    scene->AddObject(widget);
  }
  for (auto _ : state)
    Frame(*scene);
}
BENCHMARK(BM_ControlAdvFrame)->Unit(benchmark::kMillisecond);

void BM_RoundRectFrame(benchmark::State &state) {
  TLocal<TApplication> app(nullptr);
  TOwned<TkpOffscreenScene> scene = MakeScene(1000, 800);
  for (int i = 0; i < kWidgets; ++i) {
    auto *shape = new TkpRoundRect(nullptr);
    Place(shape, i);
    shape->Fill()->SetStyle(plBrushSolid);
    shape->Fill()->SetSolidColor(kFill);
    shape->Stroke()->SetStyle(plBrushSolid);
    shape->Stroke()->SetSolidColor(kStroke);
    shape->SetStrokeThickness(1);
    scene->AddObject(shape);
  }
  for (auto _ : state)
    Frame(*scene);
}
BENCHMARK(BM_RoundRectFrame)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_ControlAdvFrame", "BM_RoundRectFrame", 1.5);

void BM_TransitionFrame512(benchmark::State &state) {
  TLocal<TApplication> app(nullptr);
  TOwned<TkpOffscreenScene> scene = MakeScene(512, 512);
  auto *widget = new TkpControlBase(nullptr);
  widget->SetBounds(0, 0, 512, 512);
  widget->Background()->SolidColor()->SetEnabled(true);
  widget->Background()->SolidColor()->SetColor(kFill);
  scene->AddObject(widget);
  if (!widget->BeginAnimateChange()) {
    state.SkipWithError("no snapshot");
    return;
  }
  // Changed between the begin and end calls, so that the contents before and after the transition
  // differ.
  widget->Background()->SolidColor()->SetColor(kStroke);
  widget->EndAnimateChange();
  TkpBitmapAnimationEx *change = widget->AnimateChange();
  // With no transition on show the loop would time an ordinary frame of the widget, so the run
  // reports an error instead.
  if (!change || !widget->ChangeShown()) {
    state.SkipWithError("no transition");
    return;
  }
  for (auto _ : state) {
    change->ProcessAnimation();
    Frame(*scene);
  }
}
BENCHMARK(BM_TransitionFrame512)->Unit(benchmark::kMicrosecond);

void BM_DrawBitmapOnly512(benchmark::State &state) {
  TOwned<TkpCanvasGdiPlus> canvas(TkpCanvasGdiPlus::Create(512, 512));
  TLocal<TkpBitmap> bitmap;
  bitmap.SetSize(512, 512);
  bitmap.Clear(kFill);
  const TkpRect r{0, 0, 512, 512};
  for (auto _ : state) {
    canvas->DrawBitmap(&bitmap, r, r, 1, true);
    benchmark::DoNotOptimize(canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_DrawBitmapOnly512)->Unit(benchmark::kMicrosecond);
// The 0 sets no goal; the ratio is only reported.
TAMSEL_BENCH_RATIO("BM_TransitionFrame512", "BM_DrawBitmapOnly512", 0);

} // namespace
