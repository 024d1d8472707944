// The GL device against OpenGL used directly for the same work in the same run (on llvmpipe
// where CI runs): textured, blended 8 x 8 quads streamed one draw per quad into a full-HD
// offscreen target, the same with rasterization discarded (the cost of a draw call), and a
// full-HD texture upload against one memcpy. Each iteration reports the best of seven runs.

#include "bench/ratio.h"
#include "platform/gpu/gl/bench/bench_support.h"
#include "platform/gpu/gl_driver.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace plat::gpu;

constexpr int kWidth = 1920, kHeight = 1080;
constexpr int kRuns = 7;
// Room for 65,535 vertices, that is 16,383 whole quads. The index buffer below holds 131,070 / 6 =
// 21,845 quads, so the two buffers fill up at different moments.
constexpr uint32_t kVertexBytes = 65535 * sizeof(Vertex); // the 3D canvas's buffers
constexpr uint32_t kIndexBytes = 131070 * sizeof(uint16_t);

// Opens the driver on the first call and keeps it for the rest of the program. The static owns it
// and callers only borrow the pointer. It is null when no driver could be opened, so callers test
// it before use.
Driver *GlDriver() {
  static const std::unique_ptr<Driver> driver = open_gl_driver();
  return driver.get();
}

// Quad i's four vertices, 8 x 8 pixels on a grid over the whole target.
std::vector<Vertex> Quads(int count) {
  std::vector<Vertex> v;
  v.reserve(static_cast<size_t>(count) * 4);
  // The grid has 240 columns and 135 rows. Quad 241 lands in column 1 of row 1, at (8, 8). After
  // 32,400 quads the grid starts again at the top left.
  for (int i = 0; i < count; ++i) {
    const float x = static_cast<float>(i % (kWidth / 8) * 8);
    const float y = static_cast<float>(i / (kWidth / 8) % (kHeight / 8) * 8);
    // The product wraps in unsigned arithmetic, and the shift leaves 24 bits of colour under a
    // fixed alpha of 0xC0. Quad 1 gives 0x9E3779B1, which becomes 0xC09E3779.
    const uint32_t color = 0xC0000000u | static_cast<uint32_t>(i * 2654435761u) >> 8;
    // The corners go round from top left to top right, bottom right and bottom left; the indices
    // in draw_quads rely on this order. Quad 0 spans -0.5 to 7.5 on both axes, and its texture
    // coordinates run from 0 to 1.
    for (auto [dx, dy] : {std::pair{0, 0}, {8, 0}, {8, 8}, {0, 8}})
      v.push_back({x + static_cast<float>(dx) - 0.5f, y + static_cast<float>(dy) - 0.5f, 0.5f, 0, 0,
                   -1, color, dx / 8.0f, dy / 8.0f});
  }
  return v;
}

// The best of kRuns runs, in seconds.
double Best(const std::function<void()> &run) {
  // Larger than any real run, so the first measurement replaces it. The minimum is kept because
  // disturbances from the rest of the machine only ever make a run longer.
  double best = 1e30;
  for (int r = 0; r < kRuns; ++r) {
    const auto start = std::chrono::steady_clock::now();
    run();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// The device set up as the 3D canvas draws a textured layer: canvas frame states, a linearly
// filtered texture modulating the vertex colour, depth test less or equal.
struct DeviceQuads {
  // When there is no driver or no device, the constructor leaves the device pointer null and sets
  // up nothing else. Whoever creates this object must check the pointer before calling draw_quads.
  DeviceQuads() {
    if (GlDriver())
      device = GlDriver()->create_device({DeviceKind::Extended, nullptr, kWidth, kHeight, 0});
    if (!device)
      return;
    Device &d = *device;
    Matrix projection;
    // Maps pixels to clip space with y pointing down: x = 0 goes to -1 and x = 1920 to 1, while y
    // = 0 goes to 1 and y = 1080 to -1. The offsets sit in the fourth row.
    projection.m[0][0] = 2.0f / kWidth;
    projection.m[1][1] = -2.0f / kHeight;
    projection.m[3][0] = -1;
    projection.m[3][1] = 1;
    d.set_transform(TransformKind::Projection, projection);
    d.set_render_state(RenderState::Lighting, 0u);
    d.set_render_state(RenderState::AlphaBlendEnable, 1u);
    d.set_render_state(RenderState::SrcBlend, Blend::SrcAlpha);
    d.set_render_state(RenderState::DestBlend, Blend::InvSrcAlpha);
    d.set_render_state(RenderState::AlphaTestEnable, 1u);
    d.set_render_state(RenderState::AlphaFunc, Compare::GreaterEqual);
    d.set_render_state(RenderState::AlphaRef, 1u);
    d.set_sampler_state(SamplerState::MagFilter, Filter::Linear);
    d.set_sampler_state(SamplerState::MinFilter, Filter::Linear);
    const TextureId texture = d.create_texture(8, 8, Alpha::Straight);
    // 64 texels fill the 8 x 8 texture; the 32 passed below is the length of one row in bytes, 8 *
    // 4.
    const std::vector<uint32_t> texels(64, 0xC0FFFFFFu);
    d.write_texture(texture, plat::IntRect::FromSize(0, 0, 8, 8), texels.data(), 32);
    d.set_texture(texture);
    vb = d.create_vertex_buffer(kVertexBytes);
    ib = d.create_index_buffer(kIndexBytes);
    d.set_vertex_buffer(vb);
    d.set_index_buffer(ib);
    d.clear(ClearFlags::Color | ClearFlags::Depth | ClearFlags::Stencil, 0xFF000000u, 1, 0);
  }

  // As the canvas streams geometry: append to both buffers, discard when full, one draw.
  void draw_quads(const std::vector<Vertex> &vertices) {
    // Two triangles that share the edge from the top right to the bottom left corner.
    static constexpr uint16_t kIndices[6] = {0, 1, 3, 3, 1, 2};
    constexpr uint32_t quad_bytes = 4 * sizeof(Vertex);
    Device &d = *device;
    // Steps by whole quads; fewer than four vertices left at the end are not drawn.
    for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
      // Appending writes behind the data that earlier draws may still be reading. When the next
      // quad no longer fits, the offset returns to 0 and the lock discards the old contents
      // instead. The offsets survive from call to call, and 20,000 quads are more than the vertex
      // buffer holds, so such a run discards at least once.
      LockMode vmode = LockMode::Append, imode = LockMode::Append;
      if (vertex_offset + quad_bytes > kVertexBytes)
        vertex_offset = 0, vmode = LockMode::Discard;
      if (index_offset + sizeof kIndices > kIndexBytes)
        index_offset = 0, imode = LockMode::Discard;
      std::memcpy(d.lock(vb, vertex_offset, quad_bytes, vmode), &vertices[q], quad_bytes);
      d.unlock(vb);
      std::memcpy(d.lock(ib, index_offset, sizeof kIndices, imode), kIndices, sizeof kIndices);
      d.unlock(ib);
      // The base vertex moves with the offset, so the same six indices serve every quad. The
      // second quad of a fresh buffer starts at vertex 4 and at index 12 / 2 = 6, and draws 4
      // vertices as 2 triangles.
      d.draw_indexed(Primitive::TriangleList, static_cast<int>(vertex_offset / sizeof(Vertex)), 0,
                     4, index_offset / 2, 2);
      vertex_offset += quad_bytes;
      index_offset += sizeof kIndices;
    }
    // Waits for the queued drawing, so that a timed run covers the work itself and not just its
    // submission.
    d.finish();
  }

  std::unique_ptr<Device> device;
  BufferId vb, ib;
  uint32_t vertex_offset = 0, index_offset = 0;
};

void BM_DeviceQuads(benchmark::State &state) {
  DeviceQuads quads;
  if (!quads.device) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const std::vector<Vertex> vertices = Quads(static_cast<int>(state.range(0)));
  bench::set_rasterizer_discard(*quads.device, state.range(1) != 0);
  quads.draw_quads(vertices); // compiles what the driver compiles on first use
  // Manual time: the iteration reports the best run rather than the time the loop really took.
  for (auto _ : state)
    state.SetIterationTime(Best([&] { quads.draw_quads(vertices); }));
}

void BM_RawGlQuads(benchmark::State &state) {
  bench::RawGlQuads raw(kWidth, kHeight);
  if (!raw.ok()) {
    state.SkipWithError("no OpenGL context");
    return;
  }
  const std::vector<Vertex> vertices = Quads(static_cast<int>(state.range(0)));
  raw.set_rasterizer_discard(state.range(1) != 0);
  // An untimed first round, as for the device, so that neither side is charged for first use.
  raw.draw_quads(vertices);
  for (auto _ : state)
    state.SetIterationTime(Best([&] { raw.draw_quads(vertices); }));
}

// Quads, rasterization discarded (0 or 1).
BENCHMARK(BM_DeviceQuads)
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({10000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// Sizes, iterations and time mode must equal those of BM_DeviceQuads for the comparison to hold.
BENCHMARK(BM_RawGlQuads)
    ->Args({10000, 0})
    ->Args({20000, 0})
    ->Args({10000, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
// The library appends arguments, iteration count and time mode to the name. Changing Iterations(3)
// above therefore changes these strings too.
TAMSEL_BENCH_RATIO("BM_DeviceQuads/10000/0/iterations:3/manual_time",
                   "BM_RawGlQuads/10000/0/iterations:3/manual_time", 1.5);
TAMSEL_BENCH_RATIO("BM_DeviceQuads/20000/0/iterations:3/manual_time",
                   "BM_RawGlQuads/20000/0/iterations:3/manual_time", 1.5);
TAMSEL_BENCH_RATIO("BM_DeviceQuads/10000/1/iterations:3/manual_time",
                   "BM_RawGlQuads/10000/1/iterations:3/manual_time", 0);

void BM_TextureUpload(benchmark::State &state) {
  std::unique_ptr<Device> device;
  // Nothing is drawn here, so a small target is enough.
  if (GlDriver())
    device = GlDriver()->create_device({DeviceKind::Extended, nullptr, 64, 64, 0});
  if (!device) {
    state.SkipWithError("no OpenGL device");
    return;
  }
  const TextureId texture = device->create_texture(kWidth, kHeight, Alpha::Premultiplied);
  const std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0x80402010u);
  const auto area = plat::IntRect::FromSize(0, 0, kWidth, kHeight);
  // One upload before the timing starts, which keeps first-use costs out of the measurement. A row
  // is 1920 * 4 = 7,680 bytes, the whole picture 8,294,400.
  device->write_texture(texture, area, pixels.data(), kWidth * 4);
  device->finish();
  for (auto _ : state)
    state.SetIterationTime(Best([&] {
      device->write_texture(texture, area, pixels.data(), kWidth * 4);
      // Without this wait the run could end while the upload is still pending.
      device->finish();
    }));
}
BENCHMARK(BM_TextureUpload)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextureMemcpy(benchmark::State &state) {
  const std::vector<uint32_t> pixels(static_cast<size_t>(kWidth) * kHeight, 0x80402010u);
  // Filled with zeros on construction, so its memory has been touched before the first timed copy.
  std::vector<uint32_t> copy(pixels.size());
  for (auto _ : state)
    state.SetIterationTime(Best([&] {
      std::memcpy(copy.data(), pixels.data(), pixels.size() * 4);
      benchmark::DoNotOptimize(copy.data());
      // Makes the compiler treat the copied bytes as read, so that it cannot drop the memcpy.
      benchmark::ClobberMemory();
    }));
}
BENCHMARK(BM_TextureMemcpy)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_TextureUpload/iterations:5/manual_time",
                   "BM_TextureMemcpy/iterations:5/manual_time", 1.5);

} // namespace
