/*
 * Decides whether this process becomes the launcher, then starts it. TakeSingleInstance tries the
 * instance lock; if another process holds it, the argument is forwarded, or, after a restart, the
 * lock is awaited. TamselMain ends early on every route but Run, and otherwise reads the settings,
 * opens a placeholder window that receives forwarded texts and runs the application until
 * MainWindowDestroy ends the process.
 */
#include "launcher/program_start.h"

#include "forms/application.h"
#include "launcher/launcher_settings.h"
#include "launcher/program_exit.h"
#include "platform/event_loop.h"
#include "platform/ipc/frame.h"
#include "platform/ipc/window_class_port.h"
#include "platform/ipc/window_messages.h"
#include "platform/locale.h"
#include "rtl/failure.h"
#include "rtl/object.h"
#include "rtl/text.h"
#include "util/settings.h"

#include <cstdio>
#include <thread>

namespace {

using plat::ipc::InstanceLock;
using plat::ipc::LockResult;
using plat::ipc::SendResult;

std::unique_ptr<InstanceLock> TryLock(LockResult &result) {
  return InstanceLock::try_acquire(kTamselTitle, &result);
}

// The running launcher may not listen yet (it is still starting): retry for a while, so the
// argument is not lost.
bool Forward(std::string_view argument, const StartTiming &timing) {
  const std::string text = ForwardableText(argument);
  const auto until = std::chrono::steady_clock::now() + timing.forward_retry;
  for (;;) {
    const SendResult sent = plat::ipc::send_text_to_class(kMainWindowClass, text);
    if (sent == SendResult::Delivered)
      return true;
    // Only a missing window is worth another try; any other failure ends the attempt at once. The
    // deadline is checked after sending, so at least one attempt is made.
    if (sent != SendResult::NoWindow || std::chrono::steady_clock::now() >= until)
      return false;
    std::this_thread::sleep_for(timing.poll);
  }
}

// The restart's old process ends at once after starting this one; wait for its lock.
std::unique_ptr<InstanceLock> WaitForLock(const StartTiming &timing, LockResult &result) {
  const auto until = std::chrono::steady_clock::now() + timing.restart_wait;
  for (;;) {
    auto lock = TryLock(result);
    // Gives up early on any result but HeldElsewhere, since waiting only helps while another
    // process holds the lock.
    if (lock || result != LockResult::HeldElsewhere || std::chrono::steady_clock::now() >= until)
      return lock;
    std::this_thread::sleep_for(timing.poll);
  }
}

StartRoute RouteOf(LockResult result) {
  switch (result) {
  case LockResult::NoPrivateFolder:
    return StartRoute::NoPrivateFolder;
  case LockResult::Failed:
    return StartRoute::LockFailed;
  // HeldElsewhere gets here only when a restart's wait ran out; the launcher then runs without the
  // lock.
  default:
    return StartRoute::Run;
  }
}

// Until the main window exists, a window of its class takes what other processes send: the
// text "exit" ends the launcher, the rest is noted on standard output.
int64_t PlaceholderMessage(const plat::Message &m) {
  if (m.id != plat::msg::CopyData || m.lparam == 0)
    return 0;
  const auto *data = reinterpret_cast<const plat::CopyData *>(m.lparam);
  // The size counts one closing byte, which is left out of the text; a size of 0 gives an empty
  // text.
  const std::string_view text(data->bytes, data->size > 0 ? data->size - 1 : 0);
  // A prefix test, so a longer text that begins with the word also ends the launcher.
  if (StartsText("exit", text))
    RunExitCommand();
  std::printf("Tamsel: received \"%.*s\"\n", static_cast<int>(text.size()), text.data());
  std::fflush(stdout);
  return 1;
}

} // namespace

void InitApplicationObject(TApplication &app) {
  app.SetTitle(Utf8ToWide(kTamselTitle));
  app.SetHintPause(100);
  app.SetHintHidePause(5000);
  plat::CurrentLocale().set_decimal_separator(u'.');
}

std::string ForwardableText(std::string_view argument) {
  // The round trip through wide text is what replaces invalid UTF-8, and it comes before the cut
  // because it can change the length.
  std::string text = WideToUtf8(Utf8ToWide(argument));
  if (text.size() <= plat::ipc::kMaxTextBytes)
    return text;
  size_t end = plat::ipc::kMaxTextBytes;
  // If the limit falls inside a three-byte character, end steps back to that character's first
  // byte and resize drops the whole character. The text is longer than the limit here, so
  // text[end] exists.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
    --end; // text[end] continues the character before it
  text.resize(end);
  return text;
}

StartDecision TakeSingleInstance(std::string_view first_argument, const StartTiming &timing) {
  StartDecision decision;
  LockResult result = LockResult::Failed;
  decision.lock = TryLock(result);
  if (result == LockResult::HeldElsewhere) {
    if (first_argument != kRestartArgument) {
      decision.route = StartRoute::Forwarded;
      decision.delivered = Forward(first_argument, timing);
      return decision;
    }
    decision.lock = WaitForLock(timing, result);
  }
  decision.route = RouteOf(result);
  return decision;
}

int TamselMain(int argc, char **argv) {
  plat::EventLoop loop;
  TLocal<TApplication> app(nullptr);
  InitApplicationObject(app);

  const std::string_view argument = argc > 1 ? argv[1] : "";
  // The decision owns the lock, so it has to live until the process ends.
  StartDecision start = TakeSingleInstance(argument);
  switch (start.route) {
  case StartRoute::Forwarded:
    return 0;
  case StartRoute::NoPrivateFolder:
    std::fprintf(stderr, "Tamsel: no private runtime folder (XDG_RUNTIME_DIR, else the cache "
                         "folder, owned by this user with mode 0700), so Tamsel cannot tell "
                         "whether it already runs\n");
    return 1;
  case StartRoute::LockFailed:
    std::fprintf(stderr, "Tamsel: the instance lock in the runtime folder cannot be opened\n");
    return 1;
  case StartRoute::Run:
    break;
  }

  // The settings are read only once this process is known to be the launcher; a forwarding start
  // never gets here.
  InitSettings();
  ReadLauncherSettings();
  // Capturing app by reference holds because MainWindowDestroy ends the process before app goes
  // out of scope.
  LauncherExitSteps().ProcessMessages = [&app] { app.ProcessMessages(); };
  const plat::Handle window = loop.create_target(PlaceholderMessage, std::string(kMainWindowClass));
  plat::ipc::WindowClassListener listener(loop, window, std::string(kMainWindowClass));
  app.Run();
  MainWindowDestroy();
}
