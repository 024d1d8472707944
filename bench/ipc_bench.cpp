#include "bench/ratio.h"
#include "platform/event_loop.h"
#include "platform/ipc/instance_lock.h"
#include "platform/ipc/window_class_port.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace {

// A typical text: a path forwarded by a second start of the launcher.
const std::string kText = "/home/user/Documents/Projects/report-2026.odt";

void PrivateRuntimeFolder() {
  static const bool done = [] {
    char folder[] = "/tmp/tamsel-bench-XXXXXX";
    if (mkdtemp(folder))
      setenv("XDG_RUNTIME_DIR", folder, 1);
    return true;
  }();
  (void)done;
}

bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, data, size);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAll(int fd, char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = read(fd, data, size);
    if (n <= 0)
      return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// Baseline: the same text and back over a bare Unix stream socket to an echoing process.
void BM_UnixSocketPingPong(benchmark::State &state) {
  int fds[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) {
    state.SkipWithError("socketpair");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    char buffer[4096];
    for (;;) {
      const ssize_t n = read(fds[1], buffer, sizeof buffer);
      if (n <= 0 || !WriteAll(fds[1], buffer, static_cast<size_t>(n)))
        _exit(0);
    }
  }
  close(fds[1]);
  std::string back(kText.size(), '\0');
  for (auto _ : state) {
    WriteAll(fds[0], kText.data(), kText.size());
    ReadAll(fds[0], back.data(), back.size());
    benchmark::DoNotOptimize(back.data());
  }
  close(fds[0]);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_UnixSocketPingPong)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A text to a window class of another process, handled there on its UI thread, answered.
void BM_TextRoundTrip(benchmark::State &state) {
  PrivateRuntimeFolder();
  const pid_t child = fork();
  if (child == 0) {
    plat::EventLoop loop;
    const plat::Handle target = loop.create_target([](const plat::Message &m) -> int64_t {
      return m.id == plat::msg::CopyData ? reinterpret_cast<const plat::CopyData *>(m.lparam)->size
                                         : 0;
    });
    plat::ipc::WindowClassListener listener(loop, target, "BenchReceiver");
    loop.run();
    _exit(0);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (plat::ipc::send_text_to_class("BenchReceiver", "ready") !=
         plat::ipc::SendResult::Delivered) {
    if (std::chrono::steady_clock::now() > deadline) {
      state.SkipWithError("receiver did not start");
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  int64_t result = 0;
  for (auto _ : state) {
    plat::ipc::send_text_to_class("BenchReceiver", kText, &result);
    benchmark::DoNotOptimize(result);
  }
  plat::ipc::close_cached_connections();
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_TextRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_TextRoundTrip/real_time", "BM_UnixSocketPingPong/real_time", 2.0);

#ifdef TAMSEL_PROGRAM
// Starts the launcher program with one argument, its output discarded, and waits for its end.
bool RunTamsel(const char *argument) {
  char program[] = TAMSEL_PROGRAM;
  std::string arg = argument;
  char *argv[] = {program, arg.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const bool started = posix_spawn(&pid, program, &actions, nullptr, argv, environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  return started && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
         WEXITSTATUS(status) == 0;
}

// Baseline: a start of the same program that ends at once.
void BM_TamselVersion(benchmark::State &state) {
  PrivateRuntimeFolder();
  for (auto _ : state)
    if (!RunTamsel("--version"))
      state.SkipWithError("tamsel --version failed");
}
BENCHMARK(BM_TamselVersion)->Unit(benchmark::kMillisecond)->UseRealTime();

// A second start while a launcher runs: from spawning it to the text handled by the running
// one (the second start waits for that answer, then ends).
void BM_TamselSecondStart(benchmark::State &state) {
  PrivateRuntimeFolder();
  int ready[2];
  if (pipe(ready) != 0) {
    state.SkipWithError("pipe");
    return;
  }
  const pid_t child = fork();
  if (child == 0) {
    auto lock = plat::ipc::InstanceLock::try_acquire("Tamsel");
    plat::EventLoop loop;
    const plat::Handle target =
        loop.create_target([](const plat::Message &) -> int64_t { return 1; }, "TfrmTamsel");
    plat::ipc::WindowClassListener listener(loop, target, "TfrmTamsel");
    const char ok = lock && listener.listening() ? 1 : 0;
    WriteAll(ready[1], &ok, 1);
    loop.run();
    _exit(0);
  }
  char ok = 0;
  ReadAll(ready[0], &ok, 1);
  close(ready[0]);
  close(ready[1]);
  if (!ok)
    state.SkipWithError("the running launcher could not be played");
  for (auto _ : state)
    if (ok && !RunTamsel(kText.c_str()))
      state.SkipWithError("the second start failed");
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
}
BENCHMARK(BM_TamselSecondStart)->Unit(benchmark::kMillisecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_TamselSecondStart/real_time", "BM_TamselVersion/real_time", 1.5);
#endif

#ifdef TAMSEL_STARTER_PROGRAM
// The launcher's main window, played by a child process that notes each toggle it handles with
// a byte on a pipe.
class ToggleReceiver {
public:
  ToggleReceiver() {
    PrivateRuntimeFolder();
    int handled[2], ready[2];
    if (pipe(handled) != 0 || pipe(ready) != 0)
      return;
    m_pid = fork();
    if (m_pid == 0) {
      plat::EventLoop loop;
      const plat::Handle target = loop.create_target([&](const plat::Message &m) -> int64_t {
        if (m.id == plat::msg::ToggleLauncher)
          WriteAll(handled[1], "t", 1);
        return 1;
      });
      plat::ipc::WindowClassListener listener(loop, target, "TfrmTamsel");
      const std::string path = listener.listening() ? listener.socket_path() : std::string();
      const char size = static_cast<char>(path.size());
      WriteAll(ready[1], &size, 1);
      WriteAll(ready[1], path.data(), path.size());
      loop.run();
      _exit(0);
    }
    close(handled[1]);
    close(ready[1]);
    m_handled = handled[0];
    char size = 0;
    if (ReadAll(ready[0], &size, 1) && size > 0) {
      m_socket_path.resize(static_cast<unsigned char>(size));
      if (!ReadAll(ready[0], m_socket_path.data(), m_socket_path.size()))
        m_socket_path.clear();
    }
    close(ready[0]);
  }
  ~ToggleReceiver() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
    if (m_handled >= 0)
      close(m_handled);
  }
  ToggleReceiver(const ToggleReceiver &) = delete;
  ToggleReceiver &operator=(const ToggleReceiver &) = delete;

  const std::string &socket_path() const { return m_socket_path; }

  // Spawns Program with the argument, when given, and waits for the toggle to be handled and
  // the program to end with 0.
  bool Toggle(const char *program, const std::string *argument) {
    std::string name = program, arg = argument ? *argument : std::string();
    char *argv[] = {name.data(), argument ? arg.data() : nullptr, nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
      return false;
    char byte = 0;
    const bool handled = ReadAll(m_handled, &byte, 1);
    int status = 0;
    return handled && waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
  }

private:
  pid_t m_pid = -1;
  int m_handled = -1;
  std::string m_socket_path;
};

// Baseline: a minimal C program that connects to the receiver's socket, sends the toggle's frame
// and waits for the answer.
void BM_FrameSenderToggle(benchmark::State &state) {
  ToggleReceiver receiver;
  if (receiver.socket_path().empty()) {
    state.SkipWithError("the receiver does not listen");
    return;
  }
  for (auto _ : state)
    if (!receiver.Toggle(TAMSEL_FRAME_SENDER, &receiver.socket_path()))
      state.SkipWithError("the frame sender failed");
}
BENCHMARK(BM_FrameSenderToggle)->Unit(benchmark::kMillisecond)->UseRealTime();

// The starter without arguments, from spawning it to the toggle handled by the receiver.
void BM_StarterToggle(benchmark::State &state) {
  ToggleReceiver receiver;
  if (receiver.socket_path().empty()) {
    state.SkipWithError("the receiver does not listen");
    return;
  }
  for (auto _ : state)
    if (!receiver.Toggle(TAMSEL_STARTER_PROGRAM, nullptr))
      state.SkipWithError("the starter failed");
}
BENCHMARK(BM_StarterToggle)->Unit(benchmark::kMillisecond)->UseRealTime();
TAMSEL_BENCH_RATIO("BM_StarterToggle/real_time", "BM_FrameSenderToggle/real_time", 1.5);
#endif

} // namespace
