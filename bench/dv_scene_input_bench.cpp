// A mouse move over a scene of 1,000 pickable screen-pixel boxes, the hover changing from one box
// to another on every move (leave, enter and the move itself), against a plain loop of the same
// ray-box tests over the same matrices: the ray of the point, each box's inverse matrix, its six
// faces. Headless forms on the recording driver's count-only mode.

#include "bench/ratio.h"
#include "forms/application.h"
#include "forms/form.h"
#include "forms/forms_classes.h"
#include "platform/event_loop.h"
#include "platform/gpu/recording_device.h"
#include "platform/headless/headless_window_system.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_position.h"
#include "scene3d/dv_scene_window.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kColumns = 40, kRows = 25, kPitch = 20, kSide = 16;

class TBenchScene : public TdvScene {
public:
  using TdvScene::MouseMove;
  using TdvScene::TdvScene;
};

// 1,000 boxes of 16 pixels on a 20-pixel grid filling an 800 x 500 scene.
struct BoxScene {
  BoxScene() {
    driver.recording().set_count_only(true);
    dvSetCanvasDriver(&driver);
    dvSetDefaultCanvasClass(&dvNewDirectXCanvas);
    app.SetWindowSystem(&screen);
    RegisterFormsClasses();
    form = CreateNew<TForm>(&app);
    form->SetBounds(0, 0, kColumns * kPitch, kRows * kPitch);
    scene = new TBenchScene(form);
    scene->SetBounds(0, 0, kColumns * kPitch, kRows * kPitch);
    scene->SetParent(form);
    form->Show();
    loop.process_messages();
    auto *root = new TdvDummy(scene);
    root->SetScreenPixel(true);
    scene->AddObject(root);
    for (int i = 0; i < kColumns * kRows; ++i) {
      auto *box = new TdvProxyObject(scene);
      box->SetParent(root);
      box->SetScreenPixel(true);
      box->Position()->SetPoint({static_cast<float>(i % kColumns * kPitch + kPitch / 2),
                                 static_cast<float>(i / kColumns * kPitch + kPitch / 2), 0});
      box->SetWidth(kSide);
      box->SetHeight(kSide);
      box->SetDepth(kSide);
      boxes.push_back(box);
    }
  }
  ~BoxScene() {
    form->Free();
    loop.process_messages();
    dvSetCanvasDriver(nullptr);
  }
  plat::gpu::RecordingDriver driver;
  plat::EventLoop loop;
  plat::HeadlessWindowSystem screen{loop};
  TLocal<TApplication> app{nullptr};
  TForm *form = nullptr;
  TBenchScene *scene = nullptr;
  std::vector<TdvVisualObject *> boxes;
};

// Two points over two boxes in the middle of the scene, taken in turn.
constexpr int kAX = 390, kAY = 250, kBX = 410, kBY = 250;

void BM_MouseMoveOver1000Objects(benchmark::State &state) {
  BoxScene boxes;
  if (!boxes.scene->Canvas()) {
    state.SkipWithError("no canvas");
    return;
  }
  bool at_a = false;
  for (auto _ : state) {
    at_a = !at_a;
    boxes.scene->MouseMove({}, at_a ? kAX : kBX, at_a ? kAY : kBY);
  }
  if (!boxes.scene->Hovered())
    state.SkipWithError("nothing hovered");
}
BENCHMARK(BM_MouseMoveOver1000Objects)->Unit(benchmark::kMicrosecond);

// Baseline: the ray of the point against every box, as the pick tries a box: the ray into the
// box's space by its inverse matrix, then its six faces.
bool HitsBox(const TdvVector &pos, const TdvVector &dir, float side) {
  static constexpr std::array<TdvVector, 6> kNormals{
      {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, 0, 0, 0}, {0, -1, 0, 0}, {0, 0, -1, 0}}};
  for (const TdvVector &n : kNormals) {
    const float along = dvVectorDotProduct(n, dir);
    if (!(along > 0))
      continue;
    const float t = -(dvVectorDotProduct(n, pos) + side / 2) / along;
    const TdvVector p = dvVectorCombine(pos, dir, t);
    if (std::fabs(p.X) <= 0.501f * side && std::fabs(p.Y) <= 0.501f * side &&
        std::fabs(p.Z) <= 0.501f * side && t > 0)
      return true;
  }
  return false;
}

void BM_PlainRayBoxLoopOver1000(benchmark::State &state) {
  BoxScene boxes;
  TdvCanvas *canvas = boxes.scene->Canvas();
  if (!canvas) {
    state.SkipWithError("no canvas");
    return;
  }
  bool at_a = false;
  int found = -1;
  for (auto _ : state) {
    at_a = !at_a;
    TdvVector ray_pos, ray_dir;
    canvas->Pick(true, at_a ? kAX : kBX, at_a ? kAY : kBY, ray_pos, ray_dir);
    ray_pos.W = 1;
    ray_dir.W = 0;
    found = -1;
    for (int i = static_cast<int>(boxes.boxes.size()); i-- > 0;) {
      TdvMatrix inverse = boxes.boxes[static_cast<size_t>(i)]->GetAbsoluteMatrix();
      dvInvertMatrix(inverse);
      const TdvVector pos = dvVectorTransform(ray_pos, inverse);
      const TdvVector dir = dvVectorNormalize(dvVectorTransform(ray_dir, inverse));
      if (HitsBox(pos, dir, kSide) && found < 0)
        found = i;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found < 0)
    state.SkipWithError("nothing found");
}
BENCHMARK(BM_PlainRayBoxLoopOver1000)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_MouseMoveOver1000Objects", "BM_PlainRayBoxLoopOver1000", 3.0);

} // namespace
