#pragma once
// A window's surface for the GPU device: made by the window system (which knows the window's
// visual and its connection to the display), used by the device, which draws into a framebuffer
// of its own and copies each finished frame onto the surface. The handles are EGL objects held
// opaquely, so nothing outside platform/ sees an EGL type.

namespace plat::gpu {

class Surface {
public:
  virtual ~Surface() = default;
  virtual void *egl_display() const = 0; // EGLDisplay, initialised; lives as long as the surface
  virtual void *egl_config() const = 0;  // EGLConfig matching the window's visual
  virtual void *egl_surface() const = 0; // EGLSurface on the window
};

} // namespace plat::gpu
