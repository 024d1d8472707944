/*
 * Opens a surfaceless EGL display once, creates core contexts on displays and keeps track of which
 * context is current on each thread. OpenSurfaceless makes its checks in an order where each
 * allows the next call, and fills in the display handle last. make_current, release_current and
 * destroy_context share two thread-local values that have to match EGL's own state: an
 * eglMakeCurrent made elsewhere on the thread could let make_current skip a switch that is needed.
 */
#include "platform/gpu/gl/egl_setup.h"

#include <epoxy/gl.h>

#include <cstring>
#include <dlfcn.h>

namespace plat::gpu::gl {
namespace {

// libepoxy opens these itself and aborts when it cannot.
bool HasLibrary(const char *name) {
  // Opened only to see whether it loads; the handle is closed again at once.
  void *handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL);
  if (!handle)
    return false;
  dlclose(handle);
  return true;
}

EglDisplay OpenSurfaceless() {
  EglDisplay out;
  if (!egl_library_available() || !has_gl_library())
    return out;
  // Without a display this asks for the client extensions, and gives null where EGL has none to
  // report.
  const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (!client || !has_extension_word(client, "EGL_EXT_platform_base") ||
      !has_extension_word(client, "EGL_MESA_platform_surfaceless"))
    return out;
  EGLDisplay display =
      eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
    return out;
  // The display's own extensions can be asked for only once it is initialised.
  const char *extensions = eglQueryString(display, EGL_EXTENSIONS);
  if (!extensions || !has_extension_word(extensions, "EGL_KHR_surfaceless_context"))
    return out; // left initialised: the driver stays loaded for the process either way
  // EGL 1.4 gives 14 and needs the extension for the version and profile attributes of
  // create_core_context; 1.5 gives 15 and has them built in.
  if (major * 10 + minor < 15 && !has_extension_word(extensions, "EGL_KHR_create_context"))
    return out;
  out.extensions = {"EGL_EXT_platform_base", "EGL_MESA_platform_surfaceless",
                    "EGL_KHR_surfaceless_context"};
  if (major * 10 + minor < 15)
    out.extensions.push_back("EGL_KHR_create_context");
  if (has_extension_word(extensions, "EGL_KHR_no_config_context")) {
    out.config = EGL_NO_CONFIG_KHR;
    out.extensions.push_back("EGL_KHR_no_config_context");
  } else {
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLint count = 0;
    // The call can succeed and still match nothing, so the count is tested too.
    if (!eglChooseConfig(display, attribs, &out.config, 1, &count) || count < 1)
      return out;
  }
  // Set last: surfaceless_display takes a missing handle as failure, whatever the other fields
  // hold by then.
  out.display = display;
  return out;
}

} // namespace

} // namespace plat::gpu::gl

namespace plat::gpu {

bool has_extension_word(const char *list, const char *name) {
  // An empty name would match everywhere with length 0, and the loop below would never move on.
  if (!list || !name || !*name)
    return false;
  const size_t length = std::strlen(name);
  for (const char *p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
    // A hit inside a longer word does not count: "EGL_KHR_surfaceless" is found in
    // "EGL_KHR_surfaceless_context" but is followed by "_", so the search goes on behind it.
    const bool starts = p == list || p[-1] == ' ';
    const bool ends = p[length] == ' ' || p[length] == '\0';
    if (starts && ends)
      return true;
  }
  return false;
}

bool egl_library_available() { return gl::HasLibrary("libEGL.so.1"); }

} // namespace plat::gpu

namespace plat::gpu::gl {

bool has_gl_library() { return HasLibrary("libOpenGL.so.0") || HasLibrary("libGL.so.1"); }

const EglDisplay *surfaceless_display() {
  // Runs once even when threads race here. A failure is kept as well, so later calls do not try
  // again.
  static const EglDisplay display = OpenSurfaceless();
  return display.display == EGL_NO_DISPLAY ? nullptr : &display;
}

EGLContext create_core_context(EGLDisplay display, EGLConfig config) {
  // The bound API is per-thread state and starts as OpenGL ES, so it is set before each creation.
  if (!eglBindAPI(EGL_OPENGL_API))
    return EGL_NO_CONTEXT;
  // The KHR names have the same values as EGL 1.5's.
  const EGLint attribs[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                            3,
                            EGL_CONTEXT_MINOR_VERSION_KHR,
                            3,
                            EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                            EGL_NONE};
  return eglCreateContext(display, config, EGL_NO_CONTEXT, attribs);
}

namespace {
thread_local EGLContext t_context = EGL_NO_CONTEXT;
thread_local EGLSurface t_surface = EGL_NO_SURFACE;
} // namespace

bool make_current(EGLDisplay display, EGLSurface surface, EGLContext context) {
  if (context != EGL_NO_CONTEXT && t_context == context && t_surface == surface)
    return true;
  if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE) {
    // After a failure EGL is asked what is current, so the remembered values do not drift from it.
    t_context = eglGetCurrentContext();
    t_surface = eglGetCurrentSurface(EGL_DRAW);
    return false;
  }
  t_context = context;
  t_surface = surface;
  return true;
}

void release_current(EGLDisplay display, EGLContext context) {
  // When another context is current here, it stays so.
  if (context == EGL_NO_CONTEXT || t_context != context)
    return;
  eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  t_context = EGL_NO_CONTEXT;
  t_surface = EGL_NO_SURFACE;
}

void destroy_context(EGLDisplay display, EGLContext context) {
  if (context == EGL_NO_CONTEXT)
    return;
  // EGL puts off destroying a context that is current, so it is released first. This also clears
  // the remembered handle, which a later context might be given again.
  release_current(display, context);
  eglDestroyContext(display, context);
}

int current_gl_version() {
  if (!epoxy_is_desktop_gl())
    return 0;
  return epoxy_gl_version();
}

} // namespace plat::gpu::gl
