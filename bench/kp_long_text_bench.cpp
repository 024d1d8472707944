// One long line without a single break opportunity (text pasted or dropped from another
// program) laid out and painted by a 300 x 100 text shape that wraps it: 100,000 characters
// against 10,000 in the same run. The cost must grow with the length, not its square.

#include "bench/ratio.h"
#include "rtl/wide_string.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_text.h"
#include "vector/graphics/kp_canvas.h"
#include "vector/graphics/kp_font.h"

namespace {

void BM_UnbrokenLine(benchmark::State &state) {
  const size_t length = static_cast<size_t>(state.range(0));
  // Two texts of the same length, so that every paint lays its text out afresh.
  WideString texts[2];
  for (int k = 0; k < 2; ++k)
    for (size_t i = 0; i < length; ++i)
      texts[k].push_back(static_cast<char16_t>(u'a' + (i + static_cast<size_t>(k)) % 26));
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 320, 120);
  auto *text = new TkpText(nullptr);
  text->SetBounds(10, 10, 300, 100);
  text->Font()->SetFamily("DejaVu Sans");
  text->Font()->SetSize(12);
  scene->AddObject(text);
  int k = 0;
  for (auto _ : state) {
    text->SetText(texts[k]);
    k = 1 - k;
    scene->Draw();
    benchmark::DoNotOptimize(scene->GetCanvas()->BufferBits()[0]);
  }
}
BENCHMARK(BM_UnbrokenLine)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_UnbrokenLine/100000", "BM_UnbrokenLine/10000", 12.0);

} // namespace
