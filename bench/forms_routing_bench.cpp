// One mouse move over a form with 1,000 child controls: found the control under the pointer
// and routed to it (hover, cursor, hint bookkeeping), against a plain loop over 1,000
// rectangles looking for the one that holds the point.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/custom_control.h"
#include "forms/form.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "platform/messages.h"

#include <vector>

namespace {

constexpr int kColumns = 40, kRows = 25, kCell = 20; // 1,000 controls

struct Rect {
  int left, top, right, bottom;
};

// Baseline: the rectangles as plain records, searched from the top of the z-order down.
void BM_PlainRectangleLoop(benchmark::State &state) {
  std::vector<Rect> rects;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const int x = (i % kColumns) * kCell, y = (i / kColumns) * kCell;
    rects.push_back({x, y, x + kCell, y + kCell});
  }
  int at = 0;
  for (auto _ : state) {
    // Alternate between the first and the second rectangle: the search runs the whole list.
    const int px = 5 + (at++ & 1) * kCell, py = 5;
    const Rect *hit = nullptr;
    for (auto it = rects.rbegin(); it != rects.rend(); ++it)
      if (px >= it->left && px < it->right && py >= it->top && py < it->bottom) {
        hit = &*it;
        break;
      }
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_PlainRectangleLoop);

void BM_FormRoutesAMouseMove(benchmark::State &state) {
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen(loop);
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(&screen);
  TForm *form = CreateNew<TForm>(&app);
  form->SetBounds(0, 0, kColumns * kCell, kRows * kCell);
  for (int i = 0; i < kColumns * kRows; ++i) {
    auto *control = new TCustomControl(form);
    control->SetBounds((i % kColumns) * kCell, (i / kColumns) * kCell, kCell, kCell);
    control->SetParent(form);
  }
  form->Show();
  loop.process_messages();
  const plat::Handle window = form->Window()->handle();
  int at = 0;
  for (auto _ : state) {
    const int px = 5 + (at++ & 1) * kCell, py = 5;
    form->WndProc({window, plat::msg::MouseMove, 0, plat::PackPoint(px, py)});
  }
  benchmark::DoNotOptimize(form->MouseControl());
}
BENCHMARK(BM_FormRoutesAMouseMove);
TAMSEL_BENCH_RATIO("BM_FormRoutesAMouseMove", "BM_PlainRectangleLoop", 3.0);

} // namespace
