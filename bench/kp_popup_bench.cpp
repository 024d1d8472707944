// Popups: opening a 200 x 300 popup in a window of its own and presenting its first frame
// (headless), against painting the same tree in an ordinary scene of that size; and a follow
// step of a popup whose target did not move, against an empty timer tick.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "vector/controls/kp_controls_classes.h"
#include "vector/controls/kp_popup.h"
#include "vector/controls/kp_text_control.h"
#include "vector/core/kp_background.h"
#include "vector/core/kp_core_classes.h"
#include "vector/core/kp_default_style.h"
#include "vector/core/kp_offscreen_scene.h"

#include <chrono>

namespace {

void Register() {
  RegisterFormsClasses();
  RegisterCoreClasses();
  RegisterControlsClasses();
}

// A popup of 200 x 300 holding a panel and a label.
TkpPopup *MakePopup(TComponent *owner) {
  auto *popup = new TkpPopup(owner);
  popup->SetBounds(0, 0, 200, 300);
  auto *panel = new TkpPanel(nullptr);
  panel->SetBounds(10, 10, 180, 280);
  popup->AddObject(panel);
  auto *label = new TkpLabel(nullptr);
  label->SetBounds(20, 20, 160, 20);
  label->SetText(u"Popup");
  panel->AddObject(label);
  return popup;
}

// A form with a scene holding a target, on the headless window system.
struct Host {
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen{loop};
  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TkpOffscreenScene *scene = nullptr;
  TkpLayout *target = nullptr;
  Host() {
    app.SetWindowSystem(&screen);
    form = CreateNew<TForm>(&app);
    form->SetBounds(100, 100, 400, 400);
    scene = new TkpOffscreenScene(form, 400, 400);
    scene->SetScreenOrigin({100, 100});
    auto *root = new TkpLayout(nullptr);
    root->SetBounds(0, 0, 400, 400);
    scene->AddObject(root);
    target = new TkpLayout(nullptr);
    target->SetBounds(20, 20, 100, 20);
    root->AddObject(target);
    form->Show();
    loop.process_messages();
  }
  ~Host() {
    TObject::Free(form);
    loop.process_messages();
  }
};

void BM_PopupOwnWindowFirstFrame(benchmark::State &state) {
  Register();
  Host host;
  LoadDefaultStyle();
  TkpPopup *popup = MakePopup(host.form);
  popup->SetPlacementTarget(host.target);
  host.target->AddObject(popup);
  for (auto _ : state) {
    popup->Popup();
    host.loop.process_messages(); // the first frame is drawn and presented
    state.PauseTiming();
    popup->ClosePopup();
    host.loop.process_messages();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_PopupOwnWindowFirstFrame)->Unit(benchmark::kMicrosecond);

void BM_PopupTreeInScene(benchmark::State &state) {
  Register();
  TLocal<TApplication> app(nullptr);
  LoadDefaultStyle();
  TOwned<TkpOffscreenScene> scene = MakeOwned<TkpOffscreenScene>(nullptr, 200, 300);
  TkpPopup *popup = MakePopup(nullptr);
  popup->SetVisible(true);
  scene->AddObject(popup);
  for (auto _ : state) {
    scene->FullUpdate();
    scene->Draw();
    benchmark::DoNotOptimize(scene->GetCanvas());
  }
}
BENCHMARK(BM_PopupTreeInScene)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_PopupOwnWindowFirstFrame", "BM_PopupTreeInScene", 2.0);

void BM_FollowStepUnmoved(benchmark::State &state) {
  Register();
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  Host host;
  TkpPopup *popup = MakePopup(host.form);
  popup->SetPlacementTarget(host.target);
  popup->SetStaysOpen(true);
  popup->SetDragWithParent(true);
  host.target->AddObject(popup);
  popup->Popup();
  host.loop.process_messages();
  for (auto _ : state)
    host.loop.run_for(std::chrono::milliseconds(10));
  popup->ClosePopup();
}
BENCHMARK(BM_FollowStepUnmoved)->Unit(benchmark::kNanosecond);

void BM_EmptyTimerTick(benchmark::State &state) {
  plat::ManualClock clock;
  plat::ScopedClock scoped(clock);
  plat::EventLoop loop;
  int ticks = 0;
  loop.start_timer(std::chrono::milliseconds(10), [&ticks] { ++ticks; });
  for (auto _ : state)
    loop.run_for(std::chrono::milliseconds(10));
  benchmark::DoNotOptimize(ticks);
}
BENCHMARK(BM_EmptyTimerTick)->Unit(benchmark::kNanosecond);
TAMSEL_BENCH_RATIO("BM_FollowStepUnmoved", "BM_EmptyTimerTick", 2.0);

} // namespace
