// Start-up: from starting the process to its first presented frame, the scene demo against a
// bare Xlib and Cairo program that paints a similar card (bare_card), on the display in DISPLAY
// (run under xvfb-run). Each iteration starts both programs one after the other, so that both
// are measured alternately under the same machine load; each benchmark keeps one of the two
// times.

#include "bench/ratio.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <string>

extern char **environ;

namespace {

std::string Beside(const char *relative) {
  char self[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0)
    return relative;
  std::string path(self, static_cast<size_t>(n));
  return path.substr(0, path.rfind('/') + 1) + relative;
}

// Seconds from starting Program until it prints its first line; a negative value when it could
// not be started or printed nothing.
double SecondsToFirstLine(const std::string &program, const char *option) {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0)
    return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  char *argv[] = {const_cast<char *>(program.c_str()), const_cast<char *>(option), nullptr};
  if (!option)
    argv[1] = nullptr;
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  double seconds = -1;
  if (spawned == 0) {
    pollfd waiting{out[0], POLLIN, 0};
    char byte = 0;
    if (poll(&waiting, 1, 10'000) == 1 && read(out[0], &byte, 1) == 1)
      seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    int status = 0;
    waitpid(child, &status, 0);
  }
  close(out[0]);
  return seconds;
}

void StartBoth(benchmark::State &state, bool keep_demo) {
  if (!std::getenv("DISPLAY")) {
    state.SkipWithError("needs a display: run under xvfb-run");
    return;
  }
  const std::string demo = Beside("../tools/tamsel-scene-demo"), bare = Beside("bare_card");
  for (auto _ : state) {
    const double bare_seconds = SecondsToFirstLine(bare, nullptr);
    const double demo_seconds = SecondsToFirstLine(demo, "--first-frame");
    if (bare_seconds < 0 || demo_seconds < 0) {
      state.SkipWithError("a program did not show its first frame");
      return;
    }
    state.SetIterationTime(keep_demo ? demo_seconds : bare_seconds);
  }
}

void BM_StartBareXlibCairo(benchmark::State &state) { StartBoth(state, false); }
void BM_StartSceneDemo(benchmark::State &state) { StartBoth(state, true); }
BENCHMARK(BM_StartBareXlibCairo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartSceneDemo)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
TAMSEL_BENCH_RATIO("BM_StartSceneDemo/iterations:20/manual_time",
                   "BM_StartBareXlibCairo/iterations:20/manual_time", 1.6);

} // namespace
