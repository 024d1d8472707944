// The device canvas drawing a launcher-like frame (a full-screen background quad and 200 textured
// 128 x 128 screen-pixel tiles) into a full-HD offscreen target, against the same quads drawn by
// the hand-written OpenGL loop in the same run (on llvmpipe where CI runs). Each iteration reports
// the best of seven frames.

#include "bench/ratio.h"
#include "platform/gpu/gl/bench/bench_support.h"
#include "scene3d/dv_bitmap.h"
#include "scene3d/dv_directx_canvas.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <span>
#include <vector>

namespace {

namespace gpu = plat::gpu;

constexpr int kWidth = 1920, kHeight = 1080, kTiles = 200, kTile = 128;
constexpr int kRuns = 7;

// The background, then the tiles on a grid with a gap, each a quad of four vertices.
std::vector<gpu::Vertex> Frame() {
  std::vector<gpu::Vertex> v;
  auto quad = [&](float x, float y, float w, float h, uint32_t color) {
    for (auto [dx, dy] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}})
      v.push_back({x + w * static_cast<float>(dx) - 0.5f, y + h * static_cast<float>(dy) - 0.5f, 0,
                   0, 0, 1, color, static_cast<float>(dx), static_cast<float>(dy)});
  };
  quad(0, 0, kWidth, kHeight, 0xFF303030);
  const int columns = kWidth / (kTile + 8);
  for (int i = 0; i < kTiles; ++i)
    quad(static_cast<float>(i % columns * (kTile + 8)),
         static_cast<float>(i / columns % (kHeight / (kTile + 8)) * (kTile + 8)), kTile, kTile,
         0xE0FFFFFF);
  return v;
}

double Best(const std::function<void()> &run) {
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

void BM_CanvasLauncherFrame(benchmark::State &state) {
  gpu::Driver *driver = dvCanvasDriver();
  if (!driver) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  TLocal<TdvDirectXCanvas> canvas(*driver, kWidth, kHeight);
  if (!canvas.Device()) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  TLocal<TdvBitmap> texture(8, 8);
  texture.Clear(0xFFFFFFFF);
  std::vector<TdvColorVertex> quads;
  for (const gpu::Vertex &v : Frame())
    quads.push_back({v.x, v.y, v.z, v.nx, v.ny, v.nz, v.color, v.u, v.v});
  static constexpr uint16_t kIndices[] = {0, 1, 3, 3, 1, 2};
  bool first = true;
  auto frame = [&] {
    canvas.ResetScene();
    if (!canvas.BeginScene())
      return;
    if (first) // once, as the baseline loop never clears
      canvas.Clear(0xFF000000);
    first = false;
    canvas.SetState(dvStateScreenMatrix);
    canvas.SetState(dvStateZTestOn);
    canvas.SetState(dvStateFilterLinear);
    canvas.SetState(dvStateCullNone);
    canvas.Material()->SetLighting(false);
    canvas.Material()->SetTexture(&texture);
    for (size_t q = 0; q < quads.size(); q += 4) // one draw a tile, as the layers draw them
      canvas.FillTriangles(std::span<const TdvColorVertex>(&quads[q], 4), kIndices, 1);
    canvas.EndScene();
    canvas.Device()->finish();
  };
  frame(); // compiles what the driver compiles on first use
  // The frame must really be drawn: the background beside the grid and a tile over it.
  std::vector<uint32_t> bits(static_cast<size_t>(kWidth) * kHeight);
  canvas.CopyToBits(bits.data());
  if (bits[5 * kWidth + 1910] != 0xFF303030u || (bits[10 * kWidth + 10] & 0xFF) < 0xD0) {
    state.SkipWithError("the canvas did not draw the frame");
    return;
  }
  for (auto _ : state)
    state.SetIterationTime(Best(frame));
}

void BM_RawGlLauncherFrame(benchmark::State &state) {
  gpu::bench::RawGlQuads raw(kWidth, kHeight);
  if (!raw.ok()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const std::vector<gpu::Vertex> quads = Frame();
  raw.draw_quads(quads);
  for (auto _ : state)
    state.SetIterationTime(Best([&] { raw.draw_quads(quads); }));
}

BENCHMARK(BM_CanvasLauncherFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawGlLauncherFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_CanvasLauncherFrame/iterations:3/manual_time",
                   "BM_RawGlLauncherFrame/iterations:3/manual_time", 1.5);

} // namespace
