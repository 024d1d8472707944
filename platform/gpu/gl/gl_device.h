#pragma once
// The OpenGL device. Included only under platform/gpu/gl/.
//
// How the system's 3D conventions are kept on OpenGL:
// - matrices are loaded as given and multiplied in row-vector order (gl_program.cpp);
// - pixel centres: clip x and y move by (+1/W, -1/H)·w, so pictures land where the system puts
//   them, half a pixel right of and below GL's;
// - depth 0..1: clip z becomes 2z - w, so GL's -1..1 range maps back onto the same depths;
// - targets are drawn upright (GL's bottom-up rows), so windings on screen are GL's: culling
//   counter-clockwise faces is GL's back-face culling with clockwise front faces; read-backs and
//   uploads turn the rows over, row by row with the caller's pitch;
// - textures are stored with their top row first, so v = 0 samples the top;
// - the alpha test runs in the fragment shader and discards, so fragments it rejects (alpha 0
//   under the usual reference of 1) write no depth;
// - flat shading takes the first vertex (provoking vertex convention);
// - clears set every write mask first, as the system's clears ignore them;
// - lighting is computed per vertex in view space by the shader.
// Textures and single-sampled colour targets use the unsized RGBA format with BGRA data, which
// Mesa stores as BGRA, so uploads and read-backs are plain copies.

#include "platform/gpu/device.h"
#include "platform/gpu/gl/gl_program.h"
#include "platform/gpu/surface.h"
#include "platform/pixels.h"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

namespace plat::gpu::gl {

struct GlTarget {
  IntSize size;
  int samples = 0;
  GLuint fbo = 0;
  GLuint color_texture = 0; // single-sampled
  GLuint color_buffer = 0;  // multisampled
  GLuint depth_stencil = 0;
  GLuint resolve_fbo = 0, resolve_texture = 0; // multisampled: the resolved picture
};

class GlDevice final : public Device {
public:
  // Null when no device can be made (see Driver::create_device).
  static std::unique_ptr<GlDevice> Create(const DeviceParams &params, const Capabilities &caps);
  ~GlDevice() override;

  // Benchmarks: drawing stops before rasterization, which measures the cost of a draw call.
  void set_rasterizer_discard(bool on);

private:
  GlDevice(const DeviceParams &params, Capabilities caps);
  bool init(const DeviceParams &params);
  // A 3.3 core context on Display, current with Surface; false (and nothing kept) when the
  // driver gives none.
  bool init_context(EGLDisplay display, EGLConfig config, EGLSurface surface);
  bool make_current();
  GlTarget *gl_target(TargetId target);
  // The framebuffer holding a target's finished picture (multisampled ones resolved first).
  GLuint resolved_fbo(GlTarget &target);
  void bind_target(GlTarget &target);
  void rebind_target(); // the current one, after other framebuffers were bound
  // False when the program the state needs cannot be made (nothing is drawn then).
  bool apply_state();
  ProgramKey program_key() const;
  // Makes the variant for the current state the active program; a new one needs all its
  // uniforms, which are added to Dirty.
  bool use_program(uint32_t &dirty);
  void apply_transforms();
  void apply_lights();
  void apply_lighting();
  void apply_blend();
  void apply_fragment();
  // Whether the fragment colour is premultiplied: a premultiplied texture feeds the colour.
  bool premultiplied_output() const;

  DeviceStatus on_status() override { return DeviceStatus::Ok; }
  bool on_reset(IntSize size, int samples) override;
  bool on_create_target(TargetId target, IntSize size, int samples) override;
  void on_release_target(TargetId target) override;
  void on_set_target(TargetId target) override;
  bool on_clear(ClearFlags flags, uint32_t argb, float depth, uint32_t stencil) override;
  bool on_read_back(TargetId target, uint8_t *dest, int pitch) override;
  bool on_write_target(const uint8_t *pixels, int pitch) override;
  bool on_present() override;
  void on_finish() override;
  bool on_create_texture(TextureId texture, IntSize size, Alpha alpha) override;
  bool on_write_texture(TextureId texture, const IntRect &area, const uint8_t *pixels,
                        int pitch) override;
  void on_release_texture(TextureId texture) override;
  bool on_create_buffer(BufferId buffer, BufferKind kind, const uint8_t *data,
                        uint32_t bytes) override;
  bool on_unlock(BufferId buffer, BufferKind kind, const uint8_t *data, uint32_t offset,
                 uint32_t bytes, LockMode mode) override;
  void on_release_buffer(BufferId buffer) override;
  bool on_draw(const DrawCall &call) override;

  Window *m_window = nullptr;
  std::unique_ptr<Surface> m_window_surface;
  EGLDisplay m_display = EGL_NO_DISPLAY;
  EGLContext m_context = EGL_NO_CONTEXT;
  EGLSurface m_surface = EGL_NO_SURFACE;
  std::unordered_map<uint32_t, MainProgram> m_programs; // variants by packed key
  MainProgram *m_program = nullptr;                     // the active one
  uint32_t m_program_key = UINT32_MAX;
  CopyProgram m_copy;
  GLuint m_vao = 0, m_copy_vao = 0, m_sampler = 0, m_upload_texture = 0;
  GLuint m_array_bound = 0, m_element_bound = 0; // the buffers draws read, as bound in GL
  IntSize m_upload_size;
  std::unordered_map<uint32_t, GlTarget> m_targets;
  std::unordered_map<uint32_t, GLuint> m_textures;
  std::unordered_map<uint32_t, GLuint> m_buffers;
  int m_light_count = 0;
  std::vector<uint8_t> m_staging; // read-back rows before they are turned over
  PixelBuffer m_present_pixels;   // frames shown on a window without a surface
};

// Makes, or releases, a target's framebuffer objects; false when the driver refuses them.
bool create_target(GlTarget &target, IntSize size, int samples);
void destroy_target(GlTarget &target);

} // namespace plat::gpu::gl

namespace plat::gpu::gl {

// With a context current: versions, limits and the sample counts the driver lists for BGRA8
// colour with 24-bit depth and 8-bit stencil.
Capabilities query_capabilities(std::vector<std::string> egl_extensions);

} // namespace plat::gpu::gl
