#include "platform/shell/spawn_shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What it starts is shown by the starter's process tests; here, what it refuses.
TEST(SpawnShell, RefusesWhatItCannotStartAsGivenAndDoesNothingElse) {
  const auto shell = plat::shell::make_spawn_shell();
  const std::vector<std::vector<std::string>> argvs = {
      {}, {""}, {"/nonexistent/program"}, {"tamsel-no-such-program-on-path"}};
  for (const auto &argv : argvs)
    EXPECT_FALSE(shell->launch(argv, {})) << (argv.empty() ? "" : argv[0]);
  EXPECT_FALSE(shell->open("/"));
  EXPECT_FALSE(shell->move_to_trash("/nonexistent"));
  EXPECT_EQ(shell->default_handler_command("http"), "");
}

} // namespace
