// The scroll box with 10,000 rows, each a check box whose style has several parts, in a 300 x
// 600 viewport that shows 30 of them:
//   - the frame after one wheel notch, down and back up by turns, against the same frames in a
//     box that holds only the rows those two frames show (48, 30 in each; and an empty row at
//     the end, so both scroll the same range);
//   - hit testing a point in the box's content, against a plain loop over the 30 visible rows'
//     rectangles, and (for what the rows out of view add) against the same hit test in the box
//     that holds only the rows shown.

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/controls/kp_check_box.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_scroll_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_position.h"

#include <vector>

namespace {

constexpr int kRows = 10000;
constexpr float kRowHeight = 20;
constexpr float kViewHeight = 600; // 30 rows
constexpr float kStart = 4000;     // the bar's value before the notch

void Register() {
  RegisterCoreClasses();
  RegisterControlsClasses();
}

// A scene with a scroll box of rows: every row when All, else only those the frame after the
// notch shows and an empty last row.
struct RowsScene {
  explicit RowsScene(bool all) : scene(MakeOwned<TkpOffscreenScene>(nullptr, 320, 620)) {
    Register();
    box = new TkpScrollBox(nullptr);
    box->SetBounds(0, 0, 300 + 12, kViewHeight);
    box->SetAnimated(false);
    scene->AddObject(box);
    box->ApplyResource();
    box->BeginUpdate();
    const float after = kStart + kViewHeight * 3 / 5;
    for (int i = 0; i < kRows; ++i) {
      const float top = static_cast<float>(i) * kRowHeight;
      const bool shown = top + kRowHeight > kStart && top < after + kViewHeight;
      if (!all && !shown && i != kRows - 1)
        continue;
      TkpVisualObject *row = shown || all ? static_cast<TkpVisualObject *>(new TkpCheckBox(nullptr))
                                          : new TkpLayout(nullptr);
      row->SetBounds(0, top, 300, kRowHeight);
      if (auto *check = dynamic_cast<TkpCheckBox *>(row))
        check->SetText(u"Row");
      box->AddObject(row);
      if (top + kRowHeight > after && top < after + kViewHeight)
        visible.push_back(row->GetParentedRect());
    }
    box->EndUpdate();
    box->Realign();
    scene->MouseMove({}, 100, 100);
    box->VScrollBar()->SetValue(kStart);
    scene->Draw();
    Notch(); // styles the rows of both frames once
    Notch();
  }
  // One notch, down or back up by turns, and the frame after it.
  void Notch() {
    scene->MouseWheel({}, down ? -120 : 120);
    down = !down;
    scene->Draw();
  }

  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
  TkpScrollBox *box = nullptr;
  std::vector<TkpRect> visible; // after the notch down, in the content's coordinates
  bool down = true;
};

void BM_ScrollNotchFrame10000Rows(benchmark::State &state) {
  LoadDefaultStyle();
  RowsScene rows(true);
  for (auto _ : state)
    rows.Notch();
}
BENCHMARK(BM_ScrollNotchFrame10000Rows)->Unit(benchmark::kMicrosecond);

void BM_ScrollNotchFrameVisibleRows(benchmark::State &state) {
  LoadDefaultStyle();
  RowsScene rows(false);
  for (auto _ : state)
    rows.Notch();
}
BENCHMARK(BM_ScrollNotchFrameVisibleRows)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ScrollNotchFrame10000Rows", "BM_ScrollNotchFrameVisibleRows", 1.5);

// Points spread over the window, the same for both sides.
TkpPoint HitPoint(int i) { return {150, 5 + static_cast<float>((i * 37) % 590)}; }

void BM_ScrollBoxHitTest10000Rows(benchmark::State &state) {
  LoadDefaultStyle();
  RowsScene rows(true);
  rows.Notch(); // the frame after the notch down
  TkpScrollContent *content = rows.box->Content();
  int i = 0;
  for (auto _ : state) {
    const TkpPoint p = HitPoint(i++);
    benchmark::DoNotOptimize(content->ObjectByPoint(p.X, p.Y));
  }
}
BENCHMARK(BM_ScrollBoxHitTest10000Rows);

void BM_ScrollBoxHitTestVisibleRows(benchmark::State &state) {
  LoadDefaultStyle();
  RowsScene rows(false);
  rows.Notch();
  TkpScrollContent *content = rows.box->Content();
  int i = 0;
  for (auto _ : state) {
    const TkpPoint p = HitPoint(i++);
    benchmark::DoNotOptimize(content->ObjectByPoint(p.X, p.Y));
  }
}
BENCHMARK(BM_ScrollBoxHitTestVisibleRows);
TAMSEL_BENCH_RATIO("BM_ScrollBoxHitTest10000Rows", "BM_ScrollBoxHitTestVisibleRows", 0);

void BM_VisibleRowRectanglesLoop(benchmark::State &state) {
  LoadDefaultStyle();
  RowsScene rows(true);
  rows.Notch();
  const float offset = rows.box->Content()->Position()->Y();
  int i = 0;
  for (auto _ : state) {
    const TkpPoint p = HitPoint(i++);
    const TkpRect *found = nullptr;
    for (const TkpRect &r : rows.visible)
      if (p.X >= r.Left && p.X <= r.Right && p.Y - offset >= r.Top && p.Y - offset <= r.Bottom) {
        found = &r;
        break;
      }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_VisibleRowRectanglesLoop);
TAMSEL_BENCH_RATIO("BM_ScrollBoxHitTest10000Rows", "BM_VisibleRowRectanglesLoop", 5.0);

} // namespace
