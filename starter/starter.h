#pragma once
// TamselStarter: shows or hides the running launcher, opens its options, or starts the launcher
// when none runs. It has no window of its own: it reaches the launcher's main window by its class
// name, does one thing and ends. Errors are dropped and nothing is shown.

#include "platform/clock.h"
#include "platform/shell/shell.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kLauncherWindowClass = "TfrmTamsel";
inline constexpr std::string_view kLauncherProgram = "tamsel"; // beside the starter
// How long the starter waits for the launcher to handle its message. A launcher that takes the
// connection and never answers must not keep the starter (or the desktop menu that ran it).
inline constexpr plat::Duration kStarterWait = std::chrono::seconds(3);

// "options", "-options", "/options", "settings", "-settings" or "/settings", compared with case.
bool IsOptionsArgument(std::string_view argument);

// The message the first argument asks for: plat::msg::ShowOptions for an options argument,
// plat::msg::ToggleLauncher for anything else (no argument included).
uint32_t StarterMessage(std::string_view argument);

// The launcher's program in the folder of the starter's own executable; empty when OwnPath is
// not an absolute path.
std::string LauncherBeside(std::string_view own_path);

enum class StarterOutcome {
  Delivered,    // the running launcher handled the message
  LauncherBusy, // a launcher runs but refused, failed or did not answer within the wait
  Started,      // no launcher ran: launcher_path was started, with no arguments
  StartFailed,  // no launcher ran, and launcher_path is no program or did not start
};

struct StarterSetup {
  std::string launcher_path;           // the program to start when no launcher runs
  plat::shell::Shell *shell = nullptr; // starts it; nothing is started without one
  plat::Duration wait = kStarterWait;
};

// The whole action for the command line (Argv[0] is the program; only Argv[1] counts): sends its
// message to the launcher's window and, when there is no such window (or no private runtime
// folder to find one in), starts the launcher with no arguments.
StarterOutcome RunStarter(int argc, const char *const *argv, const StarterSetup &setup);

// The program: RunStarter with the launcher beside the own executable, started by the spawn
// shell (so no desktop library is loaded). Always 0.
int StarterMain(int argc, char **argv);
