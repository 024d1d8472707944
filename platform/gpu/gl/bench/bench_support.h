#pragma once
// Benchmark support: a minimal hand-written OpenGL loop, the baseline the GL device is measured
// against in the same run, and the device's rasterizer-discard switch. Not for use outside
// benchmarks.

#include "platform/gpu/device.h"

#include <memory>
#include <span>

namespace plat::gpu::bench {

// Its own context on the device's display, a target of the given size (BGRA colour, 24-bit depth,
// 8-bit stencil), one program taking the device's 36-byte vertices and modulating one linearly
// filtered 8 x 8 texture by the vertex colour, blending with source alpha, depth test less or
// equal; buffers as large as the 3D canvas's, written with glBufferSubData and orphaned when full.
class RawGlQuads {
public:
  RawGlQuads(int width, int height);
  ~RawGlQuads();
  RawGlQuads(const RawGlQuads &) = delete;
  RawGlQuads &operator=(const RawGlQuads &) = delete;

  bool ok() const { return m_impl != nullptr; }
  // One draw per quad of four vertices (indices 0, 1, 3, 3, 1, 2), then glFinish.
  void draw_quads(std::span<const Vertex> vertices);
  void set_rasterizer_discard(bool on);

private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Stops drawing before rasterization on a GL device, which leaves the cost of the draw calls;
// nothing for other back ends.
void set_rasterizer_discard(Device &device, bool on);

} // namespace plat::gpu::bench
