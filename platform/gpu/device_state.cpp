/*
 * Decides which values the device's states, lights and materials may hold, supplies the default
 * state, and turns state values into readable text. One table gives each render state a kind of
 * value, and lists of names cover the enumerated kinds; a value passes when its list has a name
 * for it, and the text functions read the same lists. Adding, removing or moving a name therefore
 * changes what is accepted as well as what is printed. The text functions don't validate: a value
 * without a name comes out as a number. Nothing here keeps mutable state, so calls may come in any
 * order.
 */
#include "platform/gpu/device_state.h"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace plat::gpu {
namespace {

// What kind of value each render state takes.
enum class ValueKind : uint8_t {
  // Must stay first: entries missing from the end of kRenderKinds would be zero-initialized, and
  // so silently become switches.
  Switch,
  Color,
  Compare,
  Blend,
  Cull,
  Fill,
  Shade,
  StencilOp,
  Source,
  Byte,
  Mask,
  ColorMask
};

// Indexed by the numeric value of RenderState, so the rows must follow the enum's order exactly.
// The compiler rejects too many rows, but not too few or two swapped ones.
constexpr ValueKind kRenderKinds[kRenderStateCount] = {
    ValueKind::Switch,    // Lighting
    ValueKind::Color,     // Ambient
    ValueKind::Switch,    // ZEnable
    ValueKind::Compare,   // ZFunc
    ValueKind::Switch,    // ZWriteEnable
    ValueKind::Cull,      // CullMode
    ValueKind::Fill,      // FillMode
    ValueKind::Shade,     // ShadeMode
    ValueKind::Switch,    // AlphaBlendEnable
    ValueKind::Blend,     // SrcBlend
    ValueKind::Blend,     // DestBlend
    ValueKind::Switch,    // SeparateAlphaBlendEnable
    ValueKind::Blend,     // SrcBlendAlpha
    ValueKind::Blend,     // DestBlendAlpha
    ValueKind::Switch,    // AlphaTestEnable
    ValueKind::Compare,   // AlphaFunc
    ValueKind::Byte,      // AlphaRef
    ValueKind::Switch,    // StencilEnable
    ValueKind::Compare,   // StencilFunc
    ValueKind::Mask,      // StencilRef
    ValueKind::Mask,      // StencilMask
    ValueKind::Mask,      // StencilWriteMask
    ValueKind::StencilOp, // StencilPass
    ValueKind::StencilOp, // StencilFail
    ValueKind::StencilOp, // StencilZFail
    ValueKind::ColorMask, // ColorWriteEnable
    ValueKind::Switch,    // NormalizeNormals
    ValueKind::Switch,    // ColorVertex
    ValueKind::Source,    // DiffuseMaterialSource
    ValueKind::Source,    // AmbientMaterialSource
    ValueKind::Source,    // SpecularMaterialSource
    ValueKind::Source,    // EmissiveMaterialSource
    ValueKind::Switch,    // SpecularEnable
    ValueKind::Switch,    // Clipping
    ValueKind::Mask,      // ClipPlaneEnable
    ValueKind::Switch,    // FogEnable
};

// In these lists the position is the meaning: entry 0 stands for the first value of the range,
// which the caller of NameOf passes as 0 or 1 to match the enum.
constexpr const char *kCompareNames[] = {"NEVER",   "LESS",     "EQUAL",        "LESSEQUAL",
                                         "GREATER", "NOTEQUAL", "GREATEREQUAL", "ALWAYS"};
constexpr const char *kBlendNames[] = {"ZERO",      "ONE",         "SRCCOLOR",  "INVSRCCOLOR",
                                       "SRCALPHA",  "INVSRCALPHA", "DESTALPHA", "INVDESTALPHA",
                                       "DESTCOLOR", "INVDESTCOLOR"};
constexpr const char *kCullNames[] = {"NONE", "CW", "CCW"};
constexpr const char *kFillNames[] = {"POINT", "WIREFRAME", "SOLID"};
constexpr const char *kShadeNames[] = {"FLAT", "GOURAUD"};
constexpr const char *kStencilOpNames[] = {"KEEP",    "ZERO",   "REPLACE", "INCRSAT",
                                           "DECRSAT", "INVERT", "INCR",    "DECR"};
constexpr const char *kSourceNames[] = {"MATERIAL", "COLOR1", "COLOR2"};
constexpr const char *kTextureOpNames[] = {"DISABLE", "SELECTARG1", "SELECTARG2", "MODULATE"};
constexpr const char *kTextureArgNames[] = {"DIFFUSE", "CURRENT", "TEXTURE"};
constexpr const char *kFilterNames[] = {"NONE", "POINT", "LINEAR"};
constexpr const char *kAddressNames[] = {"WRAP", "MIRROR", "CLAMP"};

// Names[value - First], or nullptr when the value lies outside.
template <size_t N>
const char *NameOf(const char *const (&names)[N], uint32_t value, uint32_t first) {
  return value >= first && value - first < N ? names[value - first] : nullptr;
}

// Hex is padded to eight digits and has no prefix. The longest result, ten decimal digits with the
// terminator, fits the 16 bytes.
std::string Number(uint32_t value, bool hex) {
  char text[16];
  std::snprintf(text, sizeof text, hex ? "%08X" : "%u", value);
  return text;
}

// A nullptr has two meanings: the value is outside its list, or the kind (Color, Byte, Mask,
// ColorMask) has no names at all. Callers that validate must deal with those four kinds before
// they rely on the result.
const char *KindName(ValueKind kind, uint32_t value) {
  switch (kind) {
  // Exactly 0 and 1 count; another nonzero value is not taken as true.
  case ValueKind::Switch:
    return value == 0 ? "FALSE" : value == 1 ? "TRUE" : nullptr;
  case ValueKind::Compare:
    return NameOf(kCompareNames, value, 1);
  case ValueKind::Blend:
    return NameOf(kBlendNames, value, 1);
  case ValueKind::Cull:
    return NameOf(kCullNames, value, 1);
  case ValueKind::Fill:
    return NameOf(kFillNames, value, 1);
  case ValueKind::Shade:
    return NameOf(kShadeNames, value, 1);
  case ValueKind::StencilOp:
    return NameOf(kStencilOpNames, value, 1);
  // Material sources count from 0, unlike the enumerated kinds above, which count from 1.
  case ValueKind::Source:
    return NameOf(kSourceNames, value, 0);
  default:
    return nullptr;
  }
}

// False for a NaN or an infinity in any component; sign and size don't matter.
bool Finite(const ColorValue &c) {
  return std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b) && std::isfinite(c.a);
}
bool Finite(const Vector3 &v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Writes straight into the arrays, past the validity checks, so a value added here has to be one
// the setters would accept. States not set below, such as Ambient, AlphaBlendEnable and AlphaRef,
// keep what DeviceState's own initialization gives them.
DeviceState DeviceState::Defaults() {
  DeviceState s;
  auto set = [&](RenderState state, uint32_t value) {
    s.render[static_cast<size_t>(state)] = value;
  };
  set(RenderState::Lighting, 1);
  set(RenderState::ZEnable, 1);
  set(RenderState::ZFunc, static_cast<uint32_t>(Compare::LessEqual));
  set(RenderState::ZWriteEnable, 1);
  set(RenderState::CullMode, static_cast<uint32_t>(Cull::CounterClockwise));
  set(RenderState::FillMode, static_cast<uint32_t>(Fill::Solid));
  set(RenderState::ShadeMode, static_cast<uint32_t>(Shade::Gouraud));
  set(RenderState::SrcBlend, static_cast<uint32_t>(Blend::One));
  set(RenderState::DestBlend, static_cast<uint32_t>(Blend::Zero));
  set(RenderState::SrcBlendAlpha, static_cast<uint32_t>(Blend::One));
  set(RenderState::DestBlendAlpha, static_cast<uint32_t>(Blend::Zero));
  set(RenderState::AlphaFunc, static_cast<uint32_t>(Compare::Always));
  set(RenderState::StencilFunc, static_cast<uint32_t>(Compare::Always));
  set(RenderState::StencilMask, 0xFFFFFFFFu);
  set(RenderState::StencilWriteMask, 0xFFFFFFFFu);
  set(RenderState::StencilPass, static_cast<uint32_t>(StencilOp::Keep));
  set(RenderState::StencilFail, static_cast<uint32_t>(StencilOp::Keep));
  set(RenderState::StencilZFail, static_cast<uint32_t>(StencilOp::Keep));
  set(RenderState::ColorWriteEnable, color_write::All);
  set(RenderState::ColorVertex, 1);
  set(RenderState::DiffuseMaterialSource, static_cast<uint32_t>(MaterialSource::Color1));
  set(RenderState::SpecularMaterialSource, static_cast<uint32_t>(MaterialSource::Color2));
  set(RenderState::AmbientMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  set(RenderState::EmissiveMaterialSource, static_cast<uint32_t>(MaterialSource::Material));
  set(RenderState::Clipping, 1);

  auto stage = [&](StageState state, uint32_t value) {
    s.stage[static_cast<size_t>(state)] = value;
  };
  // Colour is texture times current, while alpha comes from the texture alone. With no texture
  // bound the stage reads opaque white, so colour passes through unchanged but alpha becomes 1,
  // whatever the vertex or material says, until AlphaOp or AlphaArg1 is changed. AlphaArg2 has no
  // effect under SelectArg1.
  stage(StageState::ColorOp, static_cast<uint32_t>(TextureOp::Modulate));
  stage(StageState::ColorArg1, static_cast<uint32_t>(TextureArg::Texture));
  stage(StageState::ColorArg2, static_cast<uint32_t>(TextureArg::Current));
  stage(StageState::AlphaOp, static_cast<uint32_t>(TextureOp::SelectArg1));
  stage(StageState::AlphaArg1, static_cast<uint32_t>(TextureArg::Texture));
  stage(StageState::AlphaArg2, static_cast<uint32_t>(TextureArg::Current));
  stage(StageState::TextureTransformFlags, static_cast<uint32_t>(TextureTransform::Disable));

  auto sampler = [&](SamplerState state, uint32_t value) {
    s.sampler[static_cast<size_t>(state)] = value;
  };
  sampler(SamplerState::MagFilter, static_cast<uint32_t>(Filter::Point));
  sampler(SamplerState::MinFilter, static_cast<uint32_t>(Filter::Point));
  sampler(SamplerState::MipFilter, static_cast<uint32_t>(Filter::None));
  sampler(SamplerState::AddressU, static_cast<uint32_t>(Address::Wrap));
  sampler(SamplerState::AddressV, static_cast<uint32_t>(Address::Wrap));
  return s;
}

bool is_valid_render_state(RenderState state, uint32_t value) {
  const auto i = static_cast<size_t>(state);
  // A RenderState can be cast from any number, so the index is checked before the table is read.
  if (i >= std::size(kRenderKinds))
    return false;
  switch (kRenderKinds[i]) {
  // These kinds have no names, so leaving them to the default branch would refuse every value.
  // Colours and masks use all 32 bits; a byte stops at 255, so 256 is refused rather than cut down
  // to 0.
  case ValueKind::Color:
  case ValueKind::Mask:
    return true;
  case ValueKind::Byte:
    return value <= 255;
  case ValueKind::ColorMask:
    return value <= color_write::All;
  default:
    return KindName(kRenderKinds[i], value) != nullptr;
  }
}

bool is_valid_stage_state(StageState state, uint32_t value) {
  switch (state) {
  case StageState::ColorOp:
  case StageState::AlphaOp:
    return NameOf(kTextureOpNames, value, 1) != nullptr;
  case StageState::ColorArg1:
  case StageState::ColorArg2:
  case StageState::AlphaArg1:
  case StageState::AlphaArg2:
    return NameOf(kTextureArgNames, value, 0) != nullptr;
  // The accepted values are not a continuous range, so they are compared one by one instead of
  // through a list of names.
  case StageState::TextureTransformFlags:
    return value == static_cast<uint32_t>(TextureTransform::Disable) ||
           value == static_cast<uint32_t>(TextureTransform::Count2);
  default:
    return false;
  }
}

bool is_valid_sampler_state(SamplerState state, uint32_t value) {
  switch (state) {
  // Narrower than kFilterNames: magnification and minification must pick a real filter, and None
  // is left to MipFilter.
  case SamplerState::MagFilter:
  case SamplerState::MinFilter:
    return value == static_cast<uint32_t>(Filter::Point) ||
           value == static_cast<uint32_t>(Filter::Linear);
  case SamplerState::MipFilter:
    return NameOf(kFilterNames, value, 0) != nullptr;
  case SamplerState::AddressU:
  case SamplerState::AddressV:
    return NameOf(kAddressNames, value, 1) != nullptr;
  default:
    return false;
  }
}

bool is_valid_light(const Light &light) {
  if (light.type != LightType::Point && light.type != LightType::Spot &&
      light.type != LightType::Directional)
    return false;
  if (!Finite(light.diffuse) || !Finite(light.specular) || !Finite(light.ambient) ||
      !Finite(light.position) || !Finite(light.direction))
    return false;
  // The finiteness test is needed beside the sign test, because a NaN compares false with 0 and
  // would slip through. Zero is accepted for each of these.
  for (float v : {light.range, light.falloff, light.attenuation0, light.attenuation1,
                  light.attenuation2, light.theta, light.phi})
    if (!std::isfinite(v) || v < 0)
      return false;
  // Spot and directional lights need a direction, and a zero vector has none. A point light may
  // leave it zero, though the check above still wants it finite.
  const Vector3 &d = light.direction;
  if (light.type != LightType::Point && d.x == 0 && d.y == 0 && d.z == 0)
    return false;
  return true;
}

// Only finiteness is tested; negative colours, colours above 1 and any finite power pass.
bool is_valid_material(const Material &m) {
  return Finite(m.diffuse) && Finite(m.ambient) && Finite(m.specular) && Finite(m.emissive) &&
         std::isfinite(m.power);
}

// Gives text for any input: an unknown state or an unnamed value falls back to its number.
// CullMode 3 gives "CCW", CullMode 9 gives "9".
std::string render_state_value_text(RenderState state, uint32_t value) {
  const auto i = static_cast<size_t>(state);
  if (i >= std::size(kRenderKinds))
    return Number(value, false);
  const ValueKind kind = kRenderKinds[i];
  if (const char *name = KindName(kind, value))
    return name;
  if (kind == ValueKind::ColorMask)
    return Number(value, false);
  // Colours and masks read best as hex, so an Ambient of 0xFF808080 gives "FF808080" and a
  // StencilRef of 1 gives "00000001"; AlphaRef stays decimal.
  return Number(value, kind == ValueKind::Color || kind == ValueKind::Mask);
}

std::string stage_state_value_text(StageState state, uint32_t value) {
  const char *name = nullptr;
  switch (state) {
  case StageState::ColorOp:
  case StageState::AlphaOp:
    name = NameOf(kTextureOpNames, value, 1);
    break;
  case StageState::TextureTransformFlags:
    // Written with plain numbers, whereas is_valid_stage_state compares with the TextureTransform
    // enumerators; a change to that enum has to be repeated here.
    name = value == 0 ? "DISABLE" : value == 2 ? "COUNT2" : nullptr;
    break;
  // Takes in the four argument states and also unknown ones, whose values 0 to 2 are then named as
  // arguments.
  default:
    name = NameOf(kTextureArgNames, value, 0);
    break;
  }
  return name ? std::string(name) : Number(value, false);
}

std::string sampler_state_value_text(SamplerState state, uint32_t value) {
  // States other than the two address modes are read as filters. A name is no sign of acceptance:
  // 0 prints "NONE" for MagFilter too.
  const char *name = state == SamplerState::AddressU || state == SamplerState::AddressV
                         ? NameOf(kAddressNames, value, 1)
                         : NameOf(kFilterNames, value, 0);
  return name ? std::string(name) : Number(value, false);
}

} // namespace plat::gpu
