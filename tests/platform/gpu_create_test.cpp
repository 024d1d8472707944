// Making the OpenGL driver where it cannot work fails cleanly: no driver, no crash (libepoxy
// would abort on a missing entry point). Each case runs in its own process, so the environment
// is set before EGL is first touched.

#include "platform/gpu/gl_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

TEST(GpuCreate, NoEglVendorGivesNoDriver) {
  setenv("__EGL_VENDOR_LIBRARY_FILENAMES", "/nonexistent/tamsel-no-such-vendor.json", 1);
  EXPECT_EQ(plat::gpu::open_gl_driver(), nullptr);
}

TEST(GpuCreate, NoOpenGl33GivesNoDriver) {
  setenv("MESA_GL_VERSION_OVERRIDE", "3.1", 1);
  EXPECT_EQ(plat::gpu::open_gl_driver(), nullptr);
}

TEST(GpuCreate, DriverReportsWhatItUses) {
  const auto driver = plat::gpu::open_gl_driver();
  ASSERT_NE(driver, nullptr);
  const plat::gpu::Capabilities &caps = driver->capabilities();
  EXPECT_FALSE(caps.version.empty());
  EXPECT_FALSE(caps.renderer.empty());
  EXPECT_GE(caps.max_texture_size, 1920);
  EXPECT_GE(caps.max_target_size, 1920);
  for (const char *needed : {"EGL_EXT_platform_base", "EGL_MESA_platform_surfaceless"})
    EXPECT_NE(std::find(caps.extensions.begin(), caps.extensions.end(), needed),
              caps.extensions.end())
        << needed;
  std::printf("OpenGL %s on %s; extensions:", caps.version.c_str(), caps.renderer.c_str());
  for (const std::string &e : caps.extensions)
    std::printf(" %s", e.c_str());
  std::printf("\n");
}

} // namespace
