#include "launcher/program_start.h"

#include "platform/event_loop.h"
#include "platform/ipc/frame.h"
#include "platform/ipc/window_class_port.h"
#include "platform/ipc/window_messages.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

extern char **environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::ipc::InstanceLock;

// The test plays the running launcher: it holds the lock and, when asked, listens as the main
// window's class; the program under test is started as a second process.
class SecondStart : public testing::Test {
protected:
  plat::EventLoop loop;
  std::vector<std::string> received;
  std::unique_ptr<InstanceLock> lock = InstanceLock::try_acquire(kTamselTitle);
  plat::Handle window = 0;
  std::unique_ptr<plat::ipc::WindowClassListener> listener;
  testing_support::TempDir dir;

  void Listen() {
    window = loop.create_target(
        [this](const plat::Message &m) -> int64_t {
          if (m.id == plat::msg::CopyData) {
            const auto *data = reinterpret_cast<const plat::CopyData *>(m.lparam);
            received.emplace_back(data->bytes, data->size - 1);
          }
          return 1;
        },
        std::string(kMainWindowClass));
    listener = std::make_unique<plat::ipc::WindowClassListener>(loop, window,
                                                                std::string(kMainWindowClass));
    ASSERT_TRUE(listener->listening());
  }

  // Starts the program; its standard error goes to a file of the test's folder.
  pid_t Start(const std::vector<std::string> &args) {
    std::vector<std::string> all = {TAMSEL_PROGRAM};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &arg : all)
      argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
  }

  // Serves the loop until the program ends; its exit code, or nothing when it runs on.
  std::optional<int> Ended(pid_t pid, plat::Duration within = 20s) {
    const auto until = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < until) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      loop.run_for(5ms);
    }
    return std::nullopt;
  }

  std::string Stderr() { return testing_support::ReadFile(dir / "stderr"); }
};

TEST_F(SecondStart, ForwardsItsArgumentToTheRunningLauncherAndEnds) {
  ASSERT_TRUE(lock);
  Listen();
  struct Case {
    std::vector<std::string> args;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},                         // shows the running launcher
      {{"start"}, "start"},             // the autorun argument does nothing of its own
      {{"NeedRestart"}, "NeedRestart"}, // only the exact case restarts
      {{"/home/j\xC3\xBCrgen/\xE6\x97\xA5\xE6\x9C\xAC.txt", "two"},
       "/home/j\xC3\xBCrgen/\xE6\x97\xA5\xE6\x9C\xAC.txt"},
      {{"a\xFF\xC3z"}, "a\xEF\xBF\xBD\xEF\xBF\xBDz"}, // invalid UTF-8 replaced
  };
  for (const Case &c : cases) {
    received.clear();
    EXPECT_EQ(Ended(Start(c.args)), 0);
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], c.text);
  }
}

TEST_F(SecondStart, ALongArgumentIsCutToWhatTheReceiverTakes) {
  ASSERT_TRUE(lock);
  Listen();
  const std::string text = "x" + std::string(plat::ipc::kMaxTextBytes, '\xE4');
  EXPECT_EQ(ForwardableText(text).size(), 1 + (plat::ipc::kMaxTextBytes - 1) / 3 * 3);
  EXPECT_EQ(Ended(Start({std::string(100000, 'y')})), 0);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0], std::string(plat::ipc::kMaxTextBytes, 'y'));
}

TEST_F(SecondStart, AnArgumentSentWhileTheLauncherStartsArrivesAfterRetrying) {
  ASSERT_TRUE(lock);
  const pid_t pid = Start({"early"});
  EXPECT_EQ(Ended(pid, 300ms), std::nullopt); // still trying
  Listen();
  EXPECT_EQ(Ended(pid), 0);
  EXPECT_EQ(received, std::vector<std::string>{"early"});
}

// The restarted launcher waits for the old one to free the lock, then holds it and runs.
TEST_F(SecondStart, NeedRestartTakesTheLockOverWhenTheOldLauncherEnds) {
  ASSERT_TRUE(lock);
  const pid_t pid = Start({"needrestart"});
  EXPECT_EQ(Ended(pid, 300ms), std::nullopt);
  lock.reset();
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (InstanceLock::try_acquire(kTamselTitle) && std::chrono::steady_clock::now() < until)
    loop.run_for(5ms);
  EXPECT_FALSE(InstanceLock::try_acquire(kTamselTitle)); // the new launcher holds it
  // It listens as the main window and ends on "exit".
  while (plat::ipc::send_text_to_class(kMainWindowClass, "exit") ==
             plat::ipc::SendResult::NoWindow &&
         std::chrono::steady_clock::now() < until)
    loop.run_for(5ms);
  EXPECT_EQ(Ended(pid), 0);
  EXPECT_TRUE(InstanceLock::try_acquire(kTamselTitle)); // freed with the process
}

// A launcher that was killed leaves no lock behind: the next start runs.
TEST_F(SecondStart, AKilledLauncherLeavesNoLockBehind) {
  lock.reset();
  const pid_t first = Start({});
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (InstanceLock::try_acquire(kTamselTitle) && std::chrono::steady_clock::now() < until)
    loop.run_for(5ms);
  ASSERT_FALSE(InstanceLock::try_acquire(kTamselTitle));
  kill(first, SIGKILL);
  EXPECT_EQ(Ended(first), -1);
  EXPECT_TRUE(InstanceLock::try_acquire(kTamselTitle));
}

TEST_F(SecondStart, WithoutAPrivateRuntimeFolderItRefusesToStart) {
  lock.reset();
  const fs::path runtime = dir / "runtime";
  fs::create_directories(runtime / "tamsel");
  chmod((runtime / "tamsel").c_str(), 0777); // others could plant a socket or a lock
  const fs::path cache = dir / "cache";
  fs::create_directories(cache);
  testing_support::WriteFile(cache / "tamsel", "not a folder");
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("XDG_CACHE_HOME", cache.c_str(), 1);
  EXPECT_EQ(Ended(Start({"text"})), 1);
  EXPECT_NE(Stderr().find("no private runtime folder"), std::string::npos) << Stderr();
}

} // namespace
