// The grid's page scroll: a grid of 1,000,000 rows scrolled by a page forward and back by turns,
// each scroll drawn, against the same scrolls in a grid of 100 rows. Each column holds at most
// VisibleRows cells whatever the row count, so the two should cost the same (goal: 1.2x).

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_grid.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_offscreen_scene.h"

#include <string>

namespace {

constexpr int kColumns = 4;

struct GridScene {
  explicit GridScene(int rows) : scene(MakeOwned<TkpOffscreenScene>(nullptr, 420, 620)) {
    RegisterCoreClasses();
    RegisterControlsClasses();
    grid = new TkpGrid(nullptr);
    grid->SetBounds(0, 0, 400, 600);
    grid->SetAnimated(false);
    for (int i = 0; i < kColumns; ++i) {
      auto *column = new TkpColumn(nullptr);
      column->SetWidth(90);
      column->SetHeader(u"Column");
      grid->AddObject(column);
    }
    grid->OnGetValue = TOnGetValue::FromFunction([](TObject *, int col, int row, Variant &v) {
      v = Variant(Utf8ToWide(std::to_string(row) + ":" + std::to_string(col)));
    });
    grid->SetRowCount(rows);
    scene->AddObject(grid);
    grid->ApplyResource();
    // Both grids scroll over the same first pages, so only the row count differs.
    page = grid->ClientHeight();
    grid->VScrollBar()->SetValue(page);
    scene->Draw();
    Scroll();
    Scroll();
  }
  // One page down or back up by turns, and the frame after it.
  void Scroll() {
    TkpScrollBar *bar = grid->VScrollBar();
    bar->SetValue(bar->Value() + (down ? page : -page));
    down = !down;
    scene->Draw();
  }

  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
  TkpGrid *grid = nullptr;
  float page = 0;
  bool down = true;
};

void BM_GridPageScroll1000000Rows(benchmark::State &state) {
  GridScene grid(1000000);
  for (auto _ : state)
    grid.Scroll();
}
BENCHMARK(BM_GridPageScroll1000000Rows)->Unit(benchmark::kMicrosecond);

void BM_GridPageScroll100Rows(benchmark::State &state) {
  GridScene grid(100);
  for (auto _ : state)
    grid.Scroll();
}
BENCHMARK(BM_GridPageScroll100Rows)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_GridPageScroll1000000Rows", "BM_GridPageScroll100Rows", 1.2);

} // namespace
