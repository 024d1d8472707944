#pragma once
// The drawing state of a device as its caller set it: what the device's getters answer and what
// state blocks capture. Values are checked here, once, for every back end.

#include "platform/gpu/gpu_types.h"

#include <array>
#include <string>

namespace plat::gpu {

struct DeviceState {
  std::array<uint32_t, kRenderStateCount> render{};
  std::array<Matrix, kTransformCount> transforms{};
  std::array<uint32_t, kStageStateCount> stage{};
  std::array<uint32_t, kSamplerStateCount> sampler{};
  std::array<Light, kMaxLights> lights{};
  uint32_t enabled_lights = 0; // one bit per light
  Material material;
  TextureId texture;

  // The state of a new or reset device: depth test on (less or equal) with writing, culling of
  // counter-clockwise faces, lighting on with diffuse from the vertex colour, no blending, no
  // alpha or stencil test, all colour channels written, texture stage 0 modulating the texture
  // with the diffuse colour, point sampling with wrapping, identity transforms.
  static DeviceState Defaults();

  uint32_t get(RenderState s) const { return render[static_cast<size_t>(s)]; }
  uint32_t get(StageState s) const { return stage[static_cast<size_t>(s)]; }
  uint32_t get(SamplerState s) const { return sampler[static_cast<size_t>(s)]; }
  const Matrix &get(TransformKind k) const { return transforms[static_cast<size_t>(k)]; }
  bool light_enabled(int index) const { return (enabled_lights >> index) & 1u; }
};

// Whether a value is one the state takes: a value of its enumeration, 0 or 1 for switches,
// 0..255 for the alpha reference, 0..15 for the colour write mask, anything for colours and
// stencil masks.
bool is_valid_render_state(RenderState state, uint32_t value);
bool is_valid_stage_state(StageState state, uint32_t value);
bool is_valid_sampler_state(SamplerState state, uint32_t value);
// Finite numbers, a known type, a range of 0 or more, a direction for directional and spot
// lights, attenuations of 0 or more.
bool is_valid_light(const Light &light);
bool is_valid_material(const Material &material);

// A value as traces print it: "LESSEQUAL", "CCW", "TRUE", "FF202020" for colours, else the
// number.
std::string render_state_value_text(RenderState state, uint32_t value);
std::string stage_state_value_text(StageState state, uint32_t value);
std::string sampler_state_value_text(SamplerState state, uint32_t value);

} // namespace plat::gpu
