// The canvas against Cairo used directly for the same work in the same run: a full-HD gradient
// fill, and a thousand anti-aliased rounded rectangles.

#include "bench/ratio.h"
#include "platform/gfx/cairo/bench/bench_support.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_gradient.h"

#include <vector>

namespace {

constexpr int kWidth = 1920, kHeight = 1080;
constexpr uint32_t kFrom = 0xFF204060u, kTo = 0xFFE0C080u;
constexpr int kRects = 1000;
constexpr float kRadius = 8;

// A fixed seed gives the same rectangles on each call, so the canvas and Cairo draw identical
// shapes. The ranges keep them on the surface: x is at most 1799.25 and the width at most 119.25,
// so the right edge ends at 1918.5 of 1920; the bottom edge ends at 1074.5 of 1080.
std::vector<plat::gfx::RectF> RectLayout() {
  std::vector<plat::gfx::RectF> rects;
  uint32_t seed = 7;
  auto next = [&](int range) {
    // Unsigned arithmetic wraps by definition, so the sequence is the same on all platforms. The
    // shift drops the lowest bits, which repeat soonest in such a generator, and the added 0.25
    // keeps left and top edges off whole pixels, so they need anti-aliasing.
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % static_cast<uint32_t>(range)) + 0.25;
  };
  for (int i = 0; i < kRects; ++i) {
    const double x = next(kWidth - 120), y = next(kHeight - 80);
    // A braced list is evaluated left to right, so the width draws its number before the height.
    rects.push_back({x, y, x + 20 + next(100), y + 16 + next(60)});
  }
  return rects;
}

// Frees the canvas when the benchmark function returns.
struct Canvas {
  Canvas() : canvas(TkpCanvasGdiPlus::Create(kWidth, kHeight)) {}
  ~Canvas() { TObject::Free(canvas); }
  TkpCanvasGdiPlus *canvas;
};

void BM_CanvasGradientFill(benchmark::State &state) {
  Canvas c;
  TkpBrush *fill = c.canvas->Fill();
  fill->SetStyle(plBrushGradient);
  fill->Gradient()->SetStartColor(kFrom);
  fill->Gradient()->SetStopColor(kTo);
  for (auto _ : state) {
    // Zero radii and no corners make this a plain rectangle over the whole surface.
    c.canvas->FillRect({0, 0, kWidth, kHeight}, 0, 0, 0, 1, plCornerRound);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_CanvasGradientFill)->Unit(benchmark::kMillisecond);

void BM_CairoGradientFill(benchmark::State &state) {
  plat::PixelBuffer target(kWidth, kHeight);
  for (auto _ : state) {
    plat::gfx::bench::cairo_fill_linear_gradient(target, kFrom, kTo);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoGradientFill)->Unit(benchmark::kMillisecond);

void BM_CanvasRoundRects(benchmark::State &state) {
  Canvas c;
  c.canvas->Fill()->SetSolidColor(0xC0306090u);
  const std::vector<plat::gfx::RectF> rects = RectLayout();
  for (auto _ : state) {
    // The coordinates end in .25 or .5, which float holds exactly at this size, so the narrowing
    // does not alter the shapes.
    for (const plat::gfx::RectF &r : rects)
      c.canvas->FillRect({static_cast<float>(r.left), static_cast<float>(r.top),
                          static_cast<float>(r.right), static_cast<float>(r.bottom)},
                         kRadius, kRadius, AllCorners, 1, plCornerRound);
    benchmark::DoNotOptimize(c.canvas->BufferBits()[0]);
  }
}
BENCHMARK(BM_CanvasRoundRects)->Unit(benchmark::kMillisecond);

void BM_CairoRoundRects(benchmark::State &state) {
  plat::PixelBuffer target(kWidth, kHeight);
  const std::vector<plat::gfx::RectF> rects = RectLayout();
  for (auto _ : state) {
    // Radius and colour must stay equal to those in BM_CanvasRoundRects, or the two would do
    // different work.
    plat::gfx::bench::cairo_fill_round_rects(target, rects, kRadius, 0xC0306090u);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoRoundRects)->Unit(benchmark::kMillisecond);

} // namespace

TAMSEL_BENCH_RATIO("BM_CanvasGradientFill", "BM_CairoGradientFill", 1.3);
TAMSEL_BENCH_RATIO("BM_CanvasRoundRects", "BM_CairoRoundRects", 1.3);
