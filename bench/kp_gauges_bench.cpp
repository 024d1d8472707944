// The chart and the arc gauges against plain canvas drawing in the same run: one 800 x 200
// frame of a chart of 4001 values as a smooth curve over its area, against filling and stroking
// the polyline through the same points; one 256 x 256 round-line frame against one DrawArc of
// that size.

#include "bench/ratio.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_brush_pen.h"
#include "vector/graphics/kp_canvas_class.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_path_data.h"
#include "widgets/kp_chart.h"
#include "widgets/kp_gauges.h"

#include <cmath>

namespace {

constexpr int kChartWidth = 800, kChartHeight = 200;
constexpr int kGaugeSize = 256;

struct Canvas {
  Canvas(int width, int height) : canvas(TkpCanvasGdiPlus::Create(width, height)) {
    TkpCanvasClass cls;
    cls.CreateFromBitmap = [](TkpBitmap *b) -> TkpCanvas * {
      return TkpCanvasGdiPlus::CreateFromBitmap(b);
    };
    cls.Create = [](int w, int h) -> TkpCanvas * { return TkpCanvasGdiPlus::Create(w, h); };
    cls.Free = [](TkpCanvas *c) { TObject::Free(c); };
    SetDefaultCanvasClass(cls);
  }
  ~Canvas() { TObject::Free(canvas); }
  TkpCanvasGdiPlus *canvas;
};

float Sample(int i) { return 50 + 40 * std::sin(static_cast<float>(i) * 0.05f); }

// The chart's own area outline as straight segments: the newest 801 values and the base.
void BM_ChartPlainPolyline(benchmark::State &state) {
  Canvas c(kChartWidth, kChartHeight);
  TLocal<TkpPathData> path;
  const int n = kChartWidth;
  for (int i = 0; i <= n; ++i) {
    const TkpPoint p{static_cast<float>(i), kChartHeight - Sample(i) / 100 * kChartHeight};
    if (i == 0)
      path.MoveTo(p);
    else
      path.LineTo(p);
  }
  path.LineTo({static_cast<float>(n), kChartHeight + 1.0f});
  path.LineTo({0, kChartHeight + 1.0f});
  path.ClosePath();
  c.canvas->Fill()->SetSolidColor(0x8033AAFFu);
  c.canvas->Stroke()->SetSolidColor(0xFF0066CCu);
  c.canvas->SetStrokeThickness(1);
  const TkpRect bounds = path.GetBounds();
  for (auto _ : state) {
    c.canvas->Clear(0);
    c.canvas->FillPath(&path, bounds, 1);
    c.canvas->DrawPath(&path, bounds, 1);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_ChartPlainPolyline)->Unit(benchmark::kMicrosecond);

void BM_ChartCurveFrame(benchmark::State &state) {
  Canvas c(16, 16);
  TOwned<TkpOffscreenScene> scene =
      MakeOwned<TkpOffscreenScene>(nullptr, kChartWidth, kChartHeight);
  auto &chart = *new TkeChart(nullptr);
  scene->AddObject(&chart);
  chart.SetBounds(0, 0, kChartWidth, kChartHeight);
  chart.Fill()->SetSolidColor(0x8033AAFFu);
  chart.Pen()->SetSolidColor(0xFF0066CCu);
  chart.SetCurve(true);
  for (int i = 0; i < TkeChart::kHistorySize; ++i)
    chart.SetPercent(Sample(i));
  scene->Draw();
  for (auto _ : state) {
    chart.Repaint();
    scene->Draw();
  }
  state.counters["values"] = chart.ShownCount();
}
BENCHMARK(BM_ChartCurveFrame)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ChartCurveFrame", "BM_ChartPlainPolyline", 1.5);

void BM_ArcPlainDrawArc(benchmark::State &state) {
  Canvas c(kGaugeSize, kGaugeSize);
  c.canvas->Stroke()->SetSolidColor(0xFF646464u);
  c.canvas->SetStrokeThickness(10);
  const float radius = (kGaugeSize - 10) / 2.0f;
  for (auto _ : state) {
    c.canvas->Clear(0);
    c.canvas->DrawArc({kGaugeSize / 2.0f, kGaugeSize / 2.0f}, {radius, radius}, -90, 360, 1);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_ArcPlainDrawArc)->Unit(benchmark::kMicrosecond);

void BM_RoundLineFrame(benchmark::State &state) {
  Canvas c(16, 16);
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, kGaugeSize, kGaugeSize);
  auto &gauge = *new TkeRoundLine(nullptr);
  scene->AddObject(&gauge);
  gauge.SetBounds(0, 0, kGaugeSize, kGaugeSize);
  gauge.SetEnabledAnimateChange(false);
  gauge.SetPercent(75);
  scene->Draw();
  for (auto _ : state) {
    gauge.Repaint();
    scene->Draw();
  }
}
BENCHMARK(BM_RoundLineFrame)->Unit(benchmark::kMicrosecond);
// Reported, no goal: the frame draws the track and the value arc, the baseline one arc.
TAMSEL_BENCH_RATIO("BM_RoundLineFrame", "BM_ArcPlainDrawArc", 0);

} // namespace
