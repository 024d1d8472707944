#pragma once
// The program's start: the application object's settings, the one-instance rule and the hand-over
// of the command line to the launcher that already runs.
//
// One launcher runs per user: it holds the instance lock named by the title for its whole life
// (the system frees it when the process ends, however it ends). A second start forwards its first
// argument (an empty text when there is none) to the window class of the main window and ends.
// "needrestart" (exact case), passed by the restart, instead waits for the ending launcher to free
// the lock and then holds it, so one instance stays the rule after a restart.

#include "platform/clock.h"
#include "platform/ipc/instance_lock.h"

#include <chrono>
#include <memory>
#include <string>
#include <string_view>

class TApplication;

inline constexpr std::string_view kTamselTitle = "Tamsel";         // also the lock's name
inline constexpr std::string_view kMainWindowClass = "TfrmTamsel"; // receives forwarded texts
inline constexpr std::string_view kRestartArgument = "needrestart";
inline constexpr std::string_view kAutorunArgument = "start"; // no effect of its own

// The title, the hint delay (100 ms) and display time (5000 ms), and '.' as the process-wide
// decimal separator.
void InitApplicationObject(TApplication &app);

struct StartTiming {
  // How long a second start retries while the running launcher is not listening yet.
  plat::Duration forward_retry = std::chrono::seconds(3);
  // How long a restarted launcher waits for the ending one to free the lock.
  plat::Duration restart_wait = std::chrono::seconds(10);
  plat::Duration poll = std::chrono::milliseconds(20);
};

enum class StartRoute {
  Run,             // this process is the launcher (it holds Lock, unless a restart timed out)
  Forwarded,       // another launcher runs and was handed the argument (or could not be reached)
  NoPrivateFolder, // no private runtime folder: nothing can tell whether another launcher runs
  LockFailed,      // the lock file could not be opened
};

struct StartDecision {
  StartRoute route = StartRoute::Run;
  std::unique_ptr<plat::ipc::InstanceLock> lock;
  bool delivered = false; // Forwarded: the running launcher handled the text
};

// Takes the lock, or forwards FirstArgument to the launcher that holds it.
StartDecision TakeSingleInstance(std::string_view first_argument, const StartTiming &timing = {});

// The argument as it is forwarded: invalid UTF-8 replaced by U+FFFD, cut (at a character
// boundary) to the longest text the receiver accepts.
std::string ForwardableText(std::string_view argument);

// The whole program: start, the main window (a listening placeholder for now), the loop.
int TamselMain(int argc, char **argv);
