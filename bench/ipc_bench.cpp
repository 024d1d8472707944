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

} // namespace
