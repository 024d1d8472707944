// The visual object in a scene of 5,000: one frame that repaints a dirty rectangle of 64 x 64
// pixels against a full repaint of the same scene; hit testing one point against a plain loop
// over the same 5,000 rectangles; and the memory of a visual object.

#include "bench/ratio.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/core/kp_visual_object.h"
#include "vector/graphics/kp_brush.h"
#include "vector/graphics/kp_canvas.h"

#include <malloc.h>

#include <vector>

namespace {

constexpr int kObjects = 5'000;
constexpr int kColumns = 71;
constexpr float kPitch = 14, kSide = 12;
constexpr int kSceneSide = 1000;

// A box that fills its rectangle, as the simplest shapes do.
class TBenchBox : public TkpVisualObject {
public:
  using TkpVisualObject::TkpVisualObject;
  void Paint() override {
    TkpCanvas *canvas = Canvas();
    canvas->Fill()->SetStyle(plBrushSolid);
    canvas->Fill()->SetSolidColor(0xFF3070C0u);
    canvas->FillRect(GetLocalRect(), 2, 2, AllCorners, GetAbsoluteOpacity());
  }
};

// 5,000 boxes on a grid under one root, drawn once so every cache is warm.
struct GridScene {
  GridScene() : scene(MakeOwned<TkpOffscreenScene>(nullptr, kSceneSide, kSceneSide)) {
    root = new TkpVisualObject(nullptr);
    root->SetBounds(0, 0, kSceneSide, kSceneSide);
    root->SetHitTest(false);
    scene->AddObject(root);
    for (int i = 0; i < kObjects; ++i) {
      auto *box = new TBenchBox(nullptr);
      box->SetBounds(2 + kPitch * static_cast<float>(i % kColumns),
                     2 + kPitch * static_cast<float>(i / kColumns), kSide, kSide);
      root->AddObject(box);
      rects.push_back(box->GetParentedRect());
    }
    for (int i = 0; i < 3; ++i)
      FullFrame();
  }
  void FullFrame() {
    scene->AddUpdateRect({0, 0, kSceneSide, kSceneSide});
    scene->Draw();
  }
  TOwned<TkpOffscreenScene> scene;
  TkpVisualObject *root = nullptr;
  std::vector<TkpRect> rects;
};

void BM_FullRepaint(benchmark::State &state) {
  GridScene grid;
  for (auto _ : state)
    grid.FullFrame();
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMicrosecond);

// A 64 x 64 area somewhere in the middle, as one changed object asks for.
void BM_DirtyRepaint64(benchmark::State &state) {
  GridScene grid;
  for (auto _ : state) {
    grid.scene->AddUpdateRect({480, 480, 544, 544});
    grid.scene->Draw();
  }
}
BENCHMARK(BM_DirtyRepaint64)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_DirtyRepaint64", "BM_FullRepaint", 0.05);

// The object under one point: the first one, so every object is asked (the last first).
constexpr TkpPoint kFirst{2 + 5, 2 + 5};

void BM_HitTest(benchmark::State &state) {
  GridScene grid;
  const TkpPoint at = kFirst;
  TkpVisualObject *found = nullptr;
  for (auto _ : state) {
    found = grid.root->ObjectByPoint(at.X, at.Y);
    benchmark::DoNotOptimize(found);
  }
  if (!found)
    state.SkipWithError("nothing found");
}
BENCHMARK(BM_HitTest)->Unit(benchmark::kMicrosecond);

// Baseline: the same point against the same rectangles, last first, in a plain array.
void BM_PlainRectLoop(benchmark::State &state) {
  GridScene grid;
  const TkpPoint at = kFirst;
  int found = -1;
  for (auto _ : state) {
    found = -1;
    for (int i = kObjects; i-- > 0;) {
      const TkpRect &r = grid.rects[static_cast<size_t>(i)];
      if (at.X > r.Left && at.X < r.Right && at.Y > r.Top && at.Y < r.Bottom) {
        found = i;
        break;
      }
    }
    benchmark::DoNotOptimize(found);
  }
}
BENCHMARK(BM_PlainRectLoop)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_HitTest", "BM_PlainRectLoop", 0);

// What one visual object without children costs: its size and the heap it takes.
void BM_VisualObjectMemory(benchmark::State &state) {
  constexpr int kCount = 20'000;
  double heap_per_object = 0;
  for (auto _ : state) {
    std::vector<TkpVisualObject *> objects;
    objects.reserve(kCount);
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kCount; ++i)
      objects.push_back(new TkpVisualObject(nullptr));
    heap_per_object = static_cast<double>(mallinfo2().uordblks - before) / kCount;
    for (TkpVisualObject *object : objects)
      object->Free();
  }
  state.counters["sizeof"] = sizeof(TkpVisualObject);
  state.counters["heap_bytes"] = heap_per_object;
}
BENCHMARK(BM_VisualObjectMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
