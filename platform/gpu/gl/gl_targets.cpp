/*
 * Finds out what the current GL context can do, and builds or tears down the framebuffers that
 * drawing goes to. Target creation fills a GlTarget step by step and hands it to destroy_target if
 * a step fails, so a caller gets either a complete target or none. The functions share GL's own
 * state, its bindings and its error flags. The flags serve as a success signal here, so stale ones
 * are emptied before they can mislead a later test.
 */
#include "platform/gpu/gl/gl_device.h"

#include <algorithm>

namespace plat::gpu::gl {
namespace {

// Asks for the number of counts first, then for the list. A number outside 1 to 64 gives an empty
// list, which also covers a query that failed and left the zero.
std::vector<int> ListedSampleCounts(GLenum format) {
  GLint count = 0;
  glGetInternalformativ(GL_RENDERBUFFER, format, GL_NUM_SAMPLE_COUNTS, 1, &count);
  if (count <= 0 || count > 64)
    return {};
  std::vector<GLint> samples(static_cast<size_t>(count));
  glGetInternalformativ(GL_RENDERBUFFER, format, GL_SAMPLES, count, samples.data());
  return {samples.begin(), samples.end()};
}

// Without the query: the counts for which the driver makes exactly what was asked.
std::vector<int> ProbedSampleCounts() {
  GLint max = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &max);
  std::vector<int> counts;
  GLuint buffer = 0;
  glGenRenderbuffers(1, &buffer);
  glBindRenderbuffer(GL_RENDERBUFFER, buffer);
  for (int s = 2; s <= std::min(max, 32); ++s) {
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, 4, 4);
    GLint made = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
    // A driver may round a request up: if asking for 3 samples makes 4, then 3 is left out and 4
    // gets in on its own turn.
    if (made == s && glGetError() == GL_NO_ERROR)
      counts.push_back(s);
  }
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glDeleteRenderbuffers(1, &buffer);
  while (glGetError() != GL_NO_ERROR) {
  }
  return counts;
}

// Judges the framebuffer bound at the moment of the call. The error test also catches storage that
// could not be allocated.
bool Complete() {
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE &&
         glGetError() == GL_NO_ERROR;
}

} // namespace

Capabilities query_capabilities(std::vector<std::string> egl_extensions) {
  Capabilities caps;
  caps.extensions = std::move(egl_extensions);
  if (epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_internalformat_query")) {
    if (epoxy_gl_version() < 42)
      caps.extensions.push_back("GL_ARB_internalformat_query");
    const std::vector<int> color = ListedSampleCounts(GL_RGBA8);
    const std::vector<int> depth = ListedSampleCounts(GL_DEPTH24_STENCIL8);
    // Colour and depth-stencil buffers of one target use the same count, so it must be in both
    // lists: 8, 4, 2 for colour and 4, 2 for depth leave 4 and 2.
    for (int s : color)
      if (s >= 2 && std::find(depth.begin(), depth.end(), s) != depth.end())
        caps.sample_counts.push_back(s);
  } else {
    caps.sample_counts = ProbedSampleCounts();
  }
  // unique drops only neighbouring duplicates, so the sort has to come first.
  std::sort(caps.sample_counts.begin(), caps.sample_counts.end());
  caps.sample_counts.erase(std::unique(caps.sample_counts.begin(), caps.sample_counts.end()),
                           caps.sample_counts.end());
  GLint texture = 0, renderbuffer = 0, viewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &texture);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &renderbuffer);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, viewport);
  caps.max_texture_size = texture;
  // A target needs textures, renderbuffers and a viewport of its full size, so the smallest limit
  // decides.
  caps.max_target_size = std::min({texture, renderbuffer, viewport[0], viewport[1]});
  auto text = [](GLenum name) {
    const auto *s = reinterpret_cast<const char *>(glGetString(name));
    return std::string(s ? s : "");
  };
  caps.version = text(GL_VERSION);
  caps.renderer = text(GL_RENDERER);
  while (glGetError() != GL_NO_ERROR) {
  }
  return caps;
}

bool create_target(GlTarget &target, IntSize size, int samples) {
  target.size = size;
  target.samples = samples;
  // An error left from earlier work would make Complete reject a good target.
  while (glGetError() != GL_NO_ERROR) {
  }
  glGenFramebuffers(1, &target.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  glGenRenderbuffers(1, &target.depth_stencil);
  glBindRenderbuffer(GL_RENDERBUFFER, target.depth_stencil);
  if (samples > 0) {
    glGenRenderbuffers(1, &target.color_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target.color_buffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, size.width, size.height);
    GLint made = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &made);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                              target.color_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth_stencil);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, size.width,
                                     size.height);
    // The driver may make more samples than asked for. Such a target is refused, so that
    // target.samples stays the real count.
    if (made != samples) {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      destroy_target(target);
      return false;
    }
  } else {
    glGenTextures(1, &target.color_texture);
    glBindTexture(GL_TEXTURE_2D, target.color_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The texture has one level, but GL's default minifying filter expects a full mipmap chain;
    // without this limit the texture would count as incomplete when sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target.color_texture, 0);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, size.width, size.height);
  }
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            target.depth_stencil);
  bool ok = Complete();
  // A multisampled renderbuffer cannot be sampled as a texture, so a second framebuffer with a
  // plain texture of the same size is made to resolve into.
  if (ok && samples > 0) {
    glGenTextures(1, &target.resolve_texture);
    glBindTexture(GL_TEXTURE_2D, target.resolve_texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.width, size.height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenFramebuffers(1, &target.resolve_fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, target.resolve_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                           target.resolve_texture, 0);
    ok = Complete();
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  glBindRenderbuffer(GL_RENDERBUFFER, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!ok)
    destroy_target(target);
  return ok;
}

// Works on a half-built target and when called twice, because GL ignores the name 0 in deletions
// and the reset sets the names back to their defaults. The size survives the reset.
void destroy_target(GlTarget &target) {
  glDeleteFramebuffers(1, &target.fbo);
  glDeleteFramebuffers(1, &target.resolve_fbo);
  glDeleteTextures(1, &target.color_texture);
  glDeleteTextures(1, &target.resolve_texture);
  glDeleteRenderbuffers(1, &target.color_buffer);
  glDeleteRenderbuffers(1, &target.depth_stencil);
  const IntSize size = target.size;
  target = GlTarget{};
  target.size = size;
}

} // namespace plat::gpu::gl
