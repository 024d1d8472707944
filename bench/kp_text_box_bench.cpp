// A focused text box holding 2,000 characters with the caret at the end: one character typed
// there (taken back by a Backspace in the next iteration, so the text stays as long), with the
// caret scroll and the repaint of the box's area, against repainting the same box unchanged.
// Both use the built-in template and no effects. Goal: at most 1.5 times the plain repaint.

#include "bench/ratio.h"
#include "forms/application.h"
#include "platform/messages.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_text_box.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"

namespace {

struct LongBox {
  LongBox() {
    RegisterCoreClasses();
    RegisterControlsClasses();
    LoadDefaultStyle();
    scene = MakeOwned<TkpOffscreenScene>(nullptr, 240, 40);
    box = new TkpTextBox(nullptr);
    box->SetBounds(10, 8, 200, 24);
    scene->AddObject(box);
    box->SetText(WideString(2000, u'w'));
    box->SetFocus();
    box->SetSelLength(0);
    box->SetCaretPosition(2000);
    scene->FullUpdate();
    scene->Draw();
  }
  TLocal<TApplication> app{nullptr};
  TOwned<TkpOffscreenScene> scene;
  TkpTextBox *box = nullptr;
};

void BM_TextBoxTypeAtEnd(benchmark::State &state) {
  LongBox fixture;
  bool typed = false;
  for (auto _ : state) {
    if (!typed)
      fixture.scene->KeyPress(u'x', {});
    else
      fixture.scene->KeyDown(plat::key::Back, 0, {});
    typed = !typed;
    fixture.scene->Draw();
    benchmark::DoNotOptimize(fixture.box->Text().size());
  }
}
BENCHMARK(BM_TextBoxTypeAtEnd)->Unit(benchmark::kMicrosecond);

void BM_TextBoxRepaint(benchmark::State &state) {
  LongBox fixture;
  for (auto _ : state) {
    fixture.box->Repaint();
    fixture.scene->Draw();
    benchmark::DoNotOptimize(fixture.box->Text().size());
  }
}
BENCHMARK(BM_TextBoxRepaint)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_TextBoxTypeAtEnd", "BM_TextBoxRepaint", 1.5);

} // namespace
