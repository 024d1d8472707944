// The tamsel-starter program itself, copied into a folder of the test beside a fake launcher
// (fake_launcher.cpp) that notes its start and the messages it handles.

#include "platform/ipc/runtime_folder.h"
#include "platform/ipc/window_class_port.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class StarterProgram : public testing::Test {
protected:
  testing_support::TempDir dir;
  const fs::path starter = dir / "tamsel-starter";
  const fs::path log = dir / "log";
  bool launcher_started = false;

  void SetUp() override {
    fs::copy_file(TAMSEL_STARTER_PROGRAM, starter);
    setenv("TAMSEL_FAKE_LAUNCHER_LOG", log.c_str(), 1);
  }

  void TearDown() override {
    if (launcher_started)
      plat::ipc::send_text_to_class("TfrmTamsel", "exit");
  }

  void PutLauncherBeside() { fs::copy_file(TAMSEL_FAKE_LAUNCHER, dir / "tamsel"); }

  // Runs the starter to its end: its exit code, or nothing when it still runs after a while.
  std::optional<int> Run(const std::vector<std::string> &args) {
    std::vector<std::string> all = {starter.string()};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
      return std::nullopt;
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(5ms);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return std::nullopt;
  }

  std::vector<std::string> Log() {
    std::vector<std::string> lines;
    std::istringstream in(fs::exists(log) ? testing_support::ReadFile(log) : "");
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // The launcher that the starter started runs on by itself: wait until it listens.
  bool LauncherListens() {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < until) {
      const std::vector<std::string> lines = Log();
      if (!lines.empty() && lines.back().find("listening") != std::string::npos)
        return launcher_started = lines.back() == "listening";
      std::this_thread::sleep_for(5ms);
    }
    return false;
  }
};

TEST_F(StarterProgram, WithNoLauncherRunningItStartsTheOneBesideItWithoutArguments) {
  EXPECT_EQ(Run({}), 0); // nothing beside it to start
  testing_support::WriteFile(dir / "tamsel", "#!/bin/sh\n");
  EXPECT_EQ(Run({}), 0); // not executable
  EXPECT_EQ(Log(), std::vector<std::string>{});
  fs::remove(dir / "tamsel");

  PutLauncherBeside();
  EXPECT_EQ(Run({"options", "two"}), 0);
  ASSERT_TRUE(LauncherListens());
  EXPECT_EQ(Log(), (std::vector<std::string>{"started", "listening"}));
}

TEST_F(StarterProgram, TheRunningLauncherHandlesTheMessageBeforeTheStarterEnds) {
  PutLauncherBeside();
  ASSERT_EQ(Run({}), 0);
  ASSERT_TRUE(LauncherListens());
  EXPECT_EQ(Run({"options"}), 0);
  EXPECT_EQ(Run({}), 0);
  EXPECT_EQ(Run({"Options", "options"}), 0);
  EXPECT_EQ(Run({"-settings"}), 0);
  EXPECT_EQ(Run({std::string(100000, '\x01') + "\xFF"}), 0);
  EXPECT_EQ(Log(), (std::vector<std::string>{"started", "listening", "message 0xa061 0 0",
                                             "message 0xa060 0 0", "message 0xa060 0 0",
                                             "message 0xa061 0 0", "message 0xa060 0 0"}));
}

// A launcher that takes the connection and never answers: the starter gives up after its wait,
// ends as always, and starts no second launcher.
TEST_F(StarterProgram, ALauncherThatNeverAnswersEndsTheStarterAfterItsWait) {
  PutLauncherBeside();
  // Sockets are named after the class in lower case.
  const std::string path = plat::ipc::runtime_path("tfrmtamsel", ".sock");
  ASSERT_FALSE(path.empty());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  EXPECT_EQ(Run({}), 0);
  close(fd);
  EXPECT_EQ(Log(), std::vector<std::string>{});
}

} // namespace
