// List boxes of 10,000 items:
//   - a sorted string list box filled by one assignment of 10,000 strings in random order (its
//     items made inside the box's update, their styles waiting for the first paint) and laid
//     out, against 10,000 plain layouts added to a scroll box inside its update and laid out in
//     a column; both boxes are made, styled and freed in each round;
//   - a range selection across the 10,000 items (and back to one item), against the same across
//     1,000: linear, since the highlight is refreshed once per range.

#include "bench/ratio.h"
#include "forms/application.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_list_box.h"
#include "vector/controls/kp_string_list_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <random>
#include <string>

namespace {

constexpr int kItems = 10000;
constexpr float kRowHeight = 19;

struct Scene {
  Scene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 320, 620)) {
    RegisterCoreClasses();
    RegisterControlsClasses();
    LoadDefaultStyle();
  }
  template <class Box> Box *Styled() {
    auto *box = new Box(nullptr);
    box->SetBounds(0, 0, 300, 600);
    box->SetAnimated(false);
    scene->AddObject(box);
    box->ApplyResource();
    return box;
  }
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
};

// 10,000 distinct texts in random order.
const TkpWideStringList &Shuffled() {
  static TkpWideStringList *strings = [] {
    std::vector<WideString> texts;
    for (int i = 0; i < kItems; ++i)
      texts.push_back(u"Result " + Utf8ToWide(std::to_string(i * 7919 % 100003)));
    std::shuffle(texts.begin(), texts.end(), std::mt19937(11));
    auto *list = new TkpWideStringList();
    for (const WideString &text : texts)
      list->Add(text);
    return list;
  }();
  return *strings;
}

void BM_SortedStringListBoxFill10000(benchmark::State &state) {
  Scene scene;
  const TkpWideStringList &strings = Shuffled();
  for (auto _ : state) {
    auto *box = scene.Styled<TkpStringListBox>();
    box->SetSorted(true);
    box->SetItems(&strings);
    benchmark::DoNotOptimize(box->ItemByIndex(kItems - 1));
    box->Free();
  }
}
BENCHMARK(BM_SortedStringListBoxFill10000)->Unit(benchmark::kMillisecond);

void BM_ScrollBoxColumnOfLayouts10000(benchmark::State &state) {
  Scene scene;
  for (auto _ : state) {
    auto *box = scene.Styled<TkpScrollBox>();
    box->BeginUpdate();
    for (int i = 0; i < kItems; ++i) {
      auto *row = new TkpLayout(nullptr);
      row->SetBounds(0, static_cast<float>(i) * kRowHeight, 300, kRowHeight);
      box->AddObject(row);
    }
    box->EndUpdate();
    benchmark::DoNotOptimize(box->Content()->Children(kItems - 1));
    box->Free();
  }
}
BENCHMARK(BM_ScrollBoxColumnOfLayouts10000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_SortedStringListBoxFill10000", "BM_ScrollBoxColumnOfLayouts10000", 3.0);

void RangeSelection(benchmark::State &state, int count) {
  Scene scene;
  auto *box = scene.Styled<TkpListBox>();
  box->SetMultiSelect(true);
  box->SetHideSelectionUnfocused(false);
  box->BeginUpdate();
  for (int i = 0; i < count; ++i) {
    auto *item = new TkpListBoxItem(nullptr);
    item->SetText(u"Item");
    box->AddObject(item);
  }
  box->EndUpdate();
  TkpListBoxItem *first = box->ItemByIndex(0), *last = box->ItemByIndex(count - 1);
  for (auto _ : state) {
    box->SelectRange(first, last);
    box->SelectRange(first, first);
  }
  box->Free();
}

void BM_ListBoxRangeSelection10000(benchmark::State &state) { RangeSelection(state, kItems); }
BENCHMARK(BM_ListBoxRangeSelection10000)->Unit(benchmark::kMicrosecond);

void BM_ListBoxRangeSelection1000(benchmark::State &state) { RangeSelection(state, kItems / 10); }
BENCHMARK(BM_ListBoxRangeSelection1000)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_ListBoxRangeSelection10000", "BM_ListBoxRangeSelection1000", 12.0);

} // namespace
