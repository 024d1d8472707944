/*
 * Turns the first command-line argument into one message, sends it to the launcher's window class,
 * and spawns the launcher's executable only when that send finds no window or no private folder.
 * StarterMain supplies the path and the shell, and drops the outcome RunStarter returns.
 */
#include "starter/starter.h"

#include "platform/ipc/window_class_port.h"
#include "platform/ipc/window_messages.h"
#include "platform/process.h"
#include "platform/shell/spawn_shell.h"

namespace {

using plat::ipc::SendResult;

constexpr std::string_view kOptionsArguments[] = {"options",  "-options",  "/options",
                                                  "settings", "-settings", "/settings"};

} // namespace

bool IsOptionsArgument(std::string_view argument) {
  for (const std::string_view word : kOptionsArguments)
    if (argument == word)
      return true;
  return false;
}

uint32_t StarterMessage(std::string_view argument) {
  return IsOptionsArgument(argument) ? plat::msg::ShowOptions : plat::msg::ToggleLauncher;
}

std::string LauncherBeside(std::string_view own_path) {
  if (own_path.empty() || own_path.front() != '/')
    return {};
  // The leading slash checked above guarantees that rfind finds one. For "/opt/bin/tamsel-starter"
  // it returns 8, so the first 9 characters, "/opt/bin/", are kept and the result is
  // "/opt/bin/tamsel".
  return std::string(own_path.substr(0, own_path.rfind('/') + 1)) + std::string(kLauncherProgram);
}

StarterOutcome RunStarter(int argc, const char *const *argv, const StarterSetup &setup) {
  // Building a string_view from a null pointer is undefined, hence the checks before argv[1] is
  // used.
  const std::string_view argument = argc > 1 && argv && argv[1] ? argv[1] : "";
  // The send takes no time limit as an argument, so this has to come first.
  plat::ipc::set_send_timeout(setup.wait);
  switch (plat::ipc::send_message_to_class(kLauncherWindowClass, StarterMessage(argument))) {
  case SendResult::Delivered:
    return StarterOutcome::Delivered;
  case SendResult::Refused:
  case SendResult::Failed:
    return StarterOutcome::LauncherBusy; // a second launcher would only find the first one
  case SendResult::NoWindow:
  case SendResult::NoPrivateFolder:
    break; // without a runtime folder the launcher itself says what is wrong
  }
  if (!setup.shell || !plat::is_executable_file(setup.launcher_path))
    return StarterOutcome::StartFailed;
  return setup.shell->launch({setup.launcher_path}, {}) ? StarterOutcome::Started
                                                        : StarterOutcome::StartFailed;
}

int StarterMain(int argc, char **argv) {
  try {
    const std::unique_ptr<plat::shell::Shell> shell = plat::shell::make_spawn_shell();
    // RunStarter only borrows the shell, which this scope owns until the call returns; wait keeps
    // its default.
    RunStarter(argc, argv, {LauncherBeside(plat::executable_path()), shell.get()});
  } catch (...) {
    // Out of memory at most; the starter has nowhere to show it and ends as always.
  }
  return 0;
}
