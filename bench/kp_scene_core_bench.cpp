// The scene core: one step of the animation clock over 10,000 running float animations against
// a plain loop making the same easing calls and writes; building and freeing trees of 1,000 and
// 100,000 objects, per object; and the memory of an object without children.

#include "bench/ratio.h"
#include "forms/application.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "vector/core/kp_animation.h"
#include "vector/core/kp_animations.h"
#include "vector/core/kp_object.h"
#include "vector/core/kp_offscreen_scene.h"
#include "vector/graphics/kp_easing.h"

#include <malloc.h>

#include <vector>

namespace {

constexpr int kAnimations = 10'000;

// A manual clock and loop for the duration of a benchmark.
struct ManualLoop {
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  plat::EventLoop loop;
};

// The easing of animation I: linear for all, or the eleven curves in turn.
TkpInterpolationType Easing(bool mixed, int i) {
  return mixed ? static_cast<TkpInterpolationType>(i % 11) : plInterpolationLinear;
}

// 10,000 hosted objects, each running a looping float animation of its TagFloat.
struct AnimatedScene {
  explicit AnimatedScene(bool mixed) : scene(MakeOwned<TkpOffscreenScene>(nullptr)) {
    for (int i = 0; i < kAnimations; ++i) {
      auto *object = new TkpObject(nullptr);
      scene->AddObject(object);
      auto *animation = new TkpFloatAnimation(object);
      object->AddObject(animation);
      animation->SetPropertyName("TagFloat");
      animation->SetStartValue(0);
      animation->SetStopValue(static_cast<float>(i));
      animation->SetDuration(3600);
      animation->SetLoop(true);
      animation->SetInterpolation(Easing(mixed, i));
      animation->Start();
      objects.push_back(object);
    }
  }
  ~AnimatedScene() {
    scene.reset();
    FreeAniThread();
  }
  TOwned<TkpOffscreenScene> scene;
  std::vector<TkpObject *> objects;
};

// Argument 0: every animation linear (AnimateFloat's default); 1: the eleven curves in turn.
void BM_AnimationClockStep(benchmark::State &state) {
  ManualLoop manual;
  AnimatedScene animated(state.range(0) != 0);
  TkpAniThread *clock = AniThread();
  for (auto _ : state) {
    manual.clock.advance(plat::Millis(33));
    clock->Step();
  }
  benchmark::DoNotOptimize(animated.objects.back()->TagFloat());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_AnimationClockStep)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Baseline: the same progress and easing calls and float write per object, from a plain array
// of states.
void BM_PlainAnimationLoop(benchmark::State &state) {
  ManualLoop manual;
  const bool mixed = state.range(0) != 0;
  AnimatedScene animated(mixed); // the same objects, so the same fields are written
  struct Plain {
    TkpObject *object;
    double current;
    float start, stop, duration;
    TkpInterpolationType easing;
  };
  std::vector<Plain> plain;
  for (int i = 0; i < kAnimations; ++i)
    plain.push_back({animated.objects[static_cast<size_t>(i)], 0, 0, static_cast<float>(i), 3600,
                     Easing(mixed, i)});
  for (auto _ : state) {
    for (Plain &p : plain) {
      p.current += 0.033;
      const double t = plInterpolateByType(p.easing, p.current, 0, 1, p.duration, plAnimationIn);
      p.object->SetTagFloat(plInterpolateSingle(p.start, p.stop, static_cast<float>(t)));
    }
  }
  benchmark::DoNotOptimize(animated.objects.back()->TagFloat());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_PlainAnimationLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_AnimationClockStep/0", "BM_PlainAnimationLoop/0", 3.0);
TAMSEL_BENCH_RATIO("BM_AnimationClockStep/1", "BM_PlainAnimationLoop/1", 3.0);

// A tree of Count objects, ten children per object, made depth first as a stream reader makes
// it: the root owns every object.
TkpObject *BuildTree(int count) {
  auto *root = new TkpObject(nullptr);
  int made = 1;
  std::vector<TkpObject *> stack{root};
  while (made < count && !stack.empty()) {
    TkpObject *parent = stack.back();
    if (parent->ChildrenCount() == 10) {
      stack.pop_back();
      continue;
    }
    auto *child = new TkpObject(root);
    parent->AddObject(child);
    ++made;
    stack.push_back(child);
    if (stack.size() > 6) // six levels: 1 + 10 + ... + 10^5 > 100,000
      stack.pop_back();
  }
  return root;
}

// Each iteration builds and frees 100,000 objects: as 100 trees of 1,000, or one of 100,000.
void BM_BuildAndFreeTrees(benchmark::State &state) {
  const int size = static_cast<int>(state.range(0));
  const int trees = 100'000 / size;
  for (auto _ : state)
    for (int i = 0; i < trees; ++i)
      BuildTree(size)->Free();
  state.SetItemsProcessed(state.iterations() * 100'000);
}
BENCHMARK(BM_BuildAndFreeTrees)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_BuildAndFreeTrees/100000", "BM_BuildAndFreeTrees/1000", 2.0);

// What one object without children costs: its own size, and the heap it takes with everything
// it registers (the toolkit's list of live objects).
void BM_ObjectMemory(benchmark::State &state) {
  constexpr int kObjects = 100'000;
  double heap_per_object = 0;
  for (auto _ : state) {
    std::vector<TkpObject *> objects;
    objects.reserve(kObjects);
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < kObjects; ++i)
      objects.push_back(new TkpObject(nullptr));
    heap_per_object = static_cast<double>(mallinfo2().uordblks - before) / kObjects;
    for (TkpObject *object : objects)
      object->Free();
  }
  state.counters["sizeof"] = sizeof(TkpObject);
  state.counters["heap_bytes"] = heap_per_object;
}
BENCHMARK(BM_ObjectMemory)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
