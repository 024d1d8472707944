// 3D shapes on the recording driver (count-only, so only our side of a frame is timed):
//   - a 100-character extruded text drawn every frame, with its flattened outline kept and laid
//     out afresh each frame, against a prepared mesh of the same triangle count;
//   - generating the sphere and the rounded cube against copying their finished tables into a
//     mesh, as every new shape does.

#include "bench/ratio.h"
#include "platform/gpu/recording_device.h"
#include "scene3d/dv_directx_canvas.h"
#include "scene3d/dv_extruded.h"
#include "scene3d/dv_font.h"
#include "scene3d/dv_mesh_shapes_tables.h"
#include "scene3d/dv_shape.h"

#include <random>

namespace {

namespace gpu = plat::gpu;

const WideString kText =
    u"The quick brown fox jumps over the lazy dog while five boxing wizards jump quickly "
    u"and sphinx of bla";

// A canvas on the recording driver and a text of 100 characters on it.
struct TextFrame {
  gpu::RecordingDriver driver;
  TLocal<TdvDirectXCanvas> canvas{driver, 800, 600};
  TLocal<TdvText3D> text{nullptr};

  TextFrame() {
    text.SetCanvas(&canvas);
    text.SetSizeNoChange(30, 3, 0.3f);
    text.SetWordWrap(false);
    text.SetText(kText);
  }
  void Draw(TdvVisualObject &object) {
    canvas.ResetScene();
    if (canvas.BeginScene()) {
      object.PaintOn(canvas);
      canvas.EndScene();
    }
  }
};

// The triangles and vertices one frame of the text sends to the device.
std::pair<uint64_t, uint64_t> TextFrameSize() {
  TextFrame frame;
  frame.Draw(frame.text);
  uint64_t triangles = 0, vertices = 0;
  for (const auto *draw : frame.driver.recording().all<gpu::DrawRecord>()) {
    triangles += draw->primitive_count;
    vertices += draw->vertex_count;
  }
  return {triangles, vertices};
}

// Baseline: a mesh of the text's triangle count drawn as one object.
void BM_PreparedMeshOfTheTextsTriangles(benchmark::State &state) {
  const auto [triangles, vertices] = TextFrameSize();
  TextFrame frame;
  frame.driver.recording().set_count_only(true);
  TLocal<TdvMesh> mesh(nullptr);
  mesh.SetCanvas(&frame.canvas);
  std::mt19937 random(3);
  std::uniform_real_distribution<float> at(-0.5f, 0.5f);
  const uint64_t count = std::min<uint64_t>(std::max<uint64_t>(vertices, 3), 65535);
  for (uint64_t i = 0; i < count; ++i)
    mesh.Data()->Vertices().push_back({at(random), at(random), at(random), 0, 0, 1, 0, 0});
  for (uint64_t i = 0; i < 3 * triangles; ++i)
    mesh.Data()->Indices().push_back(static_cast<uint16_t>(i * 7919 % count));
  for (auto _ : state)
    frame.Draw(mesh);
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_PreparedMeshOfTheTextsTriangles)->Unit(benchmark::kMicrosecond);

void BM_ExtrudedTextKeptOutline(benchmark::State &state) {
  TextFrame frame;
  frame.driver.recording().set_count_only(true);
  for (auto _ : state)
    frame.Draw(frame.text);
}
BENCHMARK(BM_ExtrudedTextKeptOutline)->Unit(benchmark::kMicrosecond);

void BM_ExtrudedTextLaidOutEachFrame(benchmark::State &state) {
  TextFrame frame;
  frame.driver.recording().set_count_only(true);
  for (auto _ : state) {
    frame.text.ForgetOutline();
    frame.Draw(frame.text);
  }
}
BENCHMARK(BM_ExtrudedTextLaidOutEachFrame)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_ExtrudedTextKeptOutline", "BM_PreparedMeshOfTheTextsTriangles", 3.0);
TAMSEL_BENCH_RATIO("BM_ExtrudedTextLaidOutEachFrame", "BM_PreparedMeshOfTheTextsTriangles", 0);

// --- built-in meshes ---------------------------------------------------------------------------

void CopyInto(TdvMeshData &mesh, const TdvMeshTable &table) {
  mesh.Vertices().assign(table.vertices.begin(), table.vertices.end());
  mesh.Indices().assign(table.indices.begin(), table.indices.end());
}

template <TdvBuiltInMesh Kind> void BM_CopyMesh(benchmark::State &state) {
  const TdvMeshTable &table = dvBuiltInMeshTable(Kind);
  TLocal<TdvMeshData> mesh;
  for (auto _ : state) {
    CopyInto(mesh, table);
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
}

template <TdvMeshTable (*Make)()> void BM_GenerateMesh(benchmark::State &state) {
  TLocal<TdvMeshData> mesh;
  for (auto _ : state) {
    CopyInto(mesh, Make());
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
}

BENCHMARK(BM_CopyMesh<TdvBuiltInMesh::Sphere>)->Name("BM_CopySphere");
BENCHMARK(BM_GenerateMesh<&dvMakeSphereMesh>)->Name("BM_GenerateSphere");
BENCHMARK(BM_CopyMesh<TdvBuiltInMesh::RoundCube>)->Name("BM_CopyRoundCube");
BENCHMARK(BM_GenerateMesh<&dvMakeRoundCubeMesh>)->Name("BM_GenerateRoundCube");
TAMSEL_BENCH_RATIO("BM_GenerateSphere", "BM_CopySphere", 0);
TAMSEL_BENCH_RATIO("BM_GenerateRoundCube", "BM_CopyRoundCube", 0);

} // namespace
