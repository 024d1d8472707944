// The 3D animation timer: one step over 10,000 running float animations with the quintic in-out
// curve (the launcher's page slide), each writing a plain float property of its own object,
// against a plain loop making the same easing calls and writes.

#include "bench/ratio.h"
#include "platform/clock.h"
#include "platform/event_loop.h"
#include "rtl/class_builder.h"
#include "scene3d/dv_animations.h"
#include "tests/support/dv_test_scene.h"
#include "vector/graphics/kp_easing.h"

#include <vector>

// An object with one plain float property.
class TdvBenchTarget : public TdvObject {
  TAMSEL_CLASS(TdvBenchTarget, TdvObject)
public:
  using TdvObject::TdvObject;
  float Value() const { return m_value; }
  void SetValue(float value) { m_value = value; }

private:
  float m_value = 0;
};

TAMSEL_PUBLISH(TdvBenchTarget, b) { b.Float("Value", &Self::Value, &Self::SetValue); }

namespace {

constexpr int kAnimations = 10'000;

// A manual clock and loop for the duration of a benchmark.
struct ManualLoop {
  plat::ManualClock clock;
  plat::ScopedClock scoped{clock};
  plat::EventLoop loop;
};

// 10,000 roots of a scene, each running a looping float animation of its Value.
struct AnimatedScene {
  AnimatedScene() {
    for (int i = 0; i < kAnimations; ++i) {
      auto *object = new TdvBenchTarget(&scene);
      scene.AddObject(object);
      auto *animation = new TdvFloatAnimation(object);
      animation->SetParent(object);
      animation->SetPropertyName("Value");
      animation->SetStartValue(0);
      animation->SetStopValue(static_cast<float>(i));
      animation->SetDuration(3600);
      animation->SetLoop(true);
      animation->SetAnimationType(plAnimationInOut);
      animation->SetInterpolation(plInterpolationQuintic);
      animation->Start();
      objects.push_back(object);
    }
  }
  ~AnimatedScene() { dvFreeAniThread(); }
  TLocal<TdvTestScene> scene{nullptr};
  std::vector<TdvBenchTarget *> objects;
};

void BM_DvAnimationTimerStep(benchmark::State &state) {
  ManualLoop manual;
  AnimatedScene animated;
  TdvAniThread *timer = dvAniThread();
  for (auto _ : state) {
    manual.clock.advance(plat::Millis(25));
    timer->Step();
  }
  benchmark::DoNotOptimize(animated.objects.back()->Value());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_DvAnimationTimerStep)->Unit(benchmark::kMicrosecond);

// Baseline: the same progress, easing call and float write per object, from a plain array of
// states.
void BM_DvPlainAnimationLoop(benchmark::State &state) {
  ManualLoop manual;
  AnimatedScene animated; // the same objects, so the same fields are written
  struct Plain {
    TdvBenchTarget *object;
    double current;
    float start, stop, duration;
  };
  std::vector<Plain> plain;
  for (int i = 0; i < kAnimations; ++i)
    plain.push_back({animated.objects[static_cast<size_t>(i)], 0, 0, static_cast<float>(i), 3600});
  for (auto _ : state) {
    for (Plain &p : plain) {
      p.current += 0.025;
      const double t = plInterpolateByType(plInterpolationQuintic, p.current, 0, 1, p.duration,
                                           plAnimationInOut);
      p.object->SetValue(plInterpolateSingle(p.start, p.stop, static_cast<float>(t)));
    }
  }
  benchmark::DoNotOptimize(animated.objects.back()->Value());
  state.SetItemsProcessed(state.iterations() * kAnimations);
}
BENCHMARK(BM_DvPlainAnimationLoop)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_DvAnimationTimerStep", "BM_DvPlainAnimationLoop", 3.0);

} // namespace
