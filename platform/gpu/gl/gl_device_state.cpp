// The device's state applied to GL before a draw, one dirty group at a time.

#include "platform/gpu/gl/gl_device.h"

#include <cmath>

namespace plat::gpu::gl {
namespace {

// Maps the state's 1-based compare numbers to GL, so 4 reads entry 3, GL_LEQUAL. The range check
// comes before the subtraction because 0 - 1 would wrap to a huge index; 0 and anything above 8
// give GL_ALWAYS, a test that rejects nothing.
GLenum CompareToGl(uint32_t value) {
  static constexpr GLenum kCompare[] = {GL_NEVER,   GL_LESS,     GL_EQUAL,  GL_LEQUAL,
                                        GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
  return value >= 1 && value <= 8 ? kCompare[value - 1] : GL_ALWAYS;
}

// Numbered from 1 like the compare functions: 5 becomes GL_SRC_ALPHA and 6 its complement. Values
// outside 1..10 fall back to GL_ONE.
GLenum BlendToGl(uint32_t value) {
  static constexpr GLenum kBlend[] = {GL_ZERO,      GL_ONE,
                                      GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR,
                                      GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA,
                                      GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA,
                                      GL_DST_COLOR, GL_ONE_MINUS_DST_COLOR};
  return value >= 1 && value <= 10 ? kBlend[value - 1] : GL_ONE;
}

// Entries 4 and 5 stop at the ends of the stencil range, while 7 and 8 wrap round. An unknown
// operation keeps the stored value.
GLenum StencilOpToGl(uint32_t value) {
  static constexpr GLenum kOps[] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                    GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
  return value >= 1 && value <= 8 ? kOps[value - 1] : GL_KEEP;
}

// Serves both magnification and minification. Neither result uses mipmaps, so textures with just a
// base level can be sampled.
GLint FilterToGl(uint32_t value) {
  return value == static_cast<uint32_t>(Filter::Linear) ? GL_LINEAR : GL_NEAREST;
}

// Anything but Mirror and Clamp repeats, unknown values included.
GLint AddressToGl(uint32_t value) {
  switch (static_cast<Address>(value)) {
  case Address::Mirror:
    return GL_MIRRORED_REPEAT;
  case Address::Clamp:
    return GL_CLAMP_TO_EDGE;
  default:
    return GL_REPEAT;
  }
}

// The transpose of the inverse of M's upper 3 x 3 (how normals move), as a 4 x 4; for a
// singular M the cofactors alone, which keep what direction there is.
Matrix NormalMatrix(const Matrix &m) {
  // The index steps wrap round modulo 3, which builds each cofactor's sign into the order of the
  // products. For i = 0, j = 1 this gives a[1][2] * a[2][0] - a[1][0] * a[2][2], already negated,
  // so no separate sign table is needed.
  const auto &a = m.m;
  float c[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      c[i][j] = a[i1][j1] * a[i2][j2] - a[i1][j2] * a[i2][j1];
    }
  // The inverse is the transposed cofactors over the determinant, so its transpose is the
  // cofactors in place, divided by it. A uniform scale of 2 has cofactors of 4 and a determinant
  // of 8, so normals are scaled by 0.5.
  const float det = a[0][0] * c[0][0] + a[0][1] * c[0][1] + a[0][2] * c[0][2];
  const float scale = std::fabs(det) > 1e-30f && std::isfinite(1.0f / det) ? 1.0f / det : 1.0f;
  Matrix n;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      n.m[i][j] = c[i][j] * scale;
  // Just the 3 x 3 part is filled in here. The shader multiplies by a vector with w = 0 and keeps
  // xyz, so the last row and column have no say in the normal.
  return n;
}

// Follows the branches of the fragment shader: an argument counts only if the operation reads it.
// SelectArg1 with the texture in argument 2 gives false, as does any operation the shader answers
// with the plain diffuse colour.
bool UsesTexture(uint32_t op, uint32_t arg1, uint32_t arg2) {
  const auto texture = static_cast<uint32_t>(TextureArg::Texture);
  switch (static_cast<TextureOp>(op)) {
  case TextureOp::SelectArg1:
    return arg1 == texture;
  case TextureOp::SelectArg2:
    return arg2 == texture;
  case TextureOp::Modulate:
    return arg1 == texture || arg2 == texture;
  default:
    return false;
  }
}

} // namespace

// Reduces the state to what changes the shader's code, leaving values such as colours and matrices
// to uniforms. States that would draw alike are folded together where possible, so fewer variants
// are compiled.
ProgramKey GlDevice::program_key() const {
  const DeviceState &s = state();
  ProgramKey key;
  key.lighting = s.get(RenderState::Lighting) != 0;
  if (key.lighting) { // the rest of lighting only matters when lit
    // With ColorVertex off the three material sources are ignored, so they must not tell variants
    // apart.
    const bool from_vertex = s.get(RenderState::ColorVertex) != 0;
    auto vertex = [&](RenderState r) {
      return from_vertex && s.get(r) == static_cast<uint32_t>(MaterialSource::Color1);
    };
    key.normalize = s.get(RenderState::NormalizeNormals) != 0;
    key.diffuse_from_vertex = vertex(RenderState::DiffuseMaterialSource);
    key.ambient_from_vertex = vertex(RenderState::AmbientMaterialSource);
    key.emissive_from_vertex = vertex(RenderState::EmissiveMaterialSource);
  }
  key.texture_transform = s.get(StageState::TextureTransformFlags) != 0;
  const TextureInfo *texture = texture_info(s.texture);
  // 0 is no texture, 1 straight alpha and 2 premultiplied; the shader tests for 2 when it
  // modulates.
  key.texture = !texture ? 0 : texture->alpha == Alpha::Premultiplied ? 2 : 1;
  key.flat = s.get(RenderState::ShadeMode) == static_cast<uint32_t>(Shade::Flat);
  // A disabled test is the same as one that always passes, so the AlphaFunc left in the state
  // makes no extra variant.
  key.alpha_func = static_cast<uint8_t>(s.get(RenderState::AlphaTestEnable) != 0
                                            ? s.get(RenderState::AlphaFunc)
                                            : static_cast<uint32_t>(Compare::Always));
  key.color_op = static_cast<uint8_t>(s.get(StageState::ColorOp));
  key.color_arg1 = static_cast<uint8_t>(s.get(StageState::ColorArg1));
  key.color_arg2 = static_cast<uint8_t>(s.get(StageState::ColorArg2));
  key.alpha_op = static_cast<uint8_t>(s.get(StageState::AlphaOp));
  key.alpha_arg1 = static_cast<uint8_t>(s.get(StageState::AlphaArg1));
  key.alpha_arg2 = static_cast<uint8_t>(s.get(StageState::AlphaArg2));
  return key;
}

// Looks the variant up by its packed key and builds it on first use. When building fails, the
// previous program and its key stay as they were.
bool GlDevice::use_program(uint32_t &dirty) {
  const ProgramKey key = program_key();
  const uint32_t packed = key.packed();
  // The pointer test covers the time before the first program exists.
  if (m_program && packed == m_program_key)
    return true;
  auto it = m_programs.find(packed);
  if (it == m_programs.end()) {
    MainProgram made;
    if (!build_main_program(key, made))
      return false;
    it = m_programs.emplace(packed, made).first;
  }
  // The address stays good as more variants are added, because an unordered_map does not move its
  // elements when it grows.
  m_program = &it->second;
  m_program_key = packed;
  glUseProgram(m_program->program);
  // Uniform values belong to a program object, so a variant taken from the cache still holds those
  // of its last use. They are loaded again even when the state itself has not changed.
  dirty |= DirtyTarget | DirtyTransforms | DirtyLights | DirtyLighting | DirtyFragment;
  return true;
}

// Takes the pending groups and loads each into GL. The program is settled first, since glUniform
// calls write to the active program and a switch adds groups to this same pass.
bool GlDevice::apply_state() {
  uint32_t dirty = take_dirty();
  if (dirty == 0)
    return true;
  // Texture is among these groups because the key depends on whether a texture is set and on its
  // kind of alpha.
  if ((dirty & (DirtyLighting | DirtyFragment | DirtyTexture | DirtyTransforms)) &&
      !use_program(dirty)) {
    mark_dirty(dirty); // tried again at the next draw
    return false;
  }
  const DeviceState &s = state();
  auto on = [&](RenderState r) { return s.get(r) != 0; };

  if (dirty & DirtyStreams) {
    // The vertex array records the attribute pointers and the element buffer, so it has to be
    // bound before either is set.
    glBindVertexArray(m_vao);
    const auto vb = m_buffers.find(vertex_buffer().value);
    const auto ib = m_buffers.find(index_buffer().value);
    m_array_bound = vb == m_buffers.end() ? 0 : vb->second;
    // Must come before the pointer calls: each glVertexAttribPointer captures the buffer bound at
    // that moment. Without a vertex buffer they are skipped, as a core context rejects nonzero
    // offsets with no buffer bound.
    glBindBuffer(GL_ARRAY_BUFFER, m_array_bound);
    if (vb != m_buffers.end()) {
      constexpr GLsizei stride = sizeof(Vertex);
      glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void *>(offsetof(Vertex, x)));
      glVertexAttribPointer(kNormal, 3, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void *>(offsetof(Vertex, nx)));
      // The BGRA size reads the colour word's bytes B, G, R, A as red, green, blue, alpha.
      glVertexAttribPointer(kColor, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void *>(offsetof(Vertex, color)));
      glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void *>(offsetof(Vertex, u)));
    }
    m_element_bound = ib == m_buffers.end() ? 0 : ib->second;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_element_bound);
  }
  if (dirty & DirtyTarget) {
    // Clip space is 2 units wide, so 1/W is half a pixel: 0.00125 for a target 800 wide. The
    // shader multiplies it by w so that the perspective division leaves it intact.
    const IntSize size = target_size(target());
    glUniform2f(m_program->pixel_offset, 1.0f / static_cast<float>(size.width),
                -1.0f / static_cast<float>(size.height));
  }
  if (dirty & DirtyTransforms)
    apply_transforms();
  if (dirty & DirtyLights)
    apply_lights();
  // Has to follow apply_lights, which sets the m_light_count that is uploaded here; that is why
  // changed lights lead here too.
  if (dirty & (DirtyLighting | DirtyLights | DirtyTransforms))
    apply_lighting();
  if (dirty & DirtyDepth) {
    // With the depth test disabled GL writes no depth either, whatever the mask below says.
    if (on(RenderState::ZEnable))
      glEnable(GL_DEPTH_TEST);
    else
      glDisable(GL_DEPTH_TEST);
    glDepthFunc(CompareToGl(s.get(RenderState::ZFunc)));
    glDepthMask(on(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
  }
  if (dirty & DirtyStencil) {
    if (on(RenderState::StencilEnable))
      glEnable(GL_STENCIL_TEST);
    else
      glDisable(GL_STENCIL_TEST);
    // The reference is capped at 255, the top of an 8-bit stencil. Without the cap a value such as
    // 0xFFFFFFFF would turn into -1, which GL clamps to 0.
    glStencilFunc(CompareToGl(s.get(RenderState::StencilFunc)),
                  static_cast<GLint>(std::min<uint32_t>(s.get(RenderState::StencilRef), 255)),
                  s.get(RenderState::StencilMask));
    glStencilOp(StencilOpToGl(s.get(RenderState::StencilFail)),
                StencilOpToGl(s.get(RenderState::StencilZFail)),
                StencilOpToGl(s.get(RenderState::StencilPass)));
    glStencilMask(s.get(RenderState::StencilWriteMask));
  }
  if (dirty & DirtyBlend)
    apply_blend();
  if (dirty & DirtyRaster) {
    // Only the front winding is switched; which side is dropped stays at GL's own setting, by
    // default the back.
    switch (static_cast<Cull>(s.get(RenderState::CullMode))) {
    case Cull::Clockwise: // culled faces are the back ones: counter-clockwise ones are in front
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CCW);
      break;
    case Cull::CounterClockwise:
      glEnable(GL_CULL_FACE);
      glFrontFace(GL_CW);
      break;
    default:
      glDisable(GL_CULL_FACE);
      break;
    }
    const auto fill = static_cast<Fill>(s.get(RenderState::FillMode));
    // A core context accepts no face argument but GL_FRONT_AND_BACK here. Values other than
    // wireframe and point fill.
    glPolygonMode(GL_FRONT_AND_BACK, fill == Fill::Wireframe ? GL_LINE
                                     : fill == Fill::Point   ? GL_POINT
                                                             : GL_FILL);
  }
  if (dirty & DirtyColorMask) {
    const uint32_t mask = s.get(RenderState::ColorWriteEnable);
    glColorMask((mask & color_write::Red) != 0, (mask & color_write::Green) != 0,
                (mask & color_write::Blue) != 0, (mask & color_write::Alpha) != 0);
  }
  if (dirty & DirtyFragment)
    apply_fragment();
  if (dirty & DirtySampler) {
    // While a sampler object is bound to a unit, its settings replace the texture's own, so
    // changing the texture does not require setting these again.
    glSamplerParameteri(m_sampler, GL_TEXTURE_MAG_FILTER,
                        FilterToGl(s.get(SamplerState::MagFilter)));
    glSamplerParameteri(m_sampler, GL_TEXTURE_MIN_FILTER,
                        FilterToGl(s.get(SamplerState::MinFilter)));
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_S, AddressToGl(s.get(SamplerState::AddressU)));
    glSamplerParameteri(m_sampler, GL_TEXTURE_WRAP_T, AddressToGl(s.get(SamplerState::AddressV)));
  }
  if (dirty & DirtyTexture) {
    // Binds on the active unit, which must be unit 0, where u_texture reads. An unknown id
    // unbinds.
    const auto it = m_textures.find(s.texture.value);
    glBindTexture(GL_TEXTURE_2D, it == m_textures.end() ? 0 : it->second);
  }
  return true;
}

// Loads all four matrices for every variant. A uniform the compiler removed has location -1, and
// GL ignores loads to it, so no check of the key is needed.
void GlDevice::apply_transforms() {
  const DeviceState &s = state();
  // Row vectors meet the leftmost matrix first, so world comes before view. The product is kept
  // apart from the projection because lighting works in view space.
  const Matrix world_view = s.get(TransformKind::World) * s.get(TransformKind::View);
  const Matrix wvp = world_view * s.get(TransformKind::Projection);
  const Matrix normal = NormalMatrix(world_view);
  glUniformMatrix4fv(m_program->world_view_projection, 1, GL_FALSE, &wvp.m[0][0]);
  glUniformMatrix4fv(m_program->world_view, 1, GL_FALSE, &world_view.m[0][0]);
  glUniformMatrix4fv(m_program->normal_matrix, 1, GL_FALSE, &normal.m[0][0]);
  // The shader multiplies it with (u, v, 1, 0), so a shift of the texture sits in the third row:
  // m[2][0] = 0.25 moves u by 0.25.
  glUniformMatrix4fv(m_program->texture_matrix, 1, GL_FALSE,
                     &s.get(TransformKind::Texture).m[0][0]);
}

// Packs the enabled lights to the front of one array, so that lights 0 and 3 fill blocks 0 and 1
// and the count is 2. The shader steps by 6 vectors per light through an array of 48, room for 8
// lights, so kLightVec4s and kMaxLights have to agree with it.
void GlDevice::apply_lights() {
  const DeviceState &s = state();
  const auto &v = s.get(TransformKind::View).m;
  float data[kMaxLights * kLightVec4s * 4];
  int count = 0;
  for (int i = 0; i < kMaxLights; ++i) {
    if (!s.light_enabled(i))
      continue;
    const Light &l = s.lights[static_cast<size_t>(i)];
    float *out = data + count * kLightVec4s * 4;
    const Vector3 p = l.position, d = l.direction;
    // Lights are given in world space; the view current now moves them.
    const float px = p.x * v[0][0] + p.y * v[1][0] + p.z * v[2][0] + v[3][0];
    const float py = p.x * v[0][1] + p.y * v[1][1] + p.z * v[2][1] + v[3][1];
    const float pz = p.x * v[0][2] + p.y * v[1][2] + p.z * v[2][2] + v[3][2];
    // Directions leave out the view's fourth row, as moving the camera must not turn them.
    float dx = d.x * v[0][0] + d.y * v[1][0] + d.z * v[2][0];
    float dy = d.x * v[0][1] + d.y * v[1][1] + d.z * v[2][1];
    float dz = d.x * v[0][2] + d.y * v[1][2] + d.z * v[2][2];
    const float length = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The shader takes the direction as a unit vector. A zero one stays zero instead of becoming
    // NaN, and a directional light then adds no diffuse light.
    const float inverse = length > 1e-30f ? 1.0f / length : 0.0f;
    dx *= inverse;
    dy *= inverse;
    dz *= inverse;
    // The order is fixed by the indices in lit_color. The cosines are taken once here: theta 60°
    // and phi 90° give 0.866 and 0.707, so a vertex at cosine 0.8 with falloff 1 gets about 0.58
    // of the light.
    const float values[kLightVec4s * 4] = {
        l.diffuse.r,
        l.diffuse.g,
        l.diffuse.b,
        l.diffuse.a,
        l.ambient.r,
        l.ambient.g,
        l.ambient.b,
        l.ambient.a,
        px,
        py,
        pz,
        static_cast<float>(l.type),
        dx,
        dy,
        dz,
        l.range,
        l.attenuation0,
        l.attenuation1,
        l.attenuation2,
        l.falloff,
        std::cos(l.theta / 2),
        std::cos(l.phi / 2),
        0,
        0,
    };
    std::copy(std::begin(values), std::end(values), out);
    ++count;
  }
  // With no lights the old array may stay, since the shader's loop runs zero times.
  if (count > 0)
    glUniform4fv(m_program->lights, count * kLightVec4s, data);
  m_light_count = count;
}

void GlDevice::apply_lighting() {
  const DeviceState &s = state();
  glUniform1i(m_program->light_count, m_light_count);
  const ColorValue ambient = color_from_argb(s.get(RenderState::Ambient));
  glUniform4f(m_program->ambient, ambient.r, ambient.g, ambient.b, ambient.a);
  const Material &m = s.material;
  // The order is that of u_material: 0 diffuse, 1 ambient, 2 emissive.
  const float material[12] = {m.diffuse.r,  m.diffuse.g,  m.diffuse.b,  m.diffuse.a,
                              m.ambient.r,  m.ambient.g,  m.ambient.b,  m.ambient.a,
                              m.emissive.r, m.emissive.g, m.emissive.b, m.emissive.a};
  glUniform4fv(m_program->material, 3, material);
}

// Only the colour operation is asked about, because the answer decides the colour's blend factor
// and not alpha's.
bool GlDevice::premultiplied_output() const {
  const DeviceState &s = state();
  const TextureInfo *texture = texture_info(s.texture);
  return texture && texture->alpha == Alpha::Premultiplied &&
         UsesTexture(s.get(StageState::ColorOp), s.get(StageState::ColorArg1),
                     s.get(StageState::ColorArg2));
}

void GlDevice::apply_blend() {
  const DeviceState &s = state();
  if (s.get(RenderState::AlphaBlendEnable) == 0) {
    glDisable(GL_BLEND);
    return;
  }
  glEnable(GL_BLEND);
  const uint32_t src = s.get(RenderState::SrcBlend), dst = s.get(RenderState::DestBlend);
  const bool separate = s.get(RenderState::SeparateAlphaBlendEnable) != 0;
  // Without separate alpha blending, alpha takes the same two factors as colour.
  const GLenum src_alpha = BlendToGl(separate ? s.get(RenderState::SrcBlendAlpha) : src);
  const GLenum dst_alpha = BlendToGl(separate ? s.get(RenderState::DestBlendAlpha) : dst);
  // Premultiplied colour already holds its alpha: it is added as it is.
  GLenum src_color = BlendToGl(src);
  // A half-transparent red texel is stored as (0.5, 0, 0, 0.5); multiplying by its alpha again
  // would add 0.25 red instead of 0.5. Other source factors, and alpha's own, are left alone.
  if (premultiplied_output() && src == static_cast<uint32_t>(Blend::SrcAlpha))
    src_color = GL_ONE;
  glBlendFuncSeparate(src_color, BlendToGl(dst), src_alpha, dst_alpha);
}

void GlDevice::apply_fragment() {
  // Sent as a whole number because the shader rounds alpha to 0..255 before comparing: 0.5 becomes
  // 128, which passes "greater or equal" against 128.
  glUniform1i(m_program->alpha_ref, static_cast<GLint>(state().get(RenderState::AlphaRef)));
}

} // namespace plat::gpu::gl
