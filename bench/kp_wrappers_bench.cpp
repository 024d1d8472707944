// The control wrappers:
//   - a widget string list of 5,000 rows (each a list item holding a caption widget) made from one
//     assignment of 5,000 strings, against the controls' string list box filled with the same
//     strings; both boxes are made, styled and freed in each round. Goal: at most 1.5x. The
//     5,000 captions alone are timed beside it.
//   - the widget gallery's form streamed in (text form to objects, pictures included), against a
//     form of as many plain rectangles. Reported only.

#include "bench/ratio.h"
#include "forms/application.h"
#include "rtl/component.h"
#include "tools/widget_gallery_page.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_string_list_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_wide_string_list.h"
#include "widgets/kp_widget_classes.h"
#include "widgets/kp_wrappers.h"

#include <string>

namespace {

constexpr int kRows = 5000;

struct Scene {
  Scene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, 320, 620)) {
    RegisterCoreClasses();
    RegisterControlsClasses();
    RegisterWidgetClasses();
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

const TkpWideStringList &Strings() {
  static TkpWideStringList *strings = [] {
    auto *list = new TkpWideStringList();
    for (int i = 0; i < kRows; ++i)
      list->Add(u"Program " + Utf8ToWide(std::to_string(i)));
    return list;
  }();
  return *strings;
}

void BM_StringListBoxFill5000(benchmark::State &state) {
  Scene scene;
  for (auto _ : state) {
    auto *box = scene.Styled<TkpStringListBox>();
    box->SetItems(&Strings());
    benchmark::DoNotOptimize(box->ItemByIndex(kRows - 1));
    box->Free();
  }
}
BENCHMARK(BM_StringListBoxFill5000)->Unit(benchmark::kMillisecond);

void BM_WidgetStringListRebuild5000(benchmark::State &state) {
  Scene scene;
  for (auto _ : state) {
    auto *box = scene.Styled<TkeStringListBox>();
    box->SetItems(&Strings());
    benchmark::DoNotOptimize(box->ItemByIndex(kRows - 1));
    box->Free();
  }
}
BENCHMARK(BM_WidgetStringListRebuild5000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_WidgetStringListRebuild5000", "BM_StringListBoxFill5000", 1.5);

// What the rows' captions alone cost: 5,000 caption widgets made under one layout and freed.
void BM_CaptionWidgets5000(benchmark::State &state) {
  Scene scene;
  for (auto _ : state) {
    auto *layout = scene.Styled<TkpListBox>();
    layout->BeginUpdate();
    for (int i = 0; i < kRows; ++i) {
      auto *text = new TkeText(nullptr);
      text->SetText(Strings().Get(i));
      layout->AddObject(text);
    }
    layout->EndUpdate();
    layout->Free();
  }
}
BENCHMARK(BM_CaptionWidgets5000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_CaptionWidgets5000", "BM_StringListBoxFill5000", 0);

// The number of objects a form text holds.
int ObjectCount(const std::string &text) {
  int count = 0;
  for (size_t at = text.find("object "); at != std::string::npos; at = text.find("object ", at + 1))
    ++count;
  return count;
}

std::string RectangleForm(int count) {
  std::string text = "object Gallery: TkpRectangle\n  Width = 720.0\n  Height = 480.0\n";
  for (int i = 1; i < count; ++i)
    text += "  object Rectangle" + std::to_string(i) +
            ": TkpRectangle\n    Position.Point = '(8,8)'\n    Width = 64.0\n    Height = 24.0\n"
            "    Fill.Color = '#FF2A2F38'\n  end\n";
  return text + "end\n";
}

void StreamIn(benchmark::State &state, const std::string &text) {
  Scene scene;
  RegisterWidgetClasses();
  for (auto _ : state) {
    TkpVisualObject *root = LoadWidgetGallery(text);
    if (!root) {
      state.SkipWithError("the form does not load");
      return;
    }
    root->Free();
  }
}

void BM_RectangleFormStreamIn(benchmark::State &state) {
  StreamIn(state, RectangleForm(ObjectCount(ReadWidgetGalleryForm(DefaultWidgetGalleryFolder()))));
}
BENCHMARK(BM_RectangleFormStreamIn)->Unit(benchmark::kMillisecond);

void BM_WidgetGalleryFormStreamIn(benchmark::State &state) {
  StreamIn(state, ReadWidgetGalleryForm(DefaultWidgetGalleryFolder()));
}
BENCHMARK(BM_WidgetGalleryFormStreamIn)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_WidgetGalleryFormStreamIn", "BM_RectangleFormStreamIn", 0);

} // namespace
