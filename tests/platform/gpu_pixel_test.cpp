// Pixels drawn by the OpenGL device (EGL surfaceless, no display): each way the device keeps the
// system's 3D conventions on OpenGL, checked where a mistake shows.

#include "platform/headless/headless_window_system.h"
#include "tests/platform/gpu_fixtures.h"

#include <climits>
#include <cmath>
#include <numbers>

namespace {

using namespace gpu_test;
using plat::IntRect;

constexpr uint32_t kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u, kBlue = 0xFF0000FFu;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

class GpuPixel : public testing::Test {
protected:
  void SetUp() override { ASSERT_NE(GlDriver(), nullptr) << "no OpenGL 3.3 device through EGL"; }

  std::unique_ptr<Device> Make(int width, int height, int samples = 0,
                               DeviceKind kind = DeviceKind::Extended) {
    auto device = GlDriver()->create_device({kind, nullptr, width, height, samples});
    EXPECT_NE(device, nullptr);
    return device;
  }

  static void Clear(Device &d, uint32_t color, float depth = 1.0f) {
    ASSERT_TRUE(
        d.clear(ClearFlags::Color | ClearFlags::Depth | ClearFlags::Stencil, color, depth, 0));
  }

  static TextureId Texture(Device &d, int width, int height, const std::vector<uint32_t> &texels,
                           Alpha alpha = Alpha::Straight) {
    const TextureId t = d.create_texture(width, height, alpha);
    EXPECT_TRUE(t);
    EXPECT_TRUE(
        d.write_texture(t, IntRect::FromSize(0, 0, width, height), texels.data(), width * 4));
    return t;
  }

  static void UseTexture(Device &d, TextureId t, TextureOp op) {
    d.set_texture(t);
    d.set_stage_state(StageState::ColorOp, op);
    d.set_stage_state(StageState::AlphaOp, op);
    d.set_stage_state(StageState::ColorArg1, TextureArg::Texture);
    d.set_stage_state(StageState::AlphaArg1, TextureArg::Texture);
    d.set_stage_state(StageState::ColorArg2, TextureArg::Diffuse);
    d.set_stage_state(StageState::AlphaArg2, TextureArg::Diffuse);
  }
};

// --- conventions -----------------------------------------------------------------------------

// A texture drawn one texel per pixel with linear filtering: a half-pixel error blends
// neighbours into grey, a flipped texture moves the marked corner.
TEST_F(GpuPixel, TexelsLandOnPixelsUpright) {
  constexpr int W = 707, H = 40;
  auto d = Make(W, H);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  std::vector<uint32_t> texels(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      texels[static_cast<size_t>(y * W + x)] = (x + y) % 2 ? kWhite : kBlack;
  texels[0] = kRed;
  UseTexture(*d, Texture(*d, W, H, texels), TextureOp::SelectArg1);
  d->set_sampler_state(SamplerState::MagFilter, Filter::Linear);
  d->set_sampler_state(SamplerState::MinFilter, Filter::Linear);
  Clear(*d, kBlue);
  Stream s(*d);
  // Texel centres on pixel centres: the quad's edges lie half a pixel outside them.
  ASSERT_TRUE(s.rect(-0.5f, -0.5f, W - 0.5f, H - 0.5f, 0, kWhite));
  const Picture p = ReadBack(*d);
  int wrong = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (p.at(x, y) != texels[static_cast<size_t>(y * W + x)] && wrong++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << p.at(x, y);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(p.at(0, 0), kRed);
}

// A vertex at a whole coordinate hits that pixel's centre: a one-pixel rectangle from
// (x - 0.5, y - 0.5) covers exactly pixel (x, y).
TEST_F(GpuPixel, PixelCentresLieOnWholeCoordinates) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(2.5f, 4.5f, 3.5f, 5.5f, 0, kRed));
  const Picture p = ReadBack(*d);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      EXPECT_EQ(p.at(x, y), x == 3 && y == 5 ? kRed : kBlack) << x << "," << y;
}

TEST_F(GpuPixel, DepthTestDefaultsToLessOrEqual) {
  auto d = Make(16, 16);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 16, 16, 0.25f, kRed));
  ASSERT_TRUE(s.rect(0, 0, 16, 16, 0.75f, kGreen)); // behind: hidden
  ASSERT_TRUE(s.rect(0, 0, 8, 16, 0.25f, kBlue));   // as near: drawn
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(4, 8), kBlue);
  EXPECT_EQ(p.at(12, 8), kRed);
}

// Projected depth runs 0..1: outside it is clipped, inside it compares with cleared depths.
TEST_F(GpuPixel, DepthRunsFromZeroToOne) {
  auto d = Make(40, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack, 0.5f);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, -0.01f, kRed));  // before the near plane
  ASSERT_TRUE(s.rect(8, 0, 16, 8, 0.0f, kRed));   // on it
  ASSERT_TRUE(s.rect(16, 0, 24, 8, 0.49f, kRed)); // in front of the cleared depth
  ASSERT_TRUE(s.rect(24, 0, 32, 8, 0.51f, kRed)); // behind it
  d->set_render_state(RenderState::ZEnable, 0u);
  ASSERT_TRUE(s.rect(32, 0, 40, 8, 1.01f, kRed)); // beyond the far plane
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(4, 4), kBlack);
  EXPECT_EQ(p.at(12, 4), kRed);
  EXPECT_EQ(p.at(20, 4), kRed);
  EXPECT_EQ(p.at(28, 4), kBlack);
  EXPECT_EQ(p.at(36, 4), kBlack);
}

// The engine's cube: faces wound clockwise as seen from outside, drawn in a right-handed view.
struct CullCase {
  Cull cull;
  uint32_t center; // the near face (+Z) is yellow, the far one (-Z) cyan, drawn last
};
class GpuPixelCull : public GpuPixel, public testing::WithParamInterface<CullCase> {};
TEST_P(GpuPixelCull, CubeShowsTheFacesItShould) {
  auto d = Make(64, 64);
  ASSERT_NE(d, nullptr);
  d->set_transform(TransformKind::Projection,
                   PerspectiveFovRH(std::numbers::pi_v<float> / 4, 1, 1, 1000));
  d->set_render_state(RenderState::Lighting, 0u);
  d->set_render_state(RenderState::ZEnable, 0u); // culling alone decides
  d->set_render_state(RenderState::CullMode, GetParam().cull);
  d->set_stage_state(StageState::ColorOp, TextureOp::SelectArg2);
  Clear(*d, kBlack);
  const float x0 = -1, y0 = -1, z0 = -6, x1 = 1, y1 = 1, z1 = -4;
  const float faces[6][4][3] = {
      {{x0, y0, z1}, {x1, y0, z1}, {x1, y0, z0}, {x0, y0, z0}},
      {{x1, y0, z1}, {x1, y1, z1}, {x1, y1, z0}, {x1, y0, z0}},
      {{x0, y1, z1}, {x0, y0, z1}, {x0, y0, z0}, {x0, y1, z0}},
      {{x1, y1, z1}, {x0, y1, z1}, {x0, y1, z0}, {x1, y1, z0}},
      {{x0, y1, z1}, {x1, y1, z1}, {x1, y0, z1}, {x0, y0, z1}},
      {{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z0}, {x0, y1, z0}},
  };
  const uint32_t colors[6] = {kRed, kGreen, kBlue, kWhite, 0xFFFFFF00u, 0xFF00FFFFu};
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  for (int f = 0; f < 6; ++f) {
    for (const auto &c : faces[f])
      vertices.push_back(V(c[0], c[1], c[2], colors[f]));
    const auto b = static_cast<uint16_t>(4 * f);
    for (uint16_t i :
         {b, uint16_t(b + 1), uint16_t(b + 3), uint16_t(b + 3), uint16_t(b + 1), uint16_t(b + 2)})
      indices.push_back(i);
  }
  Stream s(*d);
  ASSERT_TRUE(s.draw(Primitive::TriangleList, vertices, indices));
  EXPECT_EQ(ReadBack(*d).at(32, 32), GetParam().center);
}
INSTANTIATE_TEST_SUITE_P(Modes, GpuPixelCull,
                         testing::Values(CullCase{Cull::CounterClockwise, 0xFFFFFF00u},
                                         CullCase{Cull::Clockwise, 0xFF00FFFFu},
                                         CullCase{Cull::None, 0xFF00FFFFu}));

// A triangle that appears counter-clockwise on the target is culled by the default mode.
TEST_F(GpuPixel, WindingIsJudgedAsShownOnTheTarget) {
  auto d = Make(16, 16);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  d->set_render_state(RenderState::CullMode, Cull::CounterClockwise);
  Clear(*d, kBlack);
  Stream s(*d);
  // Top left, top right, bottom left: clockwise as seen (y down), so drawn.
  const Vertex top[] = {V(0, 0, 0, kRed), V(16, 0, 0, kRed), V(0, 16, 0, kRed)};
  // Bottom right, top right, bottom left: counter-clockwise as seen, so culled.
  const Vertex bottom[] = {V(16, 16, 0, kGreen), V(16, 0, 0, kGreen), V(0, 16, 0, kGreen)};
  const uint16_t tri[] = {0, 1, 2};
  ASSERT_TRUE(s.draw(Primitive::TriangleList, top, tri));
  ASSERT_TRUE(s.draw(Primitive::TriangleList, bottom, tri));
  Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(3, 3), kRed);
  EXPECT_EQ(p.at(12, 12), kBlack);
  d->set_render_state(RenderState::CullMode, Cull::Clockwise);
  Clear(*d, kBlack);
  ASSERT_TRUE(s.draw(Primitive::TriangleList, top, tri));
  ASSERT_TRUE(s.draw(Primitive::TriangleList, bottom, tri));
  p = ReadBack(*d);
  EXPECT_EQ(p.at(3, 3), kBlack);
  EXPECT_EQ(p.at(12, 12), kGreen);
}

TEST_F(GpuPixel, FlatShadingTakesTheFirstVertexGouraudBlends) {
  auto d = Make(32, 32);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  const Vertex v[] = {V(0, 0, 0, kRed), V(32, 0, 0, kGreen), V(0, 32, 0, kBlue)};
  const uint16_t i[] = {1, 2, 0}; // the triangle's first vertex is the green one
  Stream s(*d);
  d->set_render_state(RenderState::ShadeMode, Shade::Flat);
  Clear(*d, kBlack);
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, i));
  Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(2, 2), kGreen);
  EXPECT_EQ(p.at(8, 8), kGreen);
  d->set_render_state(RenderState::ShadeMode, Shade::Gouraud);
  Clear(*d, kBlack);
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, i));
  p = ReadBack(*d);
  // Pixel (8, 8) is weighted one half red, a quarter green and a quarter blue.
  EXPECT_TRUE(Near(p.at(8, 8), Argb(1, 0.5f, 0.25f, 0.25f), 3));
}

// The alpha test runs in the shader and discards: a rejected fragment writes no depth.
struct AlphaDepthCase {
  bool alpha_test;
  uint32_t expected;
};
class GpuPixelAlphaDepth : public GpuPixel, public testing::WithParamInterface<AlphaDepthCase> {};
TEST_P(GpuPixelAlphaDepth, AlphaZeroAndDepth) {
  auto d = Make(16, 16);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  CanvasFrameStates(*d, false);
  d->set_render_state(RenderState::Lighting, 0u);
  d->set_render_state(RenderState::CullMode, Cull::None);
  d->set_render_state(RenderState::AlphaTestEnable, GetParam().alpha_test ? 1u : 0u);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 16, 16, 0.2f, 0x00FF0000u)); // invisible, near
  ASSERT_TRUE(s.rect(0, 0, 16, 16, 0.6f, kGreen));      // behind it
  EXPECT_EQ(ReadBack(*d).at(8, 8), GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Test, GpuPixelAlphaDepth,
                         testing::Values(AlphaDepthCase{true, kGreen},
                                         AlphaDepthCase{false, kBlack}));

// The extruded-shape fill: a fan into the stencil with colour writes off, then a cover quad where
// the stencil is odd, so the inner square stays a hole.
TEST_F(GpuPixel, StencilFillsNestedSquaresEvenOdd) {
  auto d = Make(48, 48);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  const Vertex v[] = {V(4, 4, 0, kRed),   V(44, 4, 0, kRed),  V(44, 44, 0, kRed),
                      V(4, 44, 0, kRed),  V(14, 14, 0, kRed), V(34, 14, 0, kRed),
                      V(34, 34, 0, kRed), V(14, 34, 0, kRed)};
  const uint16_t fan[] = {0, 2, 1, 0, 3, 2, 4, 6, 5, 4, 7, 6};
  d->set_render_state(RenderState::StencilEnable, 1u);
  d->set_render_state(RenderState::StencilFunc, Compare::Always);
  d->set_render_state(RenderState::StencilPass, StencilOp::Invert);
  d->set_render_state(RenderState::StencilFail, StencilOp::Keep);
  d->set_render_state(RenderState::StencilZFail, StencilOp::Keep);
  d->set_render_state(RenderState::StencilMask, 0xFFFFFFFFu);
  d->set_render_state(RenderState::ColorWriteEnable, 0u);
  d->set_render_state(RenderState::ZWriteEnable, 0u);
  Stream s(*d);
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, fan));
  d->set_render_state(RenderState::ColorWriteEnable, color_write::All);
  d->set_render_state(RenderState::StencilFunc, Compare::NotEqual);
  d->set_render_state(RenderState::StencilRef, 0u);
  d->set_render_state(RenderState::StencilPass, StencilOp::Keep);
  ASSERT_TRUE(s.rect(4, 4, 44, 44, 0, kRed));
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(8, 24), kRed);    // the ring
  EXPECT_EQ(p.at(40, 40), kRed);   // the ring
  EXPECT_EQ(p.at(24, 24), kBlack); // the hole
  EXPECT_EQ(p.at(2, 2), kBlack);   // outside
}

// --- colour and blending --------------------------------------------------------------------

// The same half-transparent red as a premultiplied and as a straight texel, drawn at opacity
// one half on a transparent canvas: both give the same premultiplied pixel.
struct TextureAlphaCase {
  Alpha alpha;
  uint32_t texel;
  uint32_t background, expected;
};
class GpuPixelTextureAlpha : public GpuPixel,
                             public testing::WithParamInterface<TextureAlphaCase> {};
TEST_P(GpuPixelTextureAlpha, ModulatedByOpacity) {
  const TextureAlphaCase &c = GetParam();
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  CanvasFrameStates(*d, true);
  d->set_render_state(RenderState::Lighting, 0u);
  d->set_render_state(RenderState::CullMode, Cull::None);
  UseTexture(*d, Texture(*d, 1, 1, {c.texel}, c.alpha), TextureOp::Modulate);
  Clear(*d, c.background);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, 0x80FFFFFFu));
  EXPECT_TRUE(Near(ReadBack(*d).at(4, 4), c.expected, 1));
}
INSTANTIATE_TEST_SUITE_P(
    Kinds, GpuPixelTextureAlpha,
    testing::Values(TextureAlphaCase{Alpha::Premultiplied, 0x80800000u, 0, 0x40400000u},
                    TextureAlphaCase{Alpha::Straight, 0x80FF0000u, 0, 0x40400000u},
                    TextureAlphaCase{Alpha::Premultiplied, 0x80800000u, kWhite, 0xFFFFBFBFu},
                    TextureAlphaCase{Alpha::Straight, 0x80FF0000u, kWhite, 0xFFFFBFBFu}));

TEST_F(GpuPixel, VertexColourOverTransparentReadsBackPremultiplied) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  CanvasFrameStates(*d, true);
  d->set_render_state(RenderState::Lighting, 0u);
  Clear(*d, 0);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, 0x80FF0000u));
  EXPECT_TRUE(Near(ReadBack(*d).at(4, 4), 0x80800000u, 1));
}

// Lit draws take colour and alpha from the material, unlit ones from the vertex; the shapes put
// the opacity into both, so mixing them would square it.
struct ColorSourceCase {
  bool lighting;
  uint32_t vertex;
  float material_alpha;
  uint32_t expected;
};
class GpuPixelColorSource : public GpuPixel, public testing::WithParamInterface<ColorSourceCase> {};
TEST_P(GpuPixelColorSource, LightingPicksTheSource) {
  const ColorSourceCase &c = GetParam();
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  CanvasFrameStates(*d, true);
  d->set_render_state(RenderState::Lighting, c.lighting ? 1u : 0u);
  d->set_render_state(RenderState::Ambient, 0xFFFFFFFFu);
  const ColorValue blue{0, 0, 1, c.material_alpha};
  d->set_material({blue, blue, {}, {}, 0});
  Clear(*d, 0);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, c.vertex));
  EXPECT_TRUE(Near(ReadBack(*d).at(4, 4), c.expected, 1));
}
INSTANTIATE_TEST_SUITE_P(Table, GpuPixelColorSource,
                         testing::Values(ColorSourceCase{false, 0x80FF0000u, 1, 0x80800000u},
                                         ColorSourceCase{true, 0x80FF0000u, 1, 0xFF0000FFu},
                                         ColorSourceCase{true, 0xFFFF0000u, 0.5f, 0x80000080u},
                                         ColorSourceCase{false, 0xFFFF0000u, 0.5f, 0xFFFF0000u}));

// --- lighting ---------------------------------------------------------------------------------

class GpuPixelLight : public GpuPixel {
protected:
  // A lit 16 x 16 square at depth 0 whose normals face the viewer (-Z); the material's diffuse
  // and ambient are Md; the global ambient is 0.2.
  std::unique_ptr<Device> LitDevice(const ColorValue &md) {
    auto d = Make(16, 16);
    if (!d)
      return d;
    PlainStates(*d);
    d->set_render_state(RenderState::Lighting, 1u);
    d->set_render_state(RenderState::DiffuseMaterialSource, MaterialSource::Material);
    d->set_render_state(RenderState::NormalizeNormals, 1u);
    d->set_render_state(RenderState::Ambient, 0xFF333333u);
    d->set_material({md, md, {}, {}, 0});
    Clear(*d, kBlack);
    return d;
  }
  static uint32_t Lit(const ColorValue &md, float ambient, float diffuse) {
    return Argb(md.a, md.r * ambient + md.r * diffuse, md.g * ambient + md.g * diffuse,
                md.b * ambient + md.b * diffuse);
  }
};

struct DirectionalCase {
  float view_angle; // a rotation of the view about X, with the world undoing it for the square
  float n_dot_l;
};
class GpuPixelDirectional : public GpuPixelLight,
                            public testing::WithParamInterface<DirectionalCase> {};
TEST_P(GpuPixelDirectional, FollowsTheFormula) {
  const ColorValue md{0.8f, 0.6f, 0.4f, 1};
  auto d = LitDevice(md);
  ASSERT_NE(d, nullptr);
  Light light;
  light.type = LightType::Directional;
  light.diffuse = {1, 1, 1, 1};
  light.ambient = {0.1f, 0.1f, 0.1f, 1};
  light.direction = {0, -0.8f, 0.6f}; // towards the square: N·L = 0.6
  ASSERT_TRUE(d->set_light(0, light));
  ASSERT_TRUE(d->enable_light(0, true));
  // Lights are in world space and the view moves them; the square keeps its place because the
  // world undoes the view.
  const float a = GetParam().view_angle, c = std::cos(a), s = std::sin(a);
  Matrix view, world;
  view.m[1][1] = c, view.m[1][2] = s, view.m[2][1] = -s, view.m[2][2] = c;
  world.m[1][1] = c, world.m[1][2] = -s, world.m[2][1] = s, world.m[2][2] = c;
  d->set_transform(TransformKind::View, view);
  d->set_transform(TransformKind::World, world);
  Stream st(*d);
  ASSERT_TRUE(st.rect(0, 0, 16, 16, 0.5f, 0xFF000000u));
  EXPECT_TRUE(Near(ReadBack(*d).at(8, 8), Lit(md, 0.2f + 0.1f, GetParam().n_dot_l), 2));
}
INSTANTIATE_TEST_SUITE_P(
    Views, GpuPixelDirectional,
    testing::Values(DirectionalCase{0, 0.6f},
                    // Turned so that the light's direction becomes +Z: L meets the normal.
                    DirectionalCase{std::atan2(-0.8f, 0.6f), 1.0f},
                    // Turned the other way round: the light comes from behind.
                    DirectionalCase{std::atan2(-0.8f, 0.6f) + std::numbers::pi_v<float>, 0.0f}));

// A point light on the axis of the square, at the same distance from all four corners.
struct PointCase {
  float range;
  bool reaches;
};
class GpuPixelPointLight : public GpuPixelLight, public testing::WithParamInterface<PointCase> {};
TEST_P(GpuPixelPointLight, FollowsTheFormula) {
  const ColorValue md{1, 0.5f, 0.25f, 1};
  auto d = LitDevice(md);
  ASSERT_NE(d, nullptr);
  d->set_transform(TransformKind::Projection, PixelProjection(16, 16));
  Light light;
  light.type = LightType::Point;
  light.diffuse = {1, 1, 1, 1};
  light.ambient = {0.1f, 0.1f, 0.1f, 1};
  light.position = {8, 8, -8};
  light.range = GetParam().range;
  light.attenuation0 = 0.5f;
  light.attenuation1 = 0.2f;
  light.attenuation2 = 0.01f;
  ASSERT_TRUE(d->set_light(0, light));
  ASSERT_TRUE(d->enable_light(0, true));
  Stream st(*d);
  ASSERT_TRUE(st.rect(0, 0, 16, 16, 0, 0xFF000000u));
  const float dist = std::sqrt(8.f * 8 * 3);
  const float att = GetParam().reaches ? 1 / (0.5f + 0.2f * dist + 0.01f * dist * dist) : 0;
  const float n_dot_l = 8 / dist;
  EXPECT_TRUE(Near(ReadBack(*d).at(8, 8), Lit(md, 0.2f + 0.1f * att, n_dot_l * att), 2));
}
INSTANTIATE_TEST_SUITE_P(Range, GpuPixelPointLight,
                         testing::Values(PointCase{100, true}, PointCase{13, false}));

// A spot light on the axis of the square, pointing at it: the corners lie 54.7 degrees off the
// axis (rho = 0.577), inside the inner cone, between the cones, or outside the outer one.
struct SpotCase {
  float theta, phi, falloff;
  float spot;
};
class GpuPixelSpotLight : public GpuPixelLight, public testing::WithParamInterface<SpotCase> {};
TEST_P(GpuPixelSpotLight, FollowsTheFormula) {
  const ColorValue md{1, 0.5f, 0.25f, 1};
  auto d = LitDevice(md);
  ASSERT_NE(d, nullptr);
  Light light;
  light.type = LightType::Spot;
  light.ambient = {0.1f, 0.1f, 0.1f, 1};
  light.position = {8, 8, -8};
  light.direction = {0, 0, 1};
  light.range = 100;
  light.attenuation0 = 1;
  light.theta = GetParam().theta;
  light.phi = GetParam().phi;
  light.falloff = GetParam().falloff;
  ASSERT_TRUE(d->set_light(0, light));
  ASSERT_TRUE(d->enable_light(0, true));
  Stream st(*d);
  ASSERT_TRUE(st.rect(0, 0, 16, 16, 0, 0xFF000000u));
  const float spot = GetParam().spot, n_dot_l = 1 / std::sqrt(3.0f);
  EXPECT_TRUE(Near(ReadBack(*d).at(8, 8), Lit(md, 0.2f + 0.1f * spot, n_dot_l * spot), 2));
}
// rho = 1/sqrt(3); between the cones the factor is ((rho - cos(phi/2)) / (cos(theta/2) -
// cos(phi/2))) ^ falloff.
INSTANTIATE_TEST_SUITE_P(
    Cones, GpuPixelSpotLight,
    testing::Values(
        SpotCase{2.1f, 2.5f, 1, 1}, SpotCase{0.5f, 1.0f, 1, 0},
        SpotCase{1.0f, 2.5f, 1, (0.57735f - std::cos(1.25f)) / (std::cos(0.5f) - std::cos(1.25f))},
        SpotCase{
            1.0f, 2.5f, 2,
            std::pow((0.57735f - std::cos(1.25f)) / (std::cos(0.5f) - std::cos(1.25f)), 2.0f)}));

TEST_F(GpuPixelLight, LightSwitchedOffIsGoneNextFrame) {
  const ColorValue md{0.5f, 0.5f, 0.5f, 1};
  auto d = LitDevice(md);
  ASSERT_NE(d, nullptr);
  Light light;
  light.direction = {0, 0, 1}; // straight at the square
  ASSERT_TRUE(d->set_light(0, light));
  ASSERT_TRUE(d->enable_light(0, true));
  Stream st(*d);
  ASSERT_TRUE(st.rect(0, 0, 16, 16, 0.5f, 0xFF000000u));
  EXPECT_TRUE(Near(ReadBack(*d).at(8, 8), Lit(md, 0.2f, 1), 2));
  Clear(*d, kBlack);
  ASSERT_TRUE(d->enable_light(0, false));
  ASSERT_TRUE(st.rect(0, 0, 16, 16, 0.5f, 0xFF000000u));
  EXPECT_TRUE(Near(ReadBack(*d).at(8, 8), Lit(md, 0.2f, 0), 2));
}

// Neither a zero normal nor a point light at the vertex may put a NaN into the colour: flat
// shading gives the whole triangle its first vertex's colour, which is checked exactly.
struct FiniteCase {
  LightType type;
  Vector3 normal;
  uint32_t expected;
};
class GpuPixelFiniteLight : public GpuPixelLight, public testing::WithParamInterface<FiniteCase> {};
TEST_P(GpuPixelFiniteLight, GivesFinitePixels) {
  const ColorValue md{1, 0.5f, 0, 1};
  auto d = LitDevice(md);
  ASSERT_NE(d, nullptr);
  d->set_render_state(RenderState::ShadeMode, Shade::Flat);
  Light light;
  light.type = GetParam().type;
  light.ambient = {0.4f, 0.4f, 0.4f, 1};
  light.position = {0, 0, 0}; // the first vertex
  light.direction = {0, 0, 1};
  light.range = 100;
  light.attenuation1 = 0.2f; // 1 / (0.2 d): unbounded at d = 0
  ASSERT_TRUE(d->set_light(0, light));
  ASSERT_TRUE(d->enable_light(0, true));
  const Vector3 n = GetParam().normal;
  const Vertex v[] = {V(0, 0, 0, 0, 0, 0, n), V(16, 0, 0, 0, 0, 0, n), V(0, 16, 0, 0, 0, 0, n)};
  const uint16_t i[] = {0, 1, 2};
  Stream st(*d);
  ASSERT_TRUE(st.draw(Primitive::TriangleList, v, i));
  const Picture p = ReadBack(*d);
  EXPECT_TRUE(Near(p.at(2, 2), GetParam().expected, 2));
  EXPECT_TRUE(Near(p.at(6, 6), GetParam().expected, 2));
}
INSTANTIATE_TEST_SUITE_P(Cases, GpuPixelFiniteLight,
                         testing::Values(
                             // Capped attenuation: every channel the material has saturates.
                             FiniteCase{LightType::Point, {0, 0, -1}, 0xFFFFFF00u},
                             FiniteCase{LightType::Point, {0, 0, 0}, 0xFFFFFF00u},
                             // A zero normal has no diffuse term: ambient 0.2 + 0.4 only.
                             FiniteCase{
                                 LightType::Directional, {0, 0, 0}, Argb(1, 0.6f, 0.3f, 0)}));

// --- textures and targets -----------------------------------------------------------------

// The crop of a bitmap rectangle: scale in m11/m22, offset in m31/m32 of the texture transform.
TEST_F(GpuPixel, TextureTransformCropsTheTexture) {
  auto d = Make(2, 2);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  std::vector<uint32_t> texels(16);
  for (uint32_t y = 0; y < 4; ++y)
    for (uint32_t x = 0; x < 4; ++x)
      texels[y * 4 + x] = 0xFF000000u | (x * 60) << 16 | (y * 60) << 8;
  UseTexture(*d, Texture(*d, 4, 4, texels), TextureOp::SelectArg1);
  Matrix crop; // the rectangle (1, 1, 3, 3) of the 4 x 4 texture
  crop.m[0][0] = 2.0f / 4;
  crop.m[1][1] = 2.0f / 4;
  crop.m[2][0] = 1.0f / 4;
  crop.m[2][1] = 1.0f / 4;
  d->set_transform(TransformKind::Texture, crop);
  d->set_stage_state(StageState::TextureTransformFlags, TextureTransform::Count2);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(-0.5f, -0.5f, 1.5f, 1.5f, 0, kWhite));
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(0, 0), texels[1 * 4 + 1]);
  EXPECT_EQ(p.at(1, 0), texels[1 * 4 + 2]);
  EXPECT_EQ(p.at(0, 1), texels[2 * 4 + 1]);
  EXPECT_EQ(p.at(1, 1), texels[2 * 4 + 2]);
}

// A red-green texture tiled twice over 8 pixels (u from 0 to 2) with nearest sampling: each
// addressing mode repeats, mirrors or stretches it; linear sampling would mix the neighbours.
struct AddressCase {
  Address address;
  const char *expected; // per pixel: R or G
};
class GpuPixelAddress : public GpuPixel, public testing::WithParamInterface<AddressCase> {};
TEST_P(GpuPixelAddress, TilesTheTexture) {
  auto d = Make(8, 1);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  UseTexture(*d, Texture(*d, 2, 1, {kRed, kGreen}), TextureOp::SelectArg1);
  d->set_sampler_state(SamplerState::MagFilter, Filter::Point);
  d->set_sampler_state(SamplerState::MinFilter, Filter::Point);
  d->set_sampler_state(SamplerState::AddressU, GetParam().address);
  d->set_sampler_state(SamplerState::AddressV, GetParam().address);
  Clear(*d, kBlack);
  Stream s(*d);
  const Vertex v[] = {V(-0.5f, -0.5f, 0, kWhite, 0, 0), V(7.5f, -0.5f, 0, kWhite, 2, 0),
                      V(7.5f, 0.5f, 0, kWhite, 2, 1), V(-0.5f, 0.5f, 0, kWhite, 0, 1)};
  const uint16_t i[] = {0, 1, 3, 3, 1, 2};
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, i));
  const Picture p = ReadBack(*d);
  for (int x = 0; x < 8; ++x)
    EXPECT_EQ(p.at(x, 0), GetParam().expected[x] == 'R' ? kRed : kGreen) << "pixel " << x;
}
INSTANTIATE_TEST_SUITE_P(Modes, GpuPixelAddress,
                         testing::Values(AddressCase{Address::Wrap, "RRGGRRGG"},
                                         AddressCase{Address::Mirror, "RRGGGGRR"},
                                         AddressCase{Address::Clamp, "RRGGGGGG"}));

// Half-transparent red over grey: the normal state mixes, the additive one adds to what is there
// (alpha blended with the same factors: a quarter plus what the background keeps).
struct BlendCase {
  Blend dest;
  uint32_t expected;
};
class GpuPixelBlend : public GpuPixel, public testing::WithParamInterface<BlendCase> {};
TEST_P(GpuPixelBlend, MixesOrAdds) {
  auto d = Make(4, 4);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  d->set_render_state(RenderState::AlphaBlendEnable, 1u);
  d->set_render_state(RenderState::SrcBlend, Blend::SrcAlpha);
  d->set_render_state(RenderState::DestBlend, GetParam().dest);
  Clear(*d, 0xFF404040u);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 4, 4, 0, 0x80FF0000u));
  EXPECT_TRUE(Near(ReadBack(*d).at(2, 2), GetParam().expected, 1));
}
INSTANTIATE_TEST_SUITE_P(States, GpuPixelBlend,
                         testing::Values(BlendCase{Blend::InvSrcAlpha, 0xBFA02020u},
                                         BlendCase{Blend::One, 0xFFC04040u}));

TEST_F(GpuPixel, ClearIgnoresTheWriteMasks) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack, 1.0f);
  d->set_render_state(RenderState::ZWriteEnable, 0u);
  d->set_render_state(RenderState::ColorWriteEnable, 0u);
  d->set_render_state(RenderState::StencilWriteMask, 0u);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0.9f, kRed)); // so the masks are in force
  ASSERT_TRUE(
      d->clear(ClearFlags::Color | ClearFlags::Depth | ClearFlags::Stencil, kGreen, 0.5f, 1));
  EXPECT_EQ(ReadBack(*d).at(4, 4), kGreen);
  d->set_render_state(RenderState::ColorWriteEnable, color_write::All);
  d->set_render_state(RenderState::StencilEnable, 1u);
  d->set_render_state(RenderState::StencilFunc, Compare::Equal);
  d->set_render_state(RenderState::StencilRef, 1u);
  d->set_render_state(RenderState::ZWriteEnable, 1u);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0.6f, kRed));  // behind the cleared depth
  ASSERT_TRUE(s.rect(0, 0, 4, 8, 0.4f, kBlue)); // in front, where the stencil holds 1
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(6, 4), kGreen);
  EXPECT_EQ(p.at(2, 4), kBlue);
}

TEST_F(GpuPixel, MultisampledReadBackIsResolvedAndUpright) {
  const std::vector<int> &counts = GlDriver()->capabilities().sample_counts;
  if (counts.empty())
    GTEST_SKIP() << "the driver offers no multisampling";
  auto d = Make(32, 32, counts.back());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->target_samples(d->back_buffer()), counts.back());
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  const Vertex v[] = {V(0, 0, 0, kWhite), V(32, 0, 0, kWhite), V(0, 16, 0, kWhite)};
  const uint16_t i[] = {0, 1, 2};
  ASSERT_TRUE(s.draw(Primitive::TriangleList, v, i));
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(2, 2), kWhite);  // top left: inside
  EXPECT_EQ(p.at(2, 29), kBlack); // bottom left: outside, unless flipped
  int partial = 0;
  for (uint32_t pixel : p.pixels)
    partial += (pixel & 0xFF) != 0 && (pixel & 0xFF) != 0xFF;
  EXPECT_GT(partial, 8) << "edge pixels are blends of the samples";
}

TEST_F(GpuPixel, SampleCountsAreTheDriversOwn) {
  const Capabilities &caps = GlDriver()->capabilities();
  if (caps.renderer.find("llvmpipe") != std::string::npos) {
    EXPECT_EQ(caps.sample_counts, std::vector<int>{4}); // 4 only: 2 is not 2x
  }
  if (caps.renderer.find("softpipe") != std::string::npos) {
    EXPECT_TRUE(caps.sample_counts.empty());
  }
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  for (int samples : caps.sample_counts)
    EXPECT_EQ(d->target_samples(d->create_target(8, 8, samples)), samples);
  for (int samples : {1, 2, 3, 5, 64})
    if (!caps.supports_samples(samples)) {
      EXPECT_FALSE(d->create_target(8, 8, samples)) << samples;
      EXPECT_EQ(GlDriver()->create_device({DeviceKind::Extended, nullptr, 8, 8, samples}), nullptr);
    }
}

TEST_F(GpuPixel, ReadBackKeepsThePitchAndRefusesShortDestinations) {
  auto d = Make(5, 3);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(3.5f, 1.5f, 4.5f, 2.5f, 0, kRed)); // pixel (4, 2)
  constexpr uint32_t kUntouched = 0x12345678u;
  std::vector<uint32_t> dest(7 * 4, kUntouched);
  EXPECT_FALSE(d->read_back(d->back_buffer(), dest.data(), 4 * 4, 3)); // pitch too small
  EXPECT_FALSE(d->read_back(d->back_buffer(), dest.data(), 7 * 4, 2)); // too few rows
  EXPECT_FALSE(d->read_back(TargetId{999}, dest.data(), 7 * 4, 3));
  EXPECT_EQ(dest, std::vector<uint32_t>(7 * 4, kUntouched));
  ASSERT_TRUE(d->read_back(d->back_buffer(), dest.data(), 7 * 4, 3));
  EXPECT_EQ(dest[2 * 7 + 4], kRed);
  EXPECT_EQ(dest[0], kBlack);
  EXPECT_EQ(dest[5], kUntouched);     // the pitch's padding
  EXPECT_EQ(dest[3 * 7], kUntouched); // a row beyond
}

TEST_F(GpuPixel, WriteTargetReplacesColourAndKeepsDepth) {
  for (int samples : {0, GlDriver()->capabilities().sample_counts.empty()
                             ? 0
                             : GlDriver()->capabilities().sample_counts.back()}) {
    auto d = Make(6, 4, samples);
    ASSERT_NE(d, nullptr);
    PlainStates(*d);
    Clear(*d, kBlack, 0.5f);
    std::vector<uint32_t> picture(7 * 4); // pitch of 7 pixels
    for (uint32_t y = 0; y < 4; ++y)
      for (uint32_t x = 0; x < 6; ++x)
        picture[y * 7 + x] = 0xFF000000u | x * 40 << 16 | y * 60;
    ASSERT_TRUE(d->write_target(picture.data(), 7 * 4, 4));
    EXPECT_FALSE(d->write_target(picture.data(), 5 * 4, 4));
    Stream s(*d);
    ASSERT_TRUE(s.rect(0, 0, 6, 4, 0.6f, kRed)); // behind the kept depth
    const Picture p = ReadBack(*d);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x)
        EXPECT_EQ(p.at(x, y), picture[static_cast<size_t>(y * 7 + x)]) << samples;
  }
}

// Two scenes' devices used in turn: each call works on its own device's context, whichever was
// used last.
TEST_F(GpuPixel, DevicesUsedInTurnKeepToTheirOwnTargets) {
  auto a = Make(8, 8), b = Make(8, 8);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  PlainStates(*a);
  PlainStates(*b);
  Stream sa(*a), sb(*b);
  Clear(*a, kRed);
  Clear(*b, kGreen);
  ASSERT_TRUE(sa.rect(0, 0, 4, 8, 0, kBlue));
  UseTexture(*b, Texture(*b, 1, 1, {kWhite}), TextureOp::SelectArg1);
  ASSERT_TRUE(sb.rect(4, 0, 8, 8, 0, kBlack));
  const Picture pa = ReadBack(*a), pb = ReadBack(*b);
  EXPECT_EQ(pa.at(2, 4), kBlue);
  EXPECT_EQ(pa.at(6, 4), kRed);
  EXPECT_EQ(pb.at(2, 4), kGreen);
  EXPECT_EQ(pb.at(6, 4), kWhite); // the texture, which only B has
  b.reset();                      // freeing one device leaves the other working
  ASSERT_TRUE(sa.rect(4, 0, 8, 8, 0, kGreen));
  EXPECT_EQ(ReadBack(*a).at(6, 4), kGreen);
}

TEST_F(GpuPixel, OffscreenTargetsOfAnySize) {
  auto d = Make(4, 4);
  ASSERT_NE(d, nullptr);
  const TargetId t = d->create_target(13, 7, 0);
  ASSERT_TRUE(t);
  ASSERT_TRUE(d->set_target(t));
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(11.5f, 5.5f, 12.5f, 6.5f, 0, kRed)); // the bottom-right pixel
  const Picture p = ReadBack(*d, t);
  EXPECT_EQ(p.at(12, 6), kRed);
  EXPECT_EQ(p.at(0, 0), kBlack);
  d->release_target(t);
  EXPECT_EQ(d->target(), d->back_buffer());
}

TEST_F(GpuPixel, LinesAndWireframe) {
  auto d = Make(16, 16);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  const Vertex line[] = {V(0, 3, 0, kRed), V(16, 3, 0, kRed)};
  const uint16_t two[] = {0, 1};
  ASSERT_TRUE(s.draw(Primitive::LineList, line, two));
  d->set_render_state(RenderState::FillMode, Fill::Wireframe);
  ASSERT_TRUE(s.rect(6, 6, 14, 14, 0, kGreen));
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(8, 3), kRed);
  EXPECT_EQ(p.at(10, 6), kGreen); // an edge
  EXPECT_EQ(p.at(8, 9), kBlack);  // inside, unfilled
}

// A window system without GPU surfaces (the headless one) gets the frames as pixels.
TEST_F(GpuPixel, WindowWithoutSurfaceReceivesReadBackFrames) {
  plat::EventLoop loop;
  plat::HeadlessWindowSystem system(loop);
  auto window = system.create_window({"GpuTest", u"GPU", IntRect::FromSize(0, 0, 6, 4), {}},
                                     [](const plat::Message &) { return int64_t{0}; });
  auto d = GlDriver()->create_device({DeviceKind::Extended, window.get(), 6, 4, 0});
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->presentation(), Presentation::WindowPixels);
  PlainStates(*d);
  Clear(*d, kBlue);
  Stream s(*d);
  ASSERT_TRUE(s.rect(4.5f, 2.5f, 5.5f, 3.5f, 0, kRed));
  ASSERT_TRUE(d->present());
  const auto &shown = static_cast<plat::HeadlessWindow &>(*window).presented();
  ASSERT_EQ(shown.width, 6);
  EXPECT_EQ(shown.at(5, 3), kRed);
  EXPECT_EQ(shown.at(0, 0), kBlue);
}

// --- buffers and bad input ----------------------------------------------------------------------

TEST_F(GpuPixel, BuffersWrapWithADiscardingLock) {
  auto d = Make(24, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d, 10, 14); // room for two quads, not three
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, kRed));
  ASSERT_TRUE(s.rect(8, 0, 16, 8, 0, kGreen));
  ASSERT_TRUE(s.rect(16, 0, 24, 8, 0, kBlue));
  const Picture p = ReadBack(*d);
  EXPECT_EQ(p.at(4, 4), kRed);
  EXPECT_EQ(p.at(12, 4), kGreen);
  EXPECT_EQ(p.at(20, 4), kBlue);
}

TEST_F(GpuPixel, IndicesBeyondTheNamedVerticesDrawNothing) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  const BufferId vb = d->create_vertex_buffer(8 * sizeof(Vertex));
  const BufferId ib = d->create_index_buffer(16);
  auto *v = static_cast<Vertex *>(d->lock(vb, 0, 8 * sizeof(Vertex), LockMode::Discard));
  ASSERT_NE(v, nullptr);
  for (int i = 0; i < 8; ++i)
    v[i] = V(i % 2 ? 8.f : 0.f, i / 2 % 2 ? 8.f : 0.f, 0, kRed);
  ASSERT_TRUE(d->unlock(vb));
  auto *idx = static_cast<uint16_t *>(d->lock(ib, 0, 6, LockMode::Discard));
  ASSERT_NE(idx, nullptr);
  idx[0] = 0, idx[1] = 1, idx[2] = 6; // 6 lies beyond the four vertices named first
  ASSERT_TRUE(d->unlock(ib));
  d->set_vertex_buffer(vb);
  d->set_index_buffer(ib);
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, 0, 0, 4, 0, 1));
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, 5, 0, 4, 0, 1)); // past the buffer
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, 0, 0, 8, 1, 3)); // past the indices
  EXPECT_FALSE(d->draw_indexed(Primitive::TriangleList, -1, 0, 4, 0, 1));
  EXPECT_EQ(ReadBack(*d).at(1, 1), kBlack);
  EXPECT_TRUE(d->draw_indexed(Primitive::TriangleList, 0, 0, 7, 0, 1));
  EXPECT_EQ(ReadBack(*d).at(1, 1), kRed);
}

TEST_F(GpuPixel, NaNDrawsNothing) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  Clear(*d, kBlack);
  Stream s(*d);
  const float nan = std::nanf("");
  const Vertex v[] = {V(0, 0, 0, kRed), V(8, 0, 0, kRed), V(0, 8, nan, kRed)};
  const uint16_t i[] = {0, 1, 2};
  EXPECT_FALSE(s.draw(Primitive::TriangleList, v, i));
  Matrix world;
  world.m[3][0] = nan;
  d->set_transform(TransformKind::World, world);
  EXPECT_FALSE(s.rect(0, 0, 8, 8, 0, kRed));
  world.m[3][0] = INFINITY;
  d->set_transform(TransformKind::World, world);
  EXPECT_FALSE(s.rect(0, 0, 8, 8, 0, kRed));
  EXPECT_EQ(ReadBack(*d).at(4, 4), kBlack);
  d->set_transform(TransformKind::World, Matrix::identity());
  EXPECT_TRUE(s.rect(0, 0, 8, 8, 0, kRed));
  EXPECT_EQ(ReadBack(*d).at(4, 4), kRed);
}

struct SizeCase {
  int width, height;
};
class GpuPixelBadSize : public GpuPixel, public testing::WithParamInterface<SizeCase> {};
TEST_P(GpuPixelBadSize, IsRefused) {
  const int max = GlDriver()->capabilities().max_texture_size;
  const int w = GetParam().width == INT_MAX ? max + 1 : GetParam().width;
  const int h = GetParam().height == INT_MAX ? max + 1 : GetParam().height;
  auto d = Make(4, 4);
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->create_texture(w, h, Alpha::Straight));
  EXPECT_FALSE(d->create_target(w, h, 0));
  EXPECT_EQ(GlDriver()->create_device({DeviceKind::Extended, nullptr, w, h, 0}), nullptr);
  EXPECT_FALSE(d->reset(w, h, 0));
  EXPECT_EQ(d->target_size(d->back_buffer()), (plat::IntSize{4, 4}));
}
INSTANTIATE_TEST_SUITE_P(Sizes, GpuPixelBadSize,
                         testing::Values(SizeCase{0, 4}, SizeCase{4, 0}, SizeCase{-1, 4},
                                         SizeCase{4, -7}, SizeCase{INT_MAX, 1},
                                         SizeCase{1, INT_MAX}));

TEST_F(GpuPixel, ReleasingTheBoundTextureLeavesTheStageEmpty) {
  auto d = Make(8, 8);
  ASSERT_NE(d, nullptr);
  PlainStates(*d);
  const TextureId t = Texture(*d, 1, 1, {kBlue});
  UseTexture(*d, t, TextureOp::Modulate);
  Clear(*d, kBlack);
  Stream s(*d);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, kWhite));
  EXPECT_EQ(ReadBack(*d).at(4, 4), kBlue);
  d->release_texture(t);
  EXPECT_FALSE(d->state().texture);
  ASSERT_TRUE(s.rect(0, 0, 8, 8, 0, kRed)); // an empty stage modulates by white
  EXPECT_EQ(ReadBack(*d).at(4, 4), kRed);
  EXPECT_FALSE(d->set_texture(t));
}

TEST_F(GpuPixel, ResetKeepsObjectsOfExtendedDevicesOnly) {
  auto extended = Make(8, 8, 0, DeviceKind::Extended);
  auto plain = Make(8, 8, 0, DeviceKind::Plain);
  ASSERT_NE(extended, nullptr);
  ASSERT_NE(plain, nullptr);
  for (Device *d : {extended.get(), plain.get()}) {
    const TextureId t = Texture(*d, 1, 1, {kGreen});
    const bool keeps = d->kind() == DeviceKind::Extended;
    EXPECT_EQ(d->reset(12, 10, 0), keeps);
    if (!keeps) {
      d->release_texture(t);
      ASSERT_TRUE(d->reset(12, 10, 0));
    }
    EXPECT_EQ(d->target_size(d->back_buffer()), (plat::IntSize{12, 10}));
    PlainStates(*d);
    Clear(*d, kBlack);
    Stream s(*d);
    if (keeps)
      UseTexture(*d, t, TextureOp::SelectArg1);
    ASSERT_TRUE(s.rect(0, 0, 12, 10, 0, kRed));
    EXPECT_EQ(ReadBack(*d).at(11, 9), keeps ? kGreen : kRed);
  }
}

} // namespace
