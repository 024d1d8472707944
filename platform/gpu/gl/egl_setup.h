#pragma once
// EGL displays and OpenGL contexts for the GL back end. Included only under platform/gpu/gl/.
//
// libepoxy aborts the process when an entry point has no provider, so every extension is checked
// in the extension strings before its first call, and the libraries are checked before any call.

#include "platform/gpu/egl_checks.h"

#include <epoxy/egl.h>

#include <string>
#include <vector>

namespace plat::gpu::gl {

struct EglDisplay {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLConfig config = nullptr;          // EGL_NO_CONFIG_KHR when contexts need no config
  std::vector<std::string> extensions; // what this display relies on, for the record
};

// The process-wide surfaceless display (Mesa), initialised at the first call and kept for the
// life of the process: terminating it would leave driver allocations behind that nothing can
// free. Null when there is none: no EGL library, no client extensions, no surfaceless platform,
// no configless or OpenGL config, no surfaceless contexts.
const EglDisplay *surfaceless_display();

// An OpenGL 3.3 core context on Display for Config; EGL_NO_CONTEXT when the driver cannot make
// one (too old, forced to a lower version, broken).
EGLContext create_core_context(EGLDisplay display, EGLConfig config);

// Makes Context current with Surface (EGL_NO_SURFACE for none) unless it already is. What is
// current is remembered per thread rather than asked for: every EGL call through libglvnd costs a
// system call, and devices make their context current before each operation. So contexts are
// made current, released and destroyed only through these three.
bool make_current(EGLDisplay display, EGLSurface surface, EGLContext context);
// Releases Context from this thread when it is current here.
void release_current(EGLDisplay display, EGLContext context);
void destroy_context(EGLDisplay display, EGLContext context);

// With a context current: the OpenGL version as major * 10 + minor (33 for 3.3), 0 when the
// context is no desktop OpenGL.
int current_gl_version();

// Whether libepoxy can reach a desktop OpenGL library for a context made through EGL.
bool has_gl_library();

} // namespace plat::gpu::gl
