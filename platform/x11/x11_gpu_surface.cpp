// GPU surfaces of X11 windows: EGL on the window system's own X connection, one EGL display per
// connection, made with the first surface and ended before the connection closes.

#include "platform/gpu/egl_checks.h"
#include "platform/x11/x11_internal.h"

#include <epoxy/egl.h>

#include <climits>
#include <unordered_map>
#include <vector>

namespace plat::x11 {
namespace {

// UI thread only, as every window call.
std::unordered_map<Display *, EGLDisplay> &Displays() {
  static std::unordered_map<Display *, EGLDisplay> displays;
  return displays;
}

// EGL_NO_DISPLAY (remembered) when EGL has no X11 platform here.
EGLDisplay DisplayFor(Display *display) {
  auto &displays = Displays();
  if (const auto it = displays.find(display); it != displays.end())
    return it->second;
  EGLDisplay egl = EGL_NO_DISPLAY;
  if (gpu::egl_library_available()) {
    const char *client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (gpu::has_extension_word(client, "EGL_EXT_platform_base") &&
        (gpu::has_extension_word(client, "EGL_EXT_platform_x11") ||
         gpu::has_extension_word(client, "EGL_KHR_platform_x11"))) {
      egl = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_EXT, display, nullptr);
      EGLint major = 0, minor = 0;
      if (egl != EGL_NO_DISPLAY && !eglInitialize(egl, &major, &minor))
        egl = EGL_NO_DISPLAY;
    }
  }
  displays[display] = egl;
  return egl;
}

class X11GpuSurface final : public gpu::Surface {
public:
  X11GpuSurface(EGLDisplay display, EGLConfig config, EGLSurface surface)
      : m_display(display), m_config(config), m_surface(surface) {}
  ~X11GpuSurface() override { eglDestroySurface(m_display, m_surface); }
  void *egl_display() const override { return m_display; }
  void *egl_config() const override { return m_config; }
  void *egl_surface() const override { return m_surface; }

private:
  EGLDisplay m_display;
  EGLConfig m_config;
  EGLSurface m_surface;
};

} // namespace

void release_gpu_display(Display *display) {
  auto &displays = Displays();
  const auto it = displays.find(display);
  if (it == displays.end())
    return;
  if (it->second != EGL_NO_DISPLAY)
    eglTerminate(it->second);
  displays.erase(it);
}

std::unique_ptr<gpu::Surface> X11Window::create_gpu_surface() {
  if (!m_xid)
    return nullptr;
  Display *dpy = m_system.display();
  const EGLDisplay egl = DisplayFor(dpy);
  XWindowAttributes attributes;
  if (egl == EGL_NO_DISPLAY || !XGetWindowAttributes(dpy, m_xid, &attributes))
    return nullptr;
  const auto visual = static_cast<EGLint>(XVisualIDFromVisual(attributes.visual));
  const EGLint wanted[] = {EGL_SURFACE_TYPE, EGL_WINDOW_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                           EGL_NONE};
  EGLint count = 0;
  if (!eglChooseConfig(egl, wanted, nullptr, 0, &count) || count <= 0)
    return nullptr;
  std::vector<EGLConfig> configs(static_cast<size_t>(count));
  eglChooseConfig(egl, wanted, configs.data(), count, &count);
  // The device draws into a framebuffer of its own and copies finished frames here, so the
  // surface needs no depth, stencil or samples. A visual without a config (a 32-bit one on a
  // server that offers none) gets no surface.
  EGLConfig best = nullptr;
  int best_cost = INT_MAX;
  for (EGLConfig config : configs) {
    EGLint id = 0, depth = 0, stencil = 0, samples = 0;
    eglGetConfigAttrib(egl, config, EGL_NATIVE_VISUAL_ID, &id);
    eglGetConfigAttrib(egl, config, EGL_DEPTH_SIZE, &depth);
    eglGetConfigAttrib(egl, config, EGL_STENCIL_SIZE, &stencil);
    eglGetConfigAttrib(egl, config, EGL_SAMPLES, &samples);
    const int cost = depth + stencil + samples * 64;
    if (id == visual && cost < best_cost) {
      best = config;
      best_cost = cost;
    }
  }
  if (!best)
    return nullptr;
  ::Window xid = m_xid;
  const EGLSurface surface = eglCreatePlatformWindowSurfaceEXT(egl, best, &xid, nullptr);
  if (surface == EGL_NO_SURFACE)
    return nullptr;
  return std::make_unique<X11GpuSurface>(egl, best, surface);
}

} // namespace plat::x11
