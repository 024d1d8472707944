#pragma once
// Values the GPU device works with (platform/gpu/device.h). Matrices are row-major and transform
// row vectors, as the 3D engine's own do: p' = p · M, so a vertex reaches clip space through
// World · View · Projection. Enumeration values are those the 3D engine's states were written
// with; our names.

#include <cstdint>

namespace plat::gpu {

struct Matrix {
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  static Matrix identity() { return {}; }
  // No NaN or infinity in any element.
  bool finite() const;
  friend bool operator==(const Matrix &, const Matrix &) = default;
};
// The row-vector product: a point goes through A, then through B.
Matrix operator*(const Matrix &a, const Matrix &b);

struct Vector3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vector3 &, const Vector3 &) = default;
};

// The one vertex layout of every draw: position, normal, colour, texture coordinates; 36 bytes.
struct Vertex {
  float x = 0, y = 0, z = 0;
  float nx = 0, ny = 0, nz = 0;
  uint32_t color = 0; // 0xAARRGGBB (bytes B, G, R, A), straight alpha
  float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 36);

// A colour of lights and materials, 0..1 per channel (values beyond are allowed, as light
// intensities).
struct ColorValue {
  float r = 0, g = 0, b = 0, a = 0;
  friend bool operator==(const ColorValue &, const ColorValue &) = default;
};
ColorValue color_from_argb(uint32_t argb);

enum class LightType : uint32_t { Point = 1, Spot = 2, Directional = 3 };

// A light in world space; the view current at draw time moves it into view space. Range limits
// point and spot lights; Theta and Phi are the spot's inner and outer cone angles in radians.
struct Light {
  LightType type = LightType::Directional;
  ColorValue diffuse{1, 1, 1, 0}, specular, ambient;
  Vector3 position, direction{0, 0, 1};
  float range = 0, falloff = 0;
  float attenuation0 = 0, attenuation1 = 0, attenuation2 = 0;
  float theta = 0, phi = 0;
  friend bool operator==(const Light &, const Light &) = default;
};

// Specular and power are kept but not drawn: the device has no specular lighting.
struct Material {
  ColorValue diffuse, ambient, specular, emissive;
  float power = 0;
  friend bool operator==(const Material &, const Material &) = default;
};

enum class RenderState : uint8_t {
  Lighting,
  Ambient, // 0xAARRGGBB, the global ambient light
  ZEnable,
  ZFunc,
  ZWriteEnable,
  CullMode,
  FillMode,
  ShadeMode,
  AlphaBlendEnable,
  SrcBlend,
  DestBlend,
  SeparateAlphaBlendEnable,
  SrcBlendAlpha,
  DestBlendAlpha,
  AlphaTestEnable,
  AlphaFunc,
  AlphaRef, // 0..255
  StencilEnable,
  StencilFunc,
  StencilRef,
  StencilMask,
  StencilWriteMask,
  StencilPass,
  StencilFail,
  StencilZFail,
  ColorWriteEnable, // color_write bits
  NormalizeNormals,
  ColorVertex,
  DiffuseMaterialSource,
  AmbientMaterialSource,
  SpecularMaterialSource,
  EmissiveMaterialSource,
  // Accepted and kept, but nothing is drawn differently: the device has no specular lighting,
  // always clips, has no clip planes and no fog.
  SpecularEnable,
  Clipping,
  ClipPlaneEnable,
  FogEnable,
  Count
};
constexpr int kRenderStateCount = static_cast<int>(RenderState::Count);

enum class Compare : uint32_t {
  Never = 1,
  Less,
  Equal,
  LessEqual,
  Greater,
  NotEqual,
  GreaterEqual,
  Always
};
enum class Blend : uint32_t {
  Zero = 1,
  One,
  SrcColor,
  InvSrcColor,
  SrcAlpha,
  InvSrcAlpha,
  DestAlpha,
  InvDestAlpha,
  DestColor,
  InvDestColor
};
// Which faces are culled, by their winding as they appear on the target.
enum class Cull : uint32_t { None = 1, Clockwise, CounterClockwise };
enum class Fill : uint32_t { Point = 1, Wireframe, Solid };
// Flat shading takes each primitive's first vertex.
enum class Shade : uint32_t { Flat = 1, Gouraud };
enum class StencilOp : uint32_t {
  Keep = 1,
  Zero,
  Replace,
  IncrementClamp,
  DecrementClamp,
  Invert,
  Increment, // wraps
  Decrement  // wraps
};
// Where lit draws take a material colour from; Color2 (a second vertex colour, which our vertex
// has not) falls back to the material.
enum class MaterialSource : uint32_t { Material = 0, Color1, Color2 };
namespace color_write {
constexpr uint32_t Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15;
}

// Texture stage 0.
enum class StageState : uint8_t {
  ColorOp,
  ColorArg1,
  ColorArg2,
  AlphaOp,
  AlphaArg1,
  AlphaArg2,
  TextureTransformFlags,
  Count
};
constexpr int kStageStateCount = static_cast<int>(StageState::Count);
enum class TextureOp : uint32_t { Disable = 1, SelectArg1, SelectArg2, Modulate };
// On stage 0 the current colour is the diffuse colour.
enum class TextureArg : uint32_t { Diffuse = 0, Current = 1, Texture = 2 };
// Count2: (u, v) is transformed as the row (u, v, 1) by the texture matrix's first three rows.
enum class TextureTransform : uint32_t { Disable = 0, Count2 = 2 };

enum class SamplerState : uint8_t { MagFilter, MinFilter, MipFilter, AddressU, AddressV, Count };
constexpr int kSamplerStateCount = static_cast<int>(SamplerState::Count);
// Textures have one level, so the mip filter is kept but changes nothing.
enum class Filter : uint32_t { None = 0, Point, Linear };
enum class Address : uint32_t { Wrap = 1, Mirror, Clamp };

enum class TransformKind : uint8_t { World, View, Projection, Texture, Count };
constexpr int kTransformCount = static_cast<int>(TransformKind::Count);

constexpr int kMaxLights = 8;

enum class Primitive : uint8_t { LineList, TriangleList };

enum class ClearFlags : uint32_t { None = 0, Color = 1, Depth = 2, Stencil = 4 };
constexpr ClearFlags operator|(ClearFlags a, ClearFlags b) {
  return static_cast<ClearFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasFlag(ClearFlags set, ClearFlags flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// Append writes behind what earlier draws still use; Discard gives up the whole buffer's
// contents, so the device never waits for geometry it is still drawing.
enum class LockMode : uint8_t { Append, Discard };

// Whether a texture's colours are premultiplied by its alpha (every toolkit bitmap is).
enum class Alpha : uint8_t { Straight, Premultiplied };

// Extended devices keep textures, buffers, targets and state blocks across a reset; plain ones
// cannot be reset while any of them is alive.
enum class DeviceKind : uint8_t { Extended, Plain };
enum class DeviceStatus : uint8_t { Ok, Lost, NeedsReset };

// Handles of device objects: never reused, 0 is none; a stale handle names nothing.
template <class Tag> struct ObjectId {
  uint32_t value = 0;
  explicit operator bool() const { return value != 0; }
  friend bool operator==(const ObjectId &, const ObjectId &) = default;
};
using TextureId = ObjectId<struct TextureTag>;
using BufferId = ObjectId<struct BufferTag>;
using StateBlockId = ObjectId<struct StateBlockTag>;
using TargetId = ObjectId<struct TargetTag>;

// Names as the records and traces print them ("LIGHTING", "CULLMODE", "WORLD").
const char *render_state_name(RenderState state);
const char *stage_state_name(StageState state);
const char *sampler_state_name(SamplerState state);
const char *transform_name(TransformKind kind);

} // namespace plat::gpu
