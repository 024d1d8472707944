// A form of 200 named controls with event handlers: read from its stream resource, against
// the same form built in code.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/custom_control.h"
#include "forms/form.h"
#include "forms/form_resources.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "rtl/class_builder.h"

#include <string>

namespace {

constexpr int kControls = 200;

// Both handlers raise the same counter. They take a TObject pointer because the form binds them as
// TNotifyEvent handlers.
class TBenchForm : public TForm {
  TAMSEL_CLASS(TBenchForm, TForm)
public:
  using TForm::TForm;
  void ControlClick(TObject *) { ++clicks; }
  void ControlEnter(TObject *) { ++clicks; }
  int clicks = 0;
};

// The strings are the names that FormText writes after OnClick and OnEnter, so a handler renamed
// here must be renamed there too.
TAMSEL_PUBLISH(TBenchForm, b) {
  b.Method<&TBenchForm::ControlClick>("ControlClick");
  b.Method<&TBenchForm::ControlEnter>("ControlEnter");
}

// Lays the controls out in 20 columns and 10 rows, 40 pixels apart. Control 45 gets Left = 45 % 20
// * 40 = 200 and Top = 45 / 20 * 40 = 80. The last one ends at 796 by 396, inside the 800 x 600
// form.
std::string FormText() {
  std::string text = "object BenchForm: TBenchForm\n  Width = 800\n  Height = 600\n";
  for (int i = 0; i < kControls; ++i) {
    const std::string n = std::to_string(i);
    text += "  object Control" + n + ": TCustomControl\n" +
            "    Left = " + std::to_string(i % 20 * 40) +
            "\n    Top = " + std::to_string(i / 20 * 40) +
            "\n    Width = 36\n    Height = 36\n    TabStop = True\n    TabOrder = " + n +
            "\n    OnClick = ControlClick\n    OnEnter = ControlEnter\n  end\n";
  }
  return text + "end\n";
}

// The program's start-up, once: the classes and the form's resource.
struct Setup {
  Setup() {
    RegisterFormsClasses();
    RegisterFormResource(TBenchForm::StaticClassInfo(), FormText());
  }
};

void BM_BuildFormInCode(benchmark::State &state) {
  // Static, so that the registration runs on the first call only; the library may call this
  // function several times while it looks for an iteration count.
  static Setup setup;
  plat::EventLoop loop;
  TLocal<TApplication> app(nullptr);
  for (auto _ : state) {
    TBenchForm *form = CreateNew<TBenchForm>(&app);
    form->SetBounds(0, 0, 800, 600);
    // Has to set the same properties as FormText, with the same values, or the two benchmarks no
    // longer compare equal forms.
    for (int i = 0; i < kControls; ++i) {
      auto *control = new TCustomControl(form);
      control->SetName("Control" + std::to_string(i));
      control->SetBounds(i % 20 * 40, i / 20 * 40, 36, 36);
      control->SetTabStop(true);
      control->SetParent(form);
      control->SetTabOrder(i);
      control->OnClick = TNotifyEvent::Bind<&TBenchForm::ControlClick>(form);
      control->OnEnter = TNotifyEvent::Bind<&TBenchForm::ControlEnter>(form);
    }
    benchmark::DoNotOptimize(form->ComponentCount());
    // Freeing the form is part of the timed loop in both benchmarks, so each pays for building and
    // for tearing down.
    form->Free();
  }
}
BENCHMARK(BM_BuildFormInCode)->Unit(benchmark::kMicrosecond);

void BM_LoadFormStream(benchmark::State &state) {
  static Setup setup;
  plat::EventLoop loop;
  TLocal<TApplication> app(nullptr);
  for (auto _ : state) {
    // Bounds, names and handlers are not set here: they come from the text that Setup registered
    // for this class.
    TBenchForm *form = CreateForm<TBenchForm>(&app);
    benchmark::DoNotOptimize(form->ComponentCount());
    form->Free();
  }
}
BENCHMARK(BM_LoadFormStream)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_LoadFormStream", "BM_BuildFormInCode", 4.0);

} // namespace
