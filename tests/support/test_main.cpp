// Every test process runs in a sandbox: HOME, the XDG folders and the runtime folder point
// into a fresh temporary folder, so nothing a test does touches the real desktop or the
// user's files. Fonts come from the project's pinned fontconfig file. A program of tests that
// need an X display (ctest sets TAMSEL_TEST_NEEDS_DISPLAY for them) runs none when no display
// can be reached: it says why and ends as skipped.

#include "tests/support/expected_failures.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

void SetEnv(const char *name, const std::filesystem::path &value) {
  setenv(name, value.c_str(), 1);
}

void EnterSandbox() {
  namespace fs = std::filesystem;
  const fs::path root = testing_support::SandboxRoot();
  const fs::path home = root / "home";
  const fs::path runtime = root / "runtime";
  for (const fs::path &p :
       {home / ".config", home / ".local/share", home / ".cache", home / ".local/state", runtime,
        root / "data-dirs", root / "config-dirs"})
    fs::create_directories(p);
  chmod(runtime.c_str(), 0700);
  SetEnv("HOME", home);
  SetEnv("XDG_CONFIG_HOME", home / ".config");
  SetEnv("XDG_DATA_HOME", home / ".local/share");
  SetEnv("XDG_CACHE_HOME", home / ".cache");
  SetEnv("XDG_STATE_HOME", home / ".local/state");
  SetEnv("XDG_RUNTIME_DIR", runtime);
  SetEnv("XDG_DATA_DIRS", root / "data-dirs");
  SetEnv("XDG_CONFIG_DIRS", root / "config-dirs");
  setenv("GIO_USE_VFS", "local", 1);
  setenv("GSETTINGS_BACKEND", "memory", 1);
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  const fs::path fonts = fs::path(TAMSEL_SOURCE_DIR) / "data/fonts.conf";
  if (fs::exists(fonts))
    SetEnv("FONTCONFIG_FILE", fonts);
}

bool DisplayReachable() {
  Display *display = XOpenDisplay(nullptr);
  if (!display)
    return false;
  XCloseDisplay(display);
  return true;
}

// ctest counts a test program that ends with this code as skipped (SKIP_RETURN_CODE).
constexpr int kSkipped = 77;

} // namespace

int main(int argc, char **argv) {
  EnterSandbox();
  testing::InitGoogleTest(&argc, argv);
  testing_support::InstallTestFailureReporter();
  int result = kSkipped;
  if (std::getenv("TAMSEL_TEST_NEEDS_DISPLAY") && !GTEST_FLAG_GET(list_tests) &&
      !DisplayReachable())
    std::printf("[  SKIPPED ] no X display to run on (DISPLAY is unset or unreachable); run "
                "these tests under xvfb-run, as scripts/test does\n");
  else
    result = RUN_ALL_TESTS();
  std::error_code ec;
  std::filesystem::remove_all(testing_support::SandboxRoot(), ec);
  return result;
}
