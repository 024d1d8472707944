/*
 * Tries OpenGL with a short-lived context that has no surface and, from version 3.3 on, returns a
 * driver holding just the capabilities read from it. Devices are created later through
 * GlDevice::Create, once their parameters fit those capabilities. Without a display, a context or
 * a recent enough version there is no driver.
 */
#include "platform/gpu/gl_driver.h"

#include "platform/gpu/gl/egl_setup.h"
#include "platform/gpu/gl/gl_device.h"

namespace plat::gpu {
namespace {

class GlDriver final : public Driver {
public:
  explicit GlDriver(Capabilities caps) : m_caps(std::move(caps)) {}
  const Capabilities &capabilities() const override { return m_caps; }
  std::unique_ptr<Device> create_device(const DeviceParams &params) override {
    if (!params_fit(params, m_caps))
      return nullptr;
    return gl::GlDevice::Create(params, m_caps);
  }

private:
  Capabilities m_caps;
};

} // namespace

std::unique_ptr<Driver> open_gl_driver() {
  const gl::EglDisplay *display = gl::surfaceless_display();
  if (!display)
    return nullptr;
  // A first context, to learn what the driver offers before any device exists.
  const EGLContext context = gl::create_core_context(display->display, display->config);
  if (context == EGL_NO_CONTEXT)
    return nullptr;
  std::unique_ptr<Driver> driver;
  if (gl::make_current(display->display, EGL_NO_SURFACE, context) && gl::current_gl_version() >= 33)
    driver = std::make_unique<GlDriver>(gl::query_capabilities(display->extensions));
  // Reached whether or not the version sufficed. The capabilities must be read before this, while
  // the context is current.
  gl::destroy_context(display->display, context);
  return driver;
}

} // namespace plat::gpu
