// Reading the 3D mesh's stored forms: the binary "Mesh" block against one memcpy of its bytes,
// and the Points text against std::from_chars over the same numbers.

#include "bench/ratio.h"
#include "rtl/streams.h"
#include "scene3d/dv_mesh_data.h"
#include "scene3d/dv_text.h"

#include <charconv>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kVertices = 100'000;

// 100,000 vertices over a 1000-unit cube and 100,000 triangles.
const TdvMeshData &Mesh() {
  static TLocal<TdvMeshData> mesh;
  if (mesh.Vertices().empty()) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> coordinate(-500, 500), unit(0, 1);
    for (int i = 0; i < kVertices; ++i)
      mesh.Vertices().push_back({coordinate(random), coordinate(random), coordinate(random), 0, 0,
                                 1, unit(random), unit(random)});
    for (int i = 0; i < 3 * kVertices; ++i)
      mesh.Indices().push_back(static_cast<uint16_t>(static_cast<uint32_t>(i) * 7919u));
  }
  return mesh;
}

const std::vector<uint8_t> &Block() {
  static const std::vector<uint8_t> block = [] {
    TMemoryStream stream;
    Mesh().WriteMesh(stream);
    return std::vector<uint8_t>(stream.Bytes().begin(), stream.Bytes().end());
  }();
  return block;
}

// Baseline: the block's bytes copied once into a buffer that is already there.
void BM_MeshBlockMemcpy(benchmark::State &state) {
  std::vector<uint8_t> target(Block().size(), 1);
  for (auto _ : state) {
    std::memcpy(target.data(), Block().data(), Block().size());
    benchmark::DoNotOptimize(target.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Block().size()));
}
BENCHMARK(BM_MeshBlockMemcpy)->Unit(benchmark::kMicrosecond);

// Reading into a mesh that already holds a mesh of that size, as a reload does.
void BM_MeshBlockRead(benchmark::State &state) {
  TBytesStream stream(Block());
  TLocal<TdvMeshData> mesh;
  for (auto _ : state) {
    stream.SetPosition(0);
    if (!mesh.ReadMesh(stream))
      state.SkipWithError("the block did not read");
    benchmark::DoNotOptimize(mesh.Vertices().data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Block().size()));
}
BENCHMARK(BM_MeshBlockRead)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_MeshBlockRead", "BM_MeshBlockMemcpy", 2.0);

// The Points text of the mesh, as the getter writes it.
const WideString &PointsText() {
  static const WideString text = Mesh().Points();
  return text;
}

// Baseline: std::from_chars over the same numbers, already ASCII, into floats that are already
// there.
void BM_MeshPointsFromChars(benchmark::State &state) {
  const std::string ascii(PointsText().begin(), PointsText().end());
  std::vector<float> numbers(3 * kVertices);
  for (auto _ : state) {
    const char *p = ascii.data(), *end = p + ascii.size();
    size_t n = 0;
    while (p < end && n < numbers.size()) {
      while (p < end && *p == ' ')
        ++p;
      if (p == end)
        break;
      p = std::from_chars(p, end, numbers[n++]).ptr;
    }
    benchmark::DoNotOptimize(numbers.data());
    benchmark::ClobberMemory();
  }
  state.counters["numbers"] = 3.0 * kVertices;
}
BENCHMARK(BM_MeshPointsFromChars)->Unit(benchmark::kMicrosecond);

void BM_MeshPointsText(benchmark::State &state) {
  TLocal<TdvMeshData> mesh;
  mesh.Assign(&Mesh());
  for (auto _ : state) {
    mesh.SetPoints(PointsText());
    benchmark::DoNotOptimize(mesh.Vertices().data());
  }
  if (mesh.Vertices().size() != static_cast<size_t>(kVertices))
    state.SkipWithError("the text did not read");
}
BENCHMARK(BM_MeshPointsText)->Unit(benchmark::kMicrosecond);

TAMSEL_BENCH_RATIO("BM_MeshPointsText", "BM_MeshPointsFromChars", 2.0);

} // namespace
