/*
 * Checks plat::is_executable_file against a small folder built afresh for each case, which names
 * the one entry to ask about.
 */
#include "platform/process.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// A folder holding program (0755), text (0644), folder/ (0755) and link (to program).
struct ExecutableCase {
  const char *name;
  bool executable;
};

class ExecutableFile : public testing::TestWithParam<ExecutableCase> {};

TEST_P(ExecutableFile, OnlyRegularFilesThisProcessMayRun) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "program", "#!/bin/sh\n");
  testing_support::WriteFile(dir / "text", "#!/bin/sh\n");
  // Explicit modes keep the umask out of the result. Both files hold the same script, so the
  // permission bits alone can make program and text differ.
  chmod((dir / "program").c_str(), 0755);
  chmod((dir / "text").c_str(), 0644);
  fs::create_directory(dir / "folder");
  chmod((dir / "folder").c_str(), 0755);
  fs::create_symlink(dir / "program", dir / "link");
  // An empty name goes in as an empty path. Joined to dir it would ask about the temporary folder
  // instead.
  const std::string name = GetParam().name;
  EXPECT_EQ(plat::is_executable_file(name.empty() ? name : (dir / name).string()),
            GetParam().executable);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ExecutableFile,
    testing::Values(ExecutableCase{"program", true}, ExecutableCase{"link", true},
                    ExecutableCase{"text", false}, ExecutableCase{"folder", false},
                    ExecutableCase{"missing", false}, ExecutableCase{"", false}));

} // namespace
