/*
 * Carries out the device's operations in OpenGL on a context that each GlDevice owns. Create runs
 * init, which picks a window surface or a surfaceless context, then makes the programs, the vertex
 * array, the sampler and the back buffer. Drawing goes to framebuffer objects found by id in
 * m_targets, and on_present brings the back buffer to the window. Operations share one set of GL
 * bindings: those that borrow the framebuffer binding call rebind_target, and those that disturb
 * cached state call mark_dirty, so that apply_state can set it again before a draw.
 */
#include "platform/gpu/gl/gl_device.h"

#include "platform/gpu/gl/egl_setup.h"
#include "platform/window.h"

#include <cstring>

namespace plat::gpu::gl {

GlDevice::GlDevice(const DeviceParams &params, Capabilities caps)
    : Device(params.kind, std::move(caps), {params.width, params.height}, params.samples),
      m_window(params.window) {}

std::unique_ptr<GlDevice> GlDevice::Create(const DeviceParams &params, const Capabilities &caps) {
  std::unique_ptr<GlDevice> device(new GlDevice(params, caps));
  // A failed init leaves a partly built device, which is destroyed on return; the destructor copes
  // with a context that was never made.
  if (!device->init(params))
    return nullptr;
  return device;
}

bool GlDevice::init_context(EGLDisplay display, EGLConfig config, EGLSurface surface) {
  // Display and surface are stored first because make_current reads them.
  m_display = display;
  m_surface = surface;
  m_context = create_core_context(display, config);
  // 33 stands for OpenGL 3.3; a context that is no desktop OpenGL reports 0 and fails here too.
  if (m_context != EGL_NO_CONTEXT && make_current() && current_gl_version() >= 33)
    return true;
  // Leaves no context and no surface behind, so that init can call this a second time with the
  // surfaceless display.
  destroy_context(m_display, m_context);
  m_context = EGL_NO_CONTEXT;
  m_surface = EGL_NO_SURFACE;
  return false;
}

bool GlDevice::init(const DeviceParams &params) {
  if (m_window)
    m_window_surface = m_window->create_gpu_surface();
  bool ok = false;
  if (m_window_surface) {
    ok = init_context(static_cast<EGLDisplay>(m_window_surface->egl_display()),
                      static_cast<EGLConfig>(m_window_surface->egl_config()),
                      static_cast<EGLSurface>(m_window_surface->egl_surface()));
    if (!ok)
      m_window_surface.reset(); // the window then gets read-back pixels
  }
  if (!ok) {
    // Reached without a window, when the window gave no surface, or when its surface took no
    // usable context.
    const EglDisplay *display = surfaceless_display();
    if (!display || !init_context(display->display, display->config, EGL_NO_SURFACE))
      return false;
  }
  // The interval applies to the surface current on this thread, so it can be set only after
  // init_context.
  if (m_surface != EGL_NO_SURFACE)
    eglSwapInterval(m_display, 0); // present never waits for the display's refresh
  // The surface decides first: a window whose surface failed gets pixels read back from the back
  // buffer, and without a window frames stay off screen.
  set_presentation(m_surface != EGL_NO_SURFACE ? Presentation::WindowSurface
                   : m_window                  ? Presentation::WindowPixels
                                               : Presentation::Offscreen);
  // The variant of the default states, made now, so that a driver that cannot compile the
  // pipeline gives no device.
  uint32_t dirty = 0;
  if (!use_program(dirty) || !build_copy_program(m_copy))
    return false;

  // A core context draws only with a vertex array bound. This one has no attributes enabled and
  // serves the quad of on_write_target; m_vao serves ordinary draws.
  glGenVertexArrays(1, &m_copy_vao);
  glGenVertexArrays(1, &m_vao);
  glBindVertexArray(m_vao);
  for (GLuint attribute : {kPosition, kNormal, kColor, kTexCoord})
    glEnableVertexAttribArray(attribute);
  // A sampler object on unit 0 overrides the filter and wrap settings of whatever texture is bound
  // there, so the textures made below set only their last level.
  glGenSamplers(1, &m_sampler);
  glActiveTexture(GL_TEXTURE0);
  glBindSampler(0, m_sampler);
  // GL takes flat-shaded values from the last vertex of a primitive unless told otherwise; here
  // the first one gives them.
  glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
  glCullFace(GL_BACK);
  glDisable(GL_DITHER); // exact colours, as the system's devices draw them by default
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glUseProgram(m_program->program);

  GlTarget &back = m_targets[back_buffer().value];
  if (!gl::create_target(back, {params.width, params.height}, params.samples))
    return false;
  bind_target(back);
  // Also catches an error left by any GL call above, since GL keeps it until it is read.
  return glGetError() == GL_NO_ERROR;
}

GlDevice::~GlDevice() {
  destroy_context(m_display, m_context); // which frees every object made on it
  m_window_surface.reset();              // after the context has let go of it
}

bool GlDevice::make_current() { return gl::make_current(m_display, m_surface, m_context); }

void GlDevice::set_rasterizer_discard(bool on) {
  if (!make_current())
    return;
  if (on)
    glEnable(GL_RASTERIZER_DISCARD);
  else
    glDisable(GL_RASTERIZER_DISCARD);
}

// --- targets -------------------------------------------------------------------------------

GlTarget *GlDevice::gl_target(TargetId target) {
  // Null for an unknown id. The pointer refers into m_targets and must not be used after the entry
  // is erased.
  const auto it = m_targets.find(target.value);
  return it == m_targets.end() ? nullptr : &it->second;
}

// Binds for both reading and drawing, and resets the viewport to the whole target.
void GlDevice::bind_target(GlTarget &target) {
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glViewport(0, 0, target.size.width, target.size.height);
}

void GlDevice::rebind_target() {
  // Puts the current target back after an operation has moved the framebuffer bindings; does
  // nothing when that target has no entry.
  if (GlTarget *current = gl_target(target()))
    bind_target(*current);
}

GLuint GlDevice::resolved_fbo(GlTarget &target) {
  // Gives a framebuffer that can be read or scaled. Multisampled colour cannot be read directly or
  // stretched by a blit, so it is first resolved at equal size into resolve_fbo. That moves both
  // framebuffer bindings, so callers bind their own afterwards and end with rebind_target.
  if (target.samples == 0)
    return target.fbo;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolve_fbo);
  glBlitFramebuffer(0, 0, target.size.width, target.size.height, 0, 0, target.size.width,
                    target.size.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return target.resolve_fbo;
}

bool GlDevice::on_reset(IntSize size, int samples) {
  if (!make_current())
    return false;
  GlTarget fresh;
  // The new buffer is made before the old one is destroyed, so a failure keeps the old one usable;
  // for a moment both take up memory.
  if (!gl::create_target(fresh, size, samples)) {
    rebind_target();
    return false;
  }
  GlTarget &back = m_targets[back_buffer().value];
  gl::destroy_target(back);
  back = fresh;
  return true;
}

bool GlDevice::on_create_target(TargetId target, IntSize size, int samples) {
  if (!make_current())
    return false;
  GlTarget made;
  const bool ok = gl::create_target(made, size, samples);
  // Only a target that was made gets an entry, so gl_target gives null for an id whose creation
  // failed.
  if (ok)
    m_targets[target.value] = made;
  rebind_target();
  return ok;
}

void GlDevice::on_release_target(TargetId target) {
  GlTarget *t = gl_target(target);
  if (!t || !make_current())
    return;
  // t points into the map entry, so the GL objects are freed before the entry is erased.
  destroy_target(*t);
  m_targets.erase(target.value);
  rebind_target();
}

void GlDevice::on_set_target(TargetId target) {
  GlTarget *t = gl_target(target);
  if (!t || !make_current())
    return;
  bind_target(*t);
}

bool GlDevice::on_clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil) {
  if (!make_current())
    return false;
  GLbitfield bits = 0;
  if (HasFlag(flags, ClearFlags::Color)) {
    const ColorValue c = color_from_argb(argb);
    // glClear obeys the write masks, so each one is opened before its buffer is cleared; otherwise
    // a mask set for drawing would hold back part of the clear.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (HasFlag(flags, ClearFlags::Depth)) {
    glDepthMask(GL_TRUE);
    glClearDepth(depth);
    bits |= GL_DEPTH_BUFFER_BIT;
  }
  if (HasFlag(flags, ClearFlags::Stencil)) {
    glStencilMask(0xFF);
    // Only the low eight bits count: 0x101 clears to 1.
    glClearStencil(static_cast<GLint>(stencil & 0xFF));
    bits |= GL_STENCIL_BUFFER_BIT;
  }
  glClear(bits);
  // The masks opened above are not what the caller set, so they are marked to be applied again.
  mark_dirty(DirtyColorMask | DirtyDepth | DirtyStencil);
  return true;
}

bool GlDevice::on_read_back(TargetId target, uint8_t *dest, int pitch) {
  GlTarget *t = gl_target(target);
  if (!t || !make_current())
    return false;
  const GLuint fbo = resolved_fbo(*t);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // Four bytes a pixel without padding: a width of 100 gives rows of 400 bytes. The destination's
  // pitch may be larger, and the bytes between its rows are left as they are.
  const size_t row = static_cast<size_t>(t->size.width) * 4;
  const int height = t->size.height;
  m_staging.resize(row * static_cast<size_t>(height));
  // Waits for pending drawing to finish. With a height of 3, the loop below fills the first
  // destination row from staging row 2 and the last from row 0.
  glReadPixels(0, 0, t->size.width, height, GL_BGRA, GL_UNSIGNED_BYTE, m_staging.data());
  // GL's rows run bottom-up.
  for (int y = 0; y < height; ++y)
    std::memcpy(dest + static_cast<size_t>(y) * static_cast<size_t>(pitch),
                m_staging.data() + static_cast<size_t>(height - 1 - y) * row, row);
  rebind_target();
  return true;
}

bool GlDevice::on_write_target(const uint8_t *pixels, int pitch) {
  GlTarget *t = gl_target(target());
  if (!t || !make_current())
    return false;
  const IntSize size = t->size;
  if (!m_upload_texture)
    glGenTextures(1, &m_upload_texture);
  glBindTexture(GL_TEXTURE_2D, m_upload_texture);
  // The texture is kept between calls, and its storage is made anew only when the target's size
  // differs from the last upload.
  if (m_upload_size != size) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    m_upload_size = size;
  }
  // GL counts the row length in pixels, so a pitch of 400 bytes becomes 100 even when the target
  // is 90 wide. A pitch such as 402 cannot be put that way and goes up row by row.
  if (pitch % 4 == 0) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, size.width, size.height, GL_BGRA, GL_UNSIGNED_BYTE,
                    pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    for (int y = 0; y < size.height; ++y)
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, size.width, 1, GL_BGRA, GL_UNSIGNED_BYTE,
                      pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch));
  }
  // Drawn as a full-target quad, which also fills multisampled targets.
  glUseProgram(m_copy.program);
  glUniform1i(m_copy.height, size.height);
  glBindVertexArray(m_copy_vao);
  // What the last draw left on could hide or tint parts of the quad. With the depth test off,
  // depth is not written either, so the target's depth buffer keeps its contents.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // m_vao must be bound between operations: the index buffer binding belongs to it, and on_unlock
  // writes through that binding.
  glBindVertexArray(m_vao);
  glUseProgram(m_program ? m_program->program : 0);
  return true; // every state is applied again before the next draw
}

bool GlDevice::on_present() {
  GlTarget *back = gl_target(back_buffer());
  if (!back || !make_current())
    return false;
  if (m_surface != EGL_NO_SURFACE) {
    // Asked at each present, because the window's surface may have changed size while the back
    // buffer kept its own.
    EGLint width = 0, height = 0;
    eglQuerySurface(m_display, m_surface, EGL_WIDTH, &width);
    eglQuerySurface(m_display, m_surface, EGL_HEIGHT, &height);
    // Resolved first, because this moves the framebuffer bindings set on the next lines.
    const GLuint fbo = resolved_fbo(*back);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    // Framebuffer 0 is the window surface of the current context.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool same = width == back->size.width && height == back->size.height;
    // Equal sizes are copied pixel for pixel; otherwise the frame is stretched to the surface with
    // linear filtering.
    glBlitFramebuffer(0, 0, back->size.width, back->size.height, 0, 0, width, height,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    const bool shown = eglSwapBuffers(m_display, m_surface) == EGL_TRUE;
    // Runs whether or not the swap worked, so that later draws do not land in the window surface.
    rebind_target();
    return shown;
  }
  if (!m_window)
    return true; // offscreen: the frame stays in the back buffer
  if (m_present_pixels.width != back->size.width || m_present_pixels.height != back->size.height)
    m_present_pixels = PixelBuffer(back->size.width, back->size.height);
  if (!on_read_back(back_buffer(), reinterpret_cast<uint8_t *>(m_present_pixels.pixels.data()),
                    m_present_pixels.width * 4))
    return false;
  if (HasFlag(m_window->flags(), WindowFlags::Layered))
    m_window->present_layered(m_present_pixels.view(), 255);
  else
    m_window->present(m_present_pixels.view(),
                      IntRect::FromSize(0, 0, m_present_pixels.width, m_present_pixels.height));
  return true;
}

void GlDevice::on_finish() {
  if (make_current())
    glFinish();
}

// --- textures and buffers ------------------------------------------------------------------

bool GlDevice::on_create_texture(TextureId texture, IntSize size, Alpha) {
  if (!make_current())
    return false;
  // Clears errors left by earlier calls, so that the check below speaks only for this texture.
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
               nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The new texture has taken the place of the one draws use on unit 0. This holds even if
  // creation fails below, so it is marked before the check.
  mark_dirty(DirtyTexture);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteTextures(1, &name);
    return false;
  }
  m_textures[texture.value] = name;
  return true;
}

bool GlDevice::on_write_texture(TextureId texture, const IntRect &area, const uint8_t *pixels,
                                int pitch) {
  const auto it = m_textures.find(texture.value);
  if (it == m_textures.end() || !make_current())
    return false;
  glBindTexture(GL_TEXTURE_2D, it->second);
  // Rows are handled as in on_write_target. The pixels start at the area's top left corner, not
  // the texture's: row 0 goes to area.top.
  if (pitch % 4 == 0) {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top, area.width(), area.height(), GL_BGRA,
                    GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  } else {
    for (int y = 0; y < area.height(); ++y)
      glTexSubImage2D(GL_TEXTURE_2D, 0, area.left, area.top + y, area.width(), 1, GL_BGRA,
                      GL_UNSIGNED_BYTE,
                      pixels + static_cast<size_t>(y) * static_cast<size_t>(pitch));
  }
  mark_dirty(DirtyTexture);
  return true;
}

void GlDevice::on_release_texture(TextureId texture) {
  const auto it = m_textures.find(texture.value);
  if (it == m_textures.end())
    return;
  if (make_current())
    glDeleteTextures(1, &it->second);
  // The entry goes even when the context cannot be made current; the GL texture then lasts until
  // the context is destroyed.
  m_textures.erase(it);
  mark_dirty(DirtyTexture);
}

bool GlDevice::on_create_buffer(BufferId buffer, BufferKind, const uint8_t *data, uint32_t bytes) {
  if (!make_current())
    return false;
  while (glGetError() != GL_NO_ERROR) {
  }
  GLuint name = 0;
  glGenBuffers(1, &name);
  // Bound where draws do not look, so the index buffer of m_vao stays as it is.
  glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  glBufferData(GL_COPY_WRITE_BUFFER, bytes, data, GL_STREAM_DRAW);
  if (glGetError() != GL_NO_ERROR) {
    glDeleteBuffers(1, &name);
    return false;
  }
  m_buffers[buffer.value] = name;
  return true;
}

bool GlDevice::on_unlock(BufferId buffer, BufferKind, const uint8_t *data, uint32_t offset,
                         uint32_t bytes, LockMode mode) {
  const auto it = m_buffers.find(buffer.value);
  if (it == m_buffers.end() || !make_current())
    return false;
  // The buffers drawn from are written through their own bindings; others through the
  // copy-write binding, so that neither the vertex array's buffers nor its index binding move.
  GLenum binding = GL_COPY_WRITE_BUFFER;
  // GL never hands out the name 0, so a remembered 0 means no buffer and cannot match here.
  if (it->second == m_array_bound)
    binding = GL_ARRAY_BUFFER;
  else if (it->second == m_element_bound)
    binding = GL_ELEMENT_ARRAY_BUFFER;
  else
    glBindBuffer(GL_COPY_WRITE_BUFFER, it->second);
  // The data pointer is the start of the whole buffer's contents. Discard therefore uploads all of
  // it and ignores the range, while other modes send just the range: offset 360 with 144 bytes
  // writes bytes 360 to 503 from data + 360.
  if (mode == LockMode::Discard) // a fresh store, so pending draws keep the old one
    glBufferData(binding, buffer_size(buffer), data, GL_STREAM_DRAW);
  else
    glBufferSubData(binding, offset, bytes, data + offset);
  return true;
}

void GlDevice::on_release_buffer(BufferId buffer) {
  const auto it = m_buffers.find(buffer.value);
  if (it == m_buffers.end())
    return;
  if (make_current())
    glDeleteBuffers(1, &it->second); // which also unbinds it
  // GL may give the same name to a later buffer, which would then pass for bound when it is not,
  // so the remembered names are cleared.
  if (it->second == m_array_bound)
    m_array_bound = 0;
  if (it->second == m_element_bound)
    m_element_bound = 0;
  m_buffers.erase(it);
}

bool GlDevice::on_draw(const DrawCall &call) {
  // The context comes first, since apply_state works on whichever one is current.
  if (!make_current() || !apply_state())
    return false;
  const GLenum mode = call.primitive == Primitive::LineList ? GL_LINES : GL_TRIANGLES;
  // The start index becomes a byte offset into the bound index buffer: 30 gives 60. The base
  // vertex is added to each 16-bit index, so vertices beyond 65535 can be reached.
  glDrawElementsBaseVertex(
      mode, static_cast<GLsizei>(call.index_count), GL_UNSIGNED_SHORT,
      reinterpret_cast<const void *>(static_cast<uintptr_t>(call.start_index) * sizeof(uint16_t)),
      call.base_vertex);
  return true;
}

} // namespace plat::gpu::gl
