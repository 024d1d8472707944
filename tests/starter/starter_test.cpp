/*
 * Checks which message the starter sends for its arguments and which outcome it reports when a
 * launcher answers, hangs, refuses, is gone or cannot be started. A test first sets the stage with
 * Listen, BindSocket or a changed launcher file, then calls Run, which gives RunStarter the
 * launcher path, the recording shell and a wait. Messages that reach the launcher end up in
 * received and starts in the shell's calls, so a test can tell a delivery from a start.
 */
#include "starter/starter.h"

#include "platform/event_loop.h"
#include "platform/ipc/runtime_folder.h"
#include "platform/ipc/window_class_port.h"
#include "platform/ipc/window_messages.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::ipc::WindowClassListener;
using plat::shell::RecordingShell;

struct Received {
  uint32_t id = 0;
  uint64_t wparam = 0;
  int64_t lparam = 0;
  bool operator==(const Received &) const = default;
};

// A socket file at Path that nobody accepts from: when not listening, what a launcher that died
// leaves behind; when listening, a launcher that takes connections and never answers.
int BindSocket(const std::string &path, bool listening) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof address.sun_path - 1);
  EXPECT_EQ(bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address), 0);
  if (listening) {
    EXPECT_EQ(listen(fd, 4), 0);
  }
  return fd;
}

// The test plays the launcher's main window on its own loop, reachable through its listener
// only (the target has no class name, so nothing is delivered inside the process). The starter
// runs on another thread, as it would in its own process, while the loop serves.
class Starter : public testing::Test {
protected:
  plat::EventLoop loop;
  std::vector<Received> received;
  plat::Handle window = loop.create_target([this](const plat::Message &m) -> int64_t {
    received.push_back({m.id, m.wparam, m.lparam});
    return 1;
  });
  // Declared after the loop and the window it uses, so it is destroyed before them.
  std::unique_ptr<WindowClassListener> listener;
  RecordingShell shell;
  testing_support::TempDir dir;
  const std::string launcher = (dir / "tamsel").string();

  void SetUp() override {
    testing_support::WriteFile(launcher, "");
    fs::permissions(launcher, fs::perms::owner_all);
  }

  void Listen(WindowClassListener::Options options = {}) {
    listener = std::make_unique<WindowClassListener>(loop, window, "TfrmTamsel", options);
    ASSERT_TRUE(listener->listening());
  }

  // The socket path of the launcher's class, from a listener that has ended since.
  std::string LauncherSocketPath() {
    // The temporary listener ends with this statement and gives up the name, so BindSocket can
    // bind the same path afterwards.
    return WindowClassListener(loop, window, "TfrmTamsel").socket_path();
  }

  StarterOutcome Run(const std::vector<std::string> &args, plat::Duration wait = kStarterWait) {
    std::vector<const char *> argv = {"tamsel-starter"};
    for (const std::string &arg : args)
      argv.push_back(arg.c_str());
    // The closing null is not counted: with one argument the vector holds three entries and argc
    // is 2.
    argv.push_back(nullptr);
    auto done = std::async(std::launch::async, [&] {
      return RunStarter(static_cast<int>(argv.size() - 1), argv.data(), {launcher, &shell, wait});
    });
    // The loop has to run while the starter waits, because only this thread can answer its
    // message; blocking on done instead would end a delivery in a timeout.
    while (done.wait_for(0s) != std::future_status::ready)
      loop.run_for(2ms);
    return done.get();
  }

  std::vector<RecordingShell::Call> Starts(size_t count) {
    return std::vector<RecordingShell::Call>(count, {"launch", {launcher}, ""});
  }
};

// The message is what a running launcher must receive; with no launcher running, the same
// arguments must all lead to a plain start.
struct ArgumentCase {
  std::vector<std::string> args;
  uint32_t message;
};
const ArgumentCase kArgumentCases[] = {
    {{}, plat::msg::ToggleLauncher},
    {{"options"}, plat::msg::ShowOptions},
    {{"-options"}, plat::msg::ShowOptions},
    {{"/options"}, plat::msg::ShowOptions},
    {{"settings"}, plat::msg::ShowOptions},
    {{"-settings"}, plat::msg::ShowOptions},
    {{"/settings"}, plat::msg::ShowOptions},
    {{"/settings", "x"}, plat::msg::ShowOptions},
    {{"Options"}, plat::msg::ToggleLauncher}, // compared with case
    {{"options "}, plat::msg::ToggleLauncher},
    {{"x options"}, plat::msg::ToggleLauncher},
    {{"x", "options"}, plat::msg::ToggleLauncher}, // the first argument decides
    {{""}, plat::msg::ToggleLauncher},
    {{std::string(100000, '\xFF')}, plat::msg::ToggleLauncher},
};

TEST_F(Starter, TheRunningLauncherGetsTheMessageOfTheFirstArgument) {
  Listen();
  for (const ArgumentCase &c : kArgumentCases) {
    received.clear();
    EXPECT_EQ(Run(c.args), StarterOutcome::Delivered);
    EXPECT_EQ(received, (std::vector<Received>{{c.message, 0, 0}}));
  }
  EXPECT_TRUE(shell.calls().empty());
}

TEST_F(Starter, WithNoLauncherEveryArgumentOnlyStartsTheLauncher) {
  for (const ArgumentCase &c : kArgumentCases)
    EXPECT_EQ(Run(c.args), StarterOutcome::Started);
  EXPECT_EQ(shell.calls(), Starts(std::size(kArgumentCases)));
  EXPECT_TRUE(received.empty());
}

TEST_F(Starter, ASocketNobodyListensOnStartsTheLauncher) {
  const std::string path = LauncherSocketPath();
  // Closing a bound socket leaves its file behind, so the path exists but a connection to it is
  // refused.
  close(BindSocket(path, false));
  ASSERT_TRUE(fs::exists(path));
  EXPECT_EQ(Run({"options"}), StarterOutcome::Started);
  EXPECT_EQ(shell.calls(), Starts(1));
}

TEST_F(Starter, ALauncherThatNeverAnswersOrRefusesStartsNothing) {
  const std::string path = LauncherSocketPath();
  // The kernel completes connections to a listening socket without accept, so the starter connects
  // and then waits in vain; 200 ms keeps that short.
  const int hung = BindSocket(path, true);
  EXPECT_EQ(Run({}, 200ms), StarterOutcome::LauncherBusy);
  close(hung);
  unlink(path.c_str());

  WindowClassListener::Options refusing;
  // With an empty list the listener lets no message through. A launcher that refuses is still
  // running, so the outcome is busy and not a start.
  refusing.messages = {};
  Listen(refusing);
  EXPECT_EQ(Run({"options"}), StarterOutcome::LauncherBusy);
  EXPECT_TRUE(received.empty());
  EXPECT_TRUE(shell.calls().empty());
}

TEST_F(Starter, WithoutAPrivateRuntimeFolderItStartsTheLauncher) {
  // A runtime folder others may write into, and a cache folder that is a file.
  fs::create_directory(dir / "open");
  fs::permissions(dir / "open", fs::perms::all);
  testing_support::WriteFile(dir / "cache", "");
  setenv("XDG_RUNTIME_DIR", (dir / "open").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  // With neither place usable there is no folder to look for a socket in, which must count as no
  // launcher running.
  ASSERT_EQ(plat::ipc::runtime_folder(), "");
  EXPECT_EQ(Run({"options"}), StarterOutcome::Started);
  EXPECT_EQ(shell.calls(), Starts(1));
}

TEST_F(Starter, AMissingOrNonExecutableLauncherIsNotStarted) {
  fs::permissions(launcher, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Run({}), StarterOutcome::StartFailed);
  fs::remove(launcher);
  EXPECT_EQ(Run({}), StarterOutcome::StartFailed);
  // A directory normally has execute permission bits, so checking those alone would take it for a
  // program.
  fs::create_directory(launcher);
  EXPECT_EQ(Run({}), StarterOutcome::StartFailed);
  EXPECT_TRUE(shell.calls().empty());
}

TEST(StarterLauncherPath, IsTheLauncherInTheStartersFolder) {
  struct Case {
    std::string own, launcher;
  };
  const Case cases[] = {
      {"/opt/tamsel/tamsel-starter", "/opt/tamsel/tamsel"},
      {"/tamsel-starter", "/tamsel"},
      {"/a b/\xE6\x97\xA5/s", "/a b/\xE6\x97\xA5/tamsel"},
      {"tamsel-starter", ""},
      {"", ""},
  };
  // The name after the last slash is replaced, so /tamsel-starter gives /tamsel; without a slash
  // there is no folder, and the result is empty instead of a relative path.
  for (const Case &c : cases)
    EXPECT_EQ(LauncherBeside(c.own), c.launcher) << c.own;
}

} // namespace
