/*
 * Ends the launcher through a fixed order of guarded steps. RunExitCommand hides the launcher and
 * closes the main window; MainWindowClose and MainWindowDestroy both finish in ExitOrRestart. That
 * function terminates the process and never returns, so whatever must be kept is saved before its
 * last line.
 */
#include "launcher/program_exit.h"

#include "launcher/launcher_settings.h"
#include "launcher/program_start.h"
#include "platform/process.h"
#include "platform/shell/shell.h"
#include "rtl/failure.h"
#include "util/settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

void Step(const std::function<void()> &step) {
  if (step)
    Guarded(step);
}

// An empty or failing question counts as no, so an unknown window mode lets the window close.
bool Ask(const std::function<bool()> &question) { return question && GuardedOr(false, question); }

void StartOwnExecutable(bool hidden) {
  const std::string program = plat::executable_path();
  if (program.empty()) {
    ReportFailure("Tamsel: the own executable cannot be found, so it is not started again");
    return;
  }
  // One argument each: no quoting, whatever the path holds.
  std::vector<std::string> argv = {program, std::string(kRestartArgument)};
  if (hidden)
    argv.emplace_back(kAutorunArgument);
  const std::string folder = std::filesystem::path(program).parent_path().string();
  if (!plat::shell::CurrentShell().launch(argv, folder))
    ReportFailure("Tamsel: starting " + program + " again failed");
}

} // namespace

ExitSteps &LauncherExitSteps() {
  static ExitSteps steps;
  return steps;
}

void ExitOrRestart(bool restart) {
  const ExitSteps &steps = LauncherExitSteps();
  ClosingFlag = true;
  Step(steps.StopTriggerPoll);
  Step(steps.HideTrayIcon);
  Step(steps.ProcessMessages);
  Guarded([] { FlushSettings(); });
  Step(steps.SaveItemsIfModified);
  if (Launcher().EnabledAutoBackupWhenExists)
    Step(steps.MakeAutomaticBackup);
  Step(steps.FreeDragWindow);
  if (restart) {
    // The new process is started while this one still holds the instance lock; the restart
    // argument makes it wait for the lock instead of forwarding its text and ending.
    const bool hidden = Ask(steps.MainWindowHidden);
    Guarded([hidden] { StartOwnExecutable(hidden); });
  }
  Step(steps.BeforeEnd);
  plat::terminate_process_now(0);
}

void RunExitCommand() {
  const ExitSteps &steps = LauncherExitSteps();
  Step(steps.HideTrayIcon);
  Step(steps.ProcessMessages);
  Step(steps.HideMainWindow);
  Step(steps.LeaveWindowMode);
  if (steps.CloseMainWindow)
    Step(steps.CloseMainWindow);
  else
    MainWindowClose(); // no window yet: its close is the end
}

bool MainWindowCloseQuery() {
  const ExitSteps &steps = LauncherExitSteps();
  if (!Ask(steps.WindowMode))
    return true;
  // The close request is used up by leaving window mode; a second one then closes the window.
  Step(steps.LeaveWindowMode);
  return false;
}

void MainWindowClose() {
  const ExitSteps &steps = LauncherExitSteps();
  ClosingFlag = true;
  Step(steps.HideTrayIcon);
  Step(steps.ProcessMessages);
  ExitOrRestart(false);
}

void MainWindowDestroy() { ExitOrRestart(false); }
