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
    if (!ParamsFit(params, m_caps))
      return nullptr;
    return gl::GlDevice::Create(params, m_caps);
  }

private:
  Capabilities m_caps;
};

} // namespace

std::unique_ptr<Driver> open_gl_driver() {
  const gl::EglDisplay *display = gl::SurfacelessDisplay();
  if (!display)
    return nullptr;
  // A first context, to learn what the driver offers before any device exists.
  const EGLContext context = gl::CreateCoreContext(display->display, display->config);
  if (context == EGL_NO_CONTEXT)
    return nullptr;
  std::unique_ptr<Driver> driver;
  if (gl::MakeCurrent(display->display, EGL_NO_SURFACE, context) && gl::CurrentGlVersion() >= 33)
    driver = std::make_unique<GlDriver>(gl::QueryCapabilities(display->extensions));
  gl::DestroyContext(display->display, context);
  return driver;
}

} // namespace plat::gpu
