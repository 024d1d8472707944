/*
 * Draws quads with plain OpenGL calls into an off-screen target on a context of its own. The
 * constructor builds everything in a local Impl and moves it to m_impl only once all of it has
 * worked, so after a failure the two methods return at once. Program, buffers, texture and blend
 * state are bound there and stay bound; draw_quads binds nothing itself and counts on that. The
 * write offsets carry over from one draw_quads call to the next.
 */
#include "platform/gpu/gl/bench/bench_support.h"

#include "platform/gpu/gl/egl_setup.h"
#include "platform/gpu/gl/gl_device.h"

#include <epoxy/gl.h>

#include <vector>

namespace plat::gpu::bench {
namespace {

// Sizes are in bytes. The vertex buffer holds 16383 whole quads (65535 / 4, three vertices left
// over) and the index buffer 21845 (131070 / 6), so the two run full at different times and
// draw_quads tracks them apart.
constexpr uint32_t kVertexBytes = 65535 * sizeof(Vertex);
constexpr uint32_t kIndexBytes = 131070 * sizeof(uint16_t);

// Locations 0, 2 and 3 are those the constructor enables and points into Vertex; change both
// places together.
constexpr const char *kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_uv;
uniform mat4 u_matrix;
out vec4 v_color;
out vec2 v_uv;
void main() {
  gl_Position = u_matrix * vec4(a_position, 1.0);
  v_color = a_color;
  v_uv = a_uv;
}
)";

constexpr const char *kFragment = R"(#version 330 core
in vec4 v_color;
in vec2 v_uv;
uniform sampler2D u_texture;
out vec4 o_color;
void main() { o_color = texture(u_texture, v_uv) * v_color; }
)";

// The compile status is not read here. A shader that fails to compile keeps the program from
// linking, glUseProgram then raises an error, and the glGetError check at the end of the
// constructor finds it.
GLuint Shader(GLenum type, const char *source) {
  const GLuint shader = glCreateShader(type);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

} // namespace

struct RawGlQuads::Impl {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint program = 0, vao = 0, vbo = 0, ibo = 0, texture = 0, fbo = 0, color = 0, depth = 0;
  // Byte offsets of the next free place in vbo and ibo.
  uint32_t vertex_offset = 0, index_offset = 0;
  int width = 0, height = 0;

  // Destroying the context is enough: it shares with no other, so its objects go with it. The
  // display belongs to surfaceless_display and is left alone.
  ~Impl() {
    if (context != EGL_NO_CONTEXT) {
      gl::destroy_context(display, context);
    }
  }
};

RawGlQuads::RawGlQuads(int width, int height) {
  const gl::EglDisplay *egl = gl::surfaceless_display();
  if (!egl)
    return;
  // Each early return below destroys this Impl, and with it the context if one was made.
  auto m = std::make_unique<Impl>();
  m->display = egl->display;
  m->context = gl::create_core_context(egl->display, egl->config);
  if (m->context == EGL_NO_CONTEXT || !gl::make_current(m->display, EGL_NO_SURFACE, m->context))
    return;
  m->width = width;
  m->height = height;
  glGenFramebuffers(1, &m->fbo);
  // The context has no surface, so all drawing goes to this framebuffer, which stays bound.
  glBindFramebuffer(GL_FRAMEBUFFER, m->fbo);
  glGenTextures(1, &m->color);
  glBindTexture(GL_TEXTURE_2D, m->color);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m->color, 0);
  glGenRenderbuffers(1, &m->depth);
  glBindRenderbuffer(GL_RENDERBUFFER, m->depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m->depth);
  glViewport(0, 0, width, height);

  m->program = glCreateProgram();
  const GLuint vs = Shader(GL_VERTEX_SHADER, kVertex), fs = Shader(GL_FRAGMENT_SHADER, kFragment);
  glAttachShader(m->program, vs);
  glAttachShader(m->program, fs);
  glLinkProgram(m->program);
  glDeleteShader(vs);
  glDeleteShader(fs);
  // The glUniform calls below write to the program in use, so this has to come first.
  glUseProgram(m->program);
  // Pixel coordinates onto the target, as the device's benchmark draws them.
  const float matrix[16] = {2.0f / static_cast<float>(width),
                            0,
                            0,
                            0,
                            0,
                            -2.0f / static_cast<float>(height),
                            0,
                            0,
                            0,
                            0,
                            1,
                            0,
                            -1,
                            1,
                            0,
                            1};
  // The array lists columns, hence no transpose. At 800 x 600 the pixel (0, 0) lands on (-1, 1)
  // and (800, 600) on (1, -1), so y runs downwards.
  glUniformMatrix4fv(glGetUniformLocation(m->program, "u_matrix"), 1, GL_FALSE, matrix);
  glUniform1i(glGetUniformLocation(m->program, "u_texture"), 0);

  glGenTextures(1, &m->texture);
  glBindTexture(GL_TEXTURE_2D, m->texture);
  // White with an alpha of 192 of 255, about 0.75, so quads blend with what lies below even when
  // their vertex colour is opaque.
  const std::vector<uint32_t> texels(64, 0xC0FFFFFFu);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 8, 8, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

  glGenVertexArrays(1, &m->vao);
  // The index buffer binding and the attribute pointers are recorded in the bound vertex array, so
  // it is bound before them.
  glBindVertexArray(m->vao);
  glGenBuffers(1, &m->vbo);
  glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
  glBufferData(GL_ARRAY_BUFFER, kVertexBytes, nullptr, GL_STREAM_DRAW);
  glGenBuffers(1, &m->ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytes, nullptr, GL_STREAM_DRAW);
  constexpr GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(2);
  // GL_BGRA in place of a component count makes GL swap red and blue; it is allowed here only with
  // normalised values.
  glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                        reinterpret_cast<const void *>(offsetof(Vertex, color)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void *>(offsetof(Vertex, u)));

  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE ||
      glGetError() != GL_NO_ERROR)
    return;
  m_impl = std::move(m);
}

RawGlQuads::~RawGlQuads() = default;

void RawGlQuads::draw_quads(std::span<const Vertex> vertices) {
  Impl *m = m_impl.get();
  // The device under test may have made its own context current on this thread since the last
  // call.
  if (!m || !gl::make_current(m->display, EGL_NO_SURFACE, m->context))
    return;
  static constexpr uint16_t kIndices[6] = {0, 1, 3, 3, 1, 2};
  constexpr uint32_t quad_bytes = 4 * sizeof(Vertex);
  // Vertices left over after the last full four are ignored: 10 vertices draw two quads.
  for (size_t q = 0; q + 4 <= vertices.size(); q += 4) {
    if (m->vertex_offset + quad_bytes > kVertexBytes) {
      // A null upload of the same size gives the buffer a fresh store; draws still pending keep
      // the old one, so writing can start again at 0 without waiting for them.
      glBufferData(GL_ARRAY_BUFFER, kVertexBytes, nullptr, GL_STREAM_DRAW);
      m->vertex_offset = 0;
    }
    if (m->index_offset + sizeof kIndices > kIndexBytes) {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, kIndexBytes, nullptr, GL_STREAM_DRAW);
      m->index_offset = 0;
    }
    glBufferSubData(GL_ARRAY_BUFFER, m->vertex_offset, quad_bytes, &vertices[q]);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, m->index_offset, sizeof kIndices, kIndices);
    // The indices stay 0 to 3 and the base vertex moves them: for the third quad the vertex offset
    // is 2 * 144 = 288 bytes, which gives base vertex 8, and the index offset is 24.
    glDrawElementsBaseVertex(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT,
                             reinterpret_cast<const void *>(uintptr_t{m->index_offset}),
                             static_cast<GLint>(m->vertex_offset / sizeof(Vertex)));
    m->vertex_offset += quad_bytes;
    m->index_offset += sizeof kIndices;
  }
  // Waits until the GPU is done, so that the time measured around this call includes its work.
  glFinish();
}

void RawGlQuads::set_rasterizer_discard(bool on) {
  Impl *m = m_impl.get();
  if (!m || !gl::make_current(m->display, EGL_NO_SURFACE, m->context))
    return;
  if (on)
    glEnable(GL_RASTERIZER_DISCARD);
  else
    glDisable(GL_RASTERIZER_DISCARD);
}

void set_rasterizer_discard(Device &device, bool on) {
  // Discard is state of one context, so the device has to set it on its own.
  if (auto *gl_device = dynamic_cast<gl::GlDevice *>(&device))
    gl_device->set_rasterizer_discard(on);
}

} // namespace plat::gpu::bench
