#pragma once
// Shared helpers of the GPU device tests: the process's one GL driver, a pixel projection,
// geometry streamed through dynamic buffers as the 3D canvas streams it, and read-backs.

#include "platform/gpu/device.h"
#include "platform/gpu/gl_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace gpu_test {

using namespace plat::gpu;

// One driver per test process: its EGL display stays for the life of the process.
inline Driver *GlDriver() {
  static const std::unique_ptr<Driver> driver = open_gl_driver();
  return driver.get();
}

// Pixel coordinates (y down) onto the target, z kept as depth: (x, y, z) lands on pixel (x, y).
inline Matrix PixelProjection(int width, int height) {
  Matrix m;
  m.m[0][0] = 2.0f / static_cast<float>(width);
  m.m[1][1] = -2.0f / static_cast<float>(height);
  m.m[3][0] = -1;
  m.m[3][1] = 1;
  return m;
}

// The right-handed perspective of the 3D engine (field of view in radians, vertical).
inline Matrix PerspectiveFovRH(float fov, float aspect, float zn, float zf) {
  const float y = 1.0f / std::tan(fov / 2);
  Matrix m;
  m.m[0][0] = y / aspect;
  m.m[1][1] = y;
  m.m[2][2] = zf / (zn - zf);
  m.m[2][3] = -1;
  m.m[3][2] = zn * zf / (zn - zf);
  m.m[3][3] = 0;
  return m;
}

inline Vertex V(float x, float y, float z, uint32_t color, float u = 0, float v = 0,
                Vector3 normal = {0, 0, -1}) {
  return {x, y, z, normal.x, normal.y, normal.z, color, u, v};
}

// Geometry through one pair of dynamic buffers, appended until full, then discarded.
class Stream {
public:
  explicit Stream(Device &device, uint32_t vertices = 4096, uint32_t indices = 8192)
      : m_device(device), m_vb(device.create_vertex_buffer(vertices * sizeof(Vertex))),
        m_ib(device.create_index_buffer(indices * sizeof(uint16_t))) {}

  bool draw(Primitive primitive, std::span<const Vertex> vertices,
            std::span<const uint16_t> indices) {
    const auto vbytes = static_cast<uint32_t>(vertices.size_bytes());
    const auto ibytes = static_cast<uint32_t>(indices.size_bytes());
    if (!place(m_vb, m_voffset, vertices.data(), vbytes) ||
        !place(m_ib, m_ioffset, indices.data(), ibytes))
      return false;
    m_device.set_vertex_buffer(m_vb);
    m_device.set_index_buffer(m_ib);
    const uint32_t per = primitive == Primitive::LineList ? 2 : 3;
    const bool drawn =
        m_device.draw_indexed(primitive, static_cast<int>(m_voffset / sizeof(Vertex)), 0,
                              static_cast<uint32_t>(vertices.size()), m_ioffset / 2,
                              static_cast<uint32_t>(indices.size() / per));
    m_voffset += vbytes;
    m_ioffset += ibytes;
    return drawn;
  }

  // A rectangle as two triangles, texture coordinates (0, 0) at its top left, (1, 1) at its
  // bottom right.
  bool rect(float x0, float y0, float x1, float y1, float z, uint32_t color) {
    const Vertex v[] = {V(x0, y0, z, color, 0, 0), V(x1, y0, z, color, 1, 0),
                        V(x1, y1, z, color, 1, 1), V(x0, y1, z, color, 0, 1)};
    const uint16_t i[] = {0, 1, 3, 3, 1, 2};
    return draw(Primitive::TriangleList, v, i);
  }

  BufferId vertex_buffer() const { return m_vb; }
  BufferId index_buffer() const { return m_ib; }

private:
  bool place(BufferId buffer, uint32_t &offset, const void *data, uint32_t bytes) {
    LockMode mode = LockMode::Append;
    if (offset + bytes > m_device.buffer_size(buffer)) {
      offset = 0;
      mode = LockMode::Discard;
    }
    void *p = m_device.lock(buffer, offset, bytes, mode);
    if (!p)
      return false;
    std::memcpy(p, data, bytes);
    return m_device.unlock(buffer);
  }

  Device &m_device;
  BufferId m_vb, m_ib;
  uint32_t m_voffset = 0, m_ioffset = 0;
};

struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(int x, int y) const {
    return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
  }
};

inline Picture ReadBack(Device &device, TargetId target = TargetId{1}) {
  const plat::IntSize size = device.target_size(target);
  Picture p{size.width, size.height,
            std::vector<uint32_t>(static_cast<size_t>(size.width) * size.height)};
  EXPECT_TRUE(device.read_back(target, p.pixels.data(), size.width * 4, size.height));
  return p;
}

// Every channel of Actual within Tolerance of Expected's.
inline ::testing::AssertionResult Near(uint32_t actual, uint32_t expected, int tolerance = 1) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int a = static_cast<int>((actual >> shift) & 0xFF);
    const int e = static_cast<int>((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tolerance)
      return ::testing::AssertionFailure()
             << std::hex << "pixel " << actual << " is not within " << std::dec << tolerance
             << " of " << std::hex << expected;
  }
  return ::testing::AssertionSuccess();
}

// A colour of 0..1 channels as a pixel, rounded as the target stores it.
inline uint32_t Argb(float a, float r, float g, float b) {
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  return byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

// Unlit, untextured drawing of vertex colours without blending or culling, in pixel coordinates;
// the depth test stays as it is by default (on, less or equal).
inline void PlainStates(Device &d) {
  const plat::IntSize size = d.target_size(d.target());
  d.set_transform(TransformKind::Projection, PixelProjection(size.width, size.height));
  d.set_render_state(RenderState::Lighting, 0u);
  d.set_render_state(RenderState::CullMode, Cull::None);
  d.set_stage_state(StageState::ColorOp, TextureOp::SelectArg2);
  d.set_stage_state(StageState::AlphaOp, TextureOp::SelectArg2);
  d.set_stage_state(StageState::ColorArg2, TextureArg::Diffuse);
  d.set_stage_state(StageState::AlphaArg2, TextureArg::Diffuse);
}

// The states the 3D canvas sets at the start of every frame: blending with source alpha, the
// alpha test dropping alpha 0, lit draws taking the material, separate alpha blending for
// transparent canvases.
inline void CanvasFrameStates(Device &d, bool transparent) {
  d.set_render_state(RenderState::StencilEnable, 0u);
  d.set_render_state(RenderState::AlphaBlendEnable, 1u);
  d.set_render_state(RenderState::AlphaTestEnable, 1u);
  d.set_render_state(RenderState::AlphaFunc, Compare::GreaterEqual);
  d.set_render_state(RenderState::AlphaRef, 1u);
  d.set_render_state(RenderState::SpecularEnable, 0u);
  d.set_render_state(RenderState::ColorVertex, 1u);
  d.set_render_state(RenderState::DiffuseMaterialSource, MaterialSource::Material);
  d.set_render_state(RenderState::AmbientMaterialSource, MaterialSource::Material);
  d.set_render_state(RenderState::SpecularMaterialSource, MaterialSource::Material);
  d.set_render_state(RenderState::SrcBlend, Blend::SrcAlpha);
  d.set_render_state(RenderState::DestBlend, Blend::InvSrcAlpha);
  if (transparent) {
    d.set_render_state(RenderState::SeparateAlphaBlendEnable, 1u);
    d.set_render_state(RenderState::SrcBlendAlpha, Blend::One);
    d.set_render_state(RenderState::DestBlendAlpha, Blend::InvSrcAlpha);
  }
  d.set_render_state(RenderState::Clipping, 1u);
  d.set_render_state(RenderState::ClipPlaneEnable, 0u);
  d.set_render_state(RenderState::FogEnable, 0u);
  d.set_render_state(RenderState::ShadeMode, Shade::Flat);
  d.set_render_state(RenderState::FillMode, Fill::Solid);
  d.set_render_state(RenderState::CullMode, Cull::CounterClockwise);
  d.set_render_state(RenderState::NormalizeNormals, 1u);
}

} // namespace gpu_test
