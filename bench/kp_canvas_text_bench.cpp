// Short captions drawn through the canvas (font resolution, layout with the string-format
// rules, the fill brush) against the same captions drawn with Cairo and Pango directly.

#include "bench/ratio.h"
#include "platform/gfx/cairo/bench/direct_text.h"
#include "rtl/wide_string.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas_gdiplus.h"
#include "vector/graphics/kp_font.h"

#include <string>
#include <vector>

namespace {

constexpr int kCaptions = 1000;
constexpr int kWidth = 800, kHeight = 600;
constexpr uint32_t kColor = 0xFF202020;

struct Captions {
  std::vector<std::string> utf8;
  std::vector<WideString> wide;
  std::vector<plat::gfx::RectF> boxes;
};

// Captions of launcher tiles, in a grid of 100 x 24 cells (repeated over the surface).
const Captions &TheCaptions() {
  static const Captions captions = [] {
    static const char *names[] = {"Terminal", "Files",    "Web Browser", "Mail",   "Music",
                                  "Settings", "Calendar", "Notes",       "Photos", "Calculator"};
    Captions c;
    for (int i = 0; i < kCaptions; ++i) {
      c.utf8.push_back(std::string(names[i % 10]) + " " + std::to_string(i));
      c.wide.push_back(Utf8ToWide(c.utf8.back()));
      const double x = (i % 8) * 100.0, y = (i / 8 % 25) * 24.0;
      c.boxes.push_back({x, y, x + 100, y + 24});
    }
    return c;
  }();
  return captions;
}

void BM_CanvasCaptions(benchmark::State &state) {
  const Captions &captions = TheCaptions();
  TkpCanvasGdiPlus canvas(kWidth, kHeight);
  canvas.Font()->SetFamily("DejaVu Sans");
  canvas.Font()->SetSize(12);
  canvas.Fill()->SetSolidColor(kColor);
  for (auto _ : state) {
    for (int i = 0; i < kCaptions; ++i) {
      const plat::gfx::RectF &b = captions.boxes[i];
      const TkpRect r{float(b.left), float(b.top), float(b.right), float(b.bottom)};
      canvas.FillText(r, r, captions.wide[i], false, 1, plTextAlignCenter, plTextAlignCenter);
    }
    benchmark::DoNotOptimize(canvas.BufferBits()[0]);
  }
}
BENCHMARK(BM_CanvasCaptions)->Unit(benchmark::kMillisecond);

void BM_CairoPangoCaptions(benchmark::State &state) {
  const Captions &captions = TheCaptions();
  plat::PixelBuffer target(kWidth, kHeight);
  for (auto _ : state) {
    plat::gfx::bench::draw_captions_directly(plat::gfx::mutable_view(target), captions.utf8,
                                             captions.boxes, {"DejaVu Sans", 12}, kColor);
    benchmark::DoNotOptimize(target.pixels[0]);
  }
}
BENCHMARK(BM_CairoPangoCaptions)->Unit(benchmark::kMillisecond);

TAMSEL_BENCH_RATIO("BM_CanvasCaptions", "BM_CairoPangoCaptions", 1.3);

} // namespace
