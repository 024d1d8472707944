// The scene window: one frame of a transparent 1920 x 1080 scene on a layered form (headless),
// from a 64 x 64 rectangle marked dirty to the presented area, against one copy of the whole
// buffer in the same run; and the bytes allocated per frame (counted by this program's
// operator new), reported as a counter. Goal: a warm scene holds one buffer of its size and
// allocates 0 bytes per frame, with rounded rectangles painted (range 0) or nothing (range 1);
// tests/frame_alloc guards the same in the test suite.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "platform/event_loop.h"
#include "platform/headless/headless_window_system.h"
#include "vector/core/kp_custom_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// This program's own operator new and delete are malloc and free; GCC sees only one half of the
// pair where they are inlined.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {

std::atomic<uint64_t> g_allocated{0};

} // namespace

void *operator new(size_t size) {
  g_allocated.fetch_add(size, std::memory_order_relaxed);
  if (void *p = std::malloc(size ? size : 1))
    return p;
  throw std::bad_alloc();
}
void operator delete(void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

class TBenchBox : public TkpVisualObject {
public:
  using TkpVisualObject::TkpVisualObject;
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(0xC03070C0u);
    canvas->FillRect(GetLocalRect(), 6, 6, AllCorners, GetAbsoluteOpacity());
  }
};

void BM_FullBufferCopy(benchmark::State &state) {
  std::vector<uint32_t> from(static_cast<size_t>(kWidth) * kHeight, 0x80402010u);
  std::vector<uint32_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size() * sizeof(uint32_t));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FullBufferCopy)->Unit(benchmark::kMicrosecond);

// Range 0: the area holds parts of two boxes; range 1: it holds no object (what the host itself
// costs and allocates).
void BM_TransparentSceneDirty64(benchmark::State &state) {
  const float at = state.range(0) == 0 ? 900 : 1840;
  const float top = state.range(0) == 0 ? 500 : 0;
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen(loop, {kWidth, kHeight});
  TLocal<TApplication> app(nullptr);
  app.SetWindowSystem(&screen);
  TForm *form = CreateNew<TForm>(&app);
  form->SetBorderStyle(bsNone);
  form->SetBounds(0, 0, kWidth, kHeight);
  auto *scene = new TKestleMain(form);
  scene->SetTransparency(true);
  scene->SetAlign(alClient);
  scene->SetParent(form);
  auto *layer = new TkpVisualObject(nullptr);
  scene->AddObject(layer);
  // A page of boxes, as a dialog holds: 12 x 8 of 120 x 100.
  for (int i = 0; i < 96; ++i) {
    auto *box = new TBenchBox(nullptr);
    box->SetBounds(40 + 150 * static_cast<float>(i % 12), 40 + 125 * static_cast<float>(i / 12),
                   120, 100);
    layer->AddObject(box);
  }
  form->Show();
  loop.process_messages();
  for (int i = 0; i < 3; ++i) { // warm: every cache and buffer made
    scene->AddUpdateRect({at, top, at + 64, top + 64});
    loop.process_messages();
  }
  const uint64_t before = g_allocated.load();
  const int draws = scene->DrawCount();
  for (auto _ : state) {
    scene->AddUpdateRect({at, top, at + 64, top + 64});
    loop.process_messages();
  }
  const int frames = scene->DrawCount() - draws;
  state.counters["bytes_per_frame"] =
      frames > 0 ? static_cast<double>(g_allocated.load() - before) / frames : 0;
  state.counters["frames"] = frames;
  form->Free();
  loop.process_messages();
}
BENCHMARK(BM_TransparentSceneDirty64)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_TransparentSceneDirty64/0", "BM_FullBufferCopy", 0.25);
TAMSEL_BENCH_RATIO("BM_TransparentSceneDirty64/1", "BM_FullBufferCopy", 0.25);

} // namespace
