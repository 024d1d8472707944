#pragma once
// The OpenGL back end of the GPU device: OpenGL 3.3 core or later through EGL (libepoxy).
// Offscreen devices draw on Mesa's surfaceless platform; a device made for a window shows its
// frames on the EGL surface the window system makes for it, or, without one, on the window from
// read-back pixels. Every device has its own context and makes it current before it works.

#include "platform/gpu/device.h"

#include <memory>

namespace plat::gpu {

// The driver, or null when no device could be made here: no EGL library, no client extensions or
// no surfaceless platform, no OpenGL 3.3 core context (an old or restricted driver), a driver
// that fails. Nothing is reported: callers draw nothing, as without a 3D device.
std::unique_ptr<Driver> open_gl_driver();

} // namespace plat::gpu
