// The 3D object tree: the matrix work of a tree of 100 x 100 objects after its root moved,
// against 10,000 plain 4 x 4 multiplies; the whole next frame of 10,000 boxes on the recording
// driver's count-only mode; and picking one ray among 10,000 boxes against a plain loop of the
// same ray-box tests.

#include "bench/ratio.h"
#include "platform/gpu/recording_device.h"
#include "scene3d/dv_dummy_proxy.h"
#include "scene3d/dv_math.h"
#include "scene3d/dv_position.h"
#include "tests/support/dv_test_scene.h"
#include "tests/support/recording_canvas.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kSide = 100; // 100 children of the root, 100 children each

// A root with 100 children of 100 children each; every object in Objects, the root first.
struct Tree {
  explicit Tree(TdvTestScene *scene = nullptr) {
    root = new TdvVisualObject(scene);
    objects.push_back(root);
    for (int i = 0; i < kSide; ++i) {
      auto *branch = new TdvVisualObject(scene);
      branch->Position()->SetPoint({static_cast<float>(i), 0, 0});
      root->AddObject(branch);
      objects.push_back(branch);
      for (int j = 0; j < kSide; ++j) {
        auto *leaf = new TdvVisualObject(scene);
        leaf->Position()->SetPoint({0, static_cast<float>(j), 1});
        branch->AddObject(leaf);
        objects.push_back(leaf);
      }
    }
  }
  ~Tree() {
    if (!root->Owner())
      root->Free();
  }
  TdvVisualObject *root;
  std::vector<TdvVisualObject *> objects;
};

void BM_PlainMultiplies(benchmark::State &state) {
  std::vector<TdvMatrix> locals(kSide * kSide);
  for (size_t i = 0; i < locals.size(); ++i)
    locals[i].m[3][0] = static_cast<float>(i);
  TdvMatrix parent;
  for (auto _ : state) {
    parent.m[3][1] += 1;
    for (const TdvMatrix &local : locals) {
      TdvMatrix m = dvMatrixMultiply(local, parent);
      benchmark::DoNotOptimize(m);
    }
  }
}
BENCHMARK(BM_PlainMultiplies)->Unit(benchmark::kMicrosecond);

void BM_TreeMatricesAfterMovingTheRoot(benchmark::State &state) {
  Tree tree;
  float x = 0;
  for (auto _ : state) {
    tree.root->Position()->SetX(x += 1);
    for (TdvVisualObject *object : tree.objects) {
      TdvMatrix m = object->GetAbsoluteMatrix();
      benchmark::DoNotOptimize(m);
    }
  }
}
BENCHMARK(BM_TreeMatricesAfterMovingTheRoot)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_TreeMatricesAfterMovingTheRoot", "BM_PlainMultiplies", 2.0);

// A box that draws itself as one filled cube.
class TBenchBox : public TdvProxyObject {
public:
  using TdvProxyObject::TdvProxyObject;
  void Paint() override { Canvas()->FillCube({0, 0, 0}, {1, 1, 1}, GetAbsoluteOpacity()); }
};

// 10,000 boxes on a 100 x 100 grid in front of the eye, each 0.5 units on a side.
struct BoxScene {
  BoxScene() : canvas(driver, 800, 600) {
    driver.recording().set_count_only(true);
    scene.SetCanvas(&canvas);
    root = new TdvVisualObject(&scene);
    root->SetHitTest(false);
    scene.AddObject(root);
    for (int i = 0; i < kSide * kSide; ++i) {
      auto *box = new TBenchBox(&scene);
      const TdvPoint at{static_cast<float>(i % kSide) - 50, static_cast<float>(i / kSide) - 50,
                        -200};
      box->Position()->SetPoint(at);
      box->SetSizeNoChange(0.5f, 0.5f, 0.5f);
      root->AddObject(box);
      centres.push_back(at);
    }
    scene.Draw();
  }
  plat::gpu::RecordingDriver driver;
  TLocal<TdvRecordingCanvas> canvas;
  TLocal<TdvTestScene> scene{nullptr};
  TdvVisualObject *root = nullptr;
  std::vector<TdvPoint> centres;
};

void BM_NextFrameOf10000Boxes(benchmark::State &state) {
  BoxScene boxes;
  float x = 0;
  for (auto _ : state) {
    boxes.root->Position()->SetX(x = x == 0 ? 0.001f : 0);
    boxes.scene.Draw();
  }
}
BENCHMARK(BM_NextFrameOf10000Boxes)->Unit(benchmark::kMillisecond);

// The ray through the window's centre meets the box at (0, 0, -200) only; every box is asked.
void BM_PickOneRayAmong10000(benchmark::State &state) {
  BoxScene boxes;
  TdvVisualObject *found = nullptr;
  for (auto _ : state) {
    float distance = 1e9f;
    found = boxes.root->FindObjectAt(400, 300, false, distance);
    benchmark::DoNotOptimize(found);
  }
  if (!found)
    state.SkipWithError("nothing found");
}
BENCHMARK(BM_PickOneRayAmong10000)->Unit(benchmark::kMicrosecond);

// Baseline: the same ray against the same boxes, each tried by its six faces as the proxy does.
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

void BM_PlainRayBoxLoop(benchmark::State &state) {
  BoxScene boxes;
  TdvVector ray_pos, ray_dir;
  boxes.canvas.Pick(false, 400, 300, ray_pos, ray_dir);
  int found = -1;
  for (auto _ : state) {
    found = -1;
    for (int i = static_cast<int>(boxes.centres.size()); i-- > 0;) {
      const TdvPoint &c = boxes.centres[static_cast<size_t>(i)];
      const TdvVector local{ray_pos.X - c.X, ray_pos.Y - c.Y, ray_pos.Z - c.Z, 1};
      if (HitsBox(local, ray_dir, 0.5f))
        found = i;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found < 0)
    state.SkipWithError("nothing found");
}
BENCHMARK(BM_PlainRayBoxLoop)->Unit(benchmark::kMicrosecond);
TAMSEL_BENCH_RATIO("BM_PickOneRayAmong10000", "BM_PlainRayBoxLoop", 0);

} // namespace
