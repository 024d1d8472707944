#pragma once
// The two ways the launcher ends, a plain exit and a restart, and the main window's close
// handling that leads to them. Both end the process at once after saving what must be saved;
// the class library's normal shutdown does not run.
//
// The steps that belong to other parts of the launcher are seams in ExitSteps, filled by those
// parts when they start; an empty seam is skipped. Every step is guarded: a failing step is
// reported and the end goes on.

#include <functional>

struct ExitSteps {
  std::function<void()> StopTriggerPoll;     // the 50 ms trigger poll
  std::function<void()> HideTrayIcon;        // the tray icon
  std::function<void()> ProcessMessages;     // serve what is pending
  std::function<void()> SaveItemsIfModified; // the item file
  std::function<void()> MakeAutomaticBackup; // the item file's backup, rotated
  std::function<void()> FreeDragWindow;      // the drag-icon window
  std::function<bool()> MainWindowHidden;    // a restart then passes "start" too
  std::function<void()> HideMainWindow;
  std::function<bool()> WindowMode;      // the main window is in window mode
  std::function<void()> LeaveWindowMode; // turns window mode off
  std::function<void()> CloseMainWindow; // closing leads to MainWindowClose
  // The last step before the process ends (a crash log, or a test reading what happened).
  std::function<void()> BeforeEnd;
};

// The seams in use; the launcher's parts fill theirs at start-up.
ExitSteps &LauncherExitSteps();

// Sets ClosingFlag, stops the trigger poll, hides the tray icon, serves pending messages,
// flushes the settings, saves the items when modified, makes the automatic backup (when
// "EnabledAutoBackupWhenExists" is on) and frees the drag window. On restart it then starts the
// own executable in the program folder with the argument "needrestart", and "start" when the
// main window is hidden. Ends the process at once with exit code 0.
[[noreturn]] void ExitOrRestart(bool restart);

// The exit command (the menus' "&Exit", the text "exit"): hides the tray icon, serves pending
// messages, hides the main window, leaves window mode and closes the main window.
void RunExitCommand();

// Close query: in window mode closing only leaves window mode; false keeps the window open.
bool MainWindowCloseQuery();
// The window closes: marks the launcher as closing, hides the tray icon, serves pending
// messages, then ends the process (ExitOrRestart(false)).
[[noreturn]] void MainWindowClose();
// The window is destroyed: the process ends the same way first.
[[noreturn]] void MainWindowDestroy();
