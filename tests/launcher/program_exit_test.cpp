/*
 * Checks the order of the steps that end or restart the launcher and close its main window.
 * ExitOrRestart ends its process, so it runs in a forked child that sends its notes through a
 * pipe, and the parent compares them and the exit code with the expected ones. The close query and
 * the exit command return, so they run in the test process itself. The tests replace functions in
 * the shared LauncherExitSteps() with ones that note or answer the call.
 */
#include "launcher/program_exit.h"

#include "launcher/launcher_settings.h"
#include "platform/process.h"
#include "platform/shell/shell.h"
#include "tests/support/temp_dir.h"
#include "util/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ended {
  // Stays -1 when the pipe cannot be made, and is -1 too when a signal ended the child.
  int exit_code = -1;
  std::string report; // what the ending process wrote just before it ended
};

// Runs Body in a forked child whose report goes through a pipe; the child must end itself.
template <class F> Ended InChild(F body) {
  int fds[2];
  if (pipe(fds) != 0)
    return {};
  const pid_t child = fork();
  if (child == 0) {
    close(fds[0]);
    body(fds[1]);
    _exit(99); // the body did not end the process
  }
  // The parent must close its copy of the writing end, or read would never report the end of the
  // data and the loop below would hang.
  close(fds[1]);
  Ended ended;
  char buffer[4096];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
    ended.report.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading to the end: a child blocked on a full pipe could not finish while
  // the parent waited for it.
  waitpid(child, &status, 0);
  ended.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return ended;
}

void Write(int fd, const std::string &text) {
  // write may take only part of the text, so the rest is sent in further rounds until it is done
  // or a call fails.
  for (size_t done = 0; done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0)
      return;
    done += static_cast<size_t>(n);
  }
}

bool FlushedOnDisk() { return std::filesystem::exists(WideToUtf8(SettingsFile)); }

// Fills every seam with a step that notes its name.
void NoteSteps(std::string &steps) {
  ExitSteps &s = LauncherExitSteps();
  // The string is captured by reference, so it must live as long as the steps may be called.
  auto note = [&steps](const char *name) { return [&steps, name] { steps += name; }; };
  s.StopTriggerPoll = note("poll ");
  s.HideTrayIcon = note("tray ");
  s.ProcessMessages = note("messages ");
  // Looks at the disk when the step runs, so the note shows whether the settings file is there by
  // the time the items are saved.
  s.SaveItemsIfModified = [&steps] { steps += FlushedOnDisk() ? "save(flushed) " : "save "; };
  s.MakeAutomaticBackup = note("backup ");
  s.FreeDragWindow = note("drag ");
}

} // namespace

class ProgramExitTest : public testing::Test {
protected:
  testing_support::TempDir dir;
  void SetUp() override {
    SettingsFile = Utf8ToWide((dir / "Settings.ini").string());
    SettingsIni.reset();
  }
};

TEST_F(ProgramExitTest, ExitOrRestartRunsItsStepsInOrderThenEnds) {
  struct Case {
    bool restart, hidden, backup;
    std::string steps;
    std::string launched; // the recorded argv after the executable
  };
  const std::string all = "poll tray messages save(flushed) backup drag ";
  const Case cases[] = {
      {false, false, true, all, ""},
      {true, false, true, all, "needrestart"},
      {true, true, true, all, "needrestart start"},
      {false, true, false, "poll tray messages save(flushed) drag ", ""},
  };
  for (const Case &c : cases) {
    // The child works on a copy of the memory, so the settings and steps changed here do not reach
    // the parent or the next case.
    const Ended ended = InChild([&](int fd) {
      plat::shell::RecordingShell shell;
      plat::shell::ScopedShell scoped{shell};
      static std::string steps;
      NoteSteps(steps);
      Launcher().EnabledAutoBackupWhenExists = c.backup;
      SetLauncherSetting(&LauncherSettings::HideTrayIcon, true); // something to flush
      LauncherExitSteps().MainWindowHidden = [&] { return c.hidden; };
      // ExitOrRestart does not return, so the report has to leave the child from this last step.
      LauncherExitSteps().BeforeEnd = [&, fd] {
        std::string report = steps + "|" + (ClosingFlag ? "closing" : "open") + "|";
        for (const auto &call : shell.calls()) {
          report += call.action + ":" + call.working_folder + ":";
          for (const std::string &arg : call.args)
            report += arg + " ";
        }
        Write(fd, report);
      };
      ExitOrRestart(c.restart);
    });
    const std::string program = plat::executable_path();
    const std::string folder = std::filesystem::path(program).parent_path().string();
    // Built like the report, with a space after each argument. "needrestart start" therefore
    // matches two arguments, the second present only when the window was hidden. Without a restart
    // nothing is launched and this stays empty.
    std::string launch;
    if (c.restart)
      launch = "launch:" + folder + ":" + program + " " + c.launched + " ";
    EXPECT_EQ(ended.exit_code, 0);
    EXPECT_EQ(ended.report, c.steps + "|closing|" + launch);
  }
}

// In window mode closing only leaves window mode; otherwise the close goes ahead.
TEST(MainWindowClose, TheCloseQueryLeavesWindowModeFirst) {
  bool window_mode = true;
  ExitSteps &steps = LauncherExitSteps();
  steps.WindowMode = [&] { return window_mode; };
  steps.LeaveWindowMode = [&] { window_mode = false; };
  // The first query refuses the close but switches window mode off, so the second one lets it
  // through.
  EXPECT_FALSE(MainWindowCloseQuery());
  EXPECT_FALSE(window_mode);
  EXPECT_TRUE(MainWindowCloseQuery());
}

TEST(MainWindowClose, TheExitCommandHidesLeavesWindowModeAndCloses) {
  std::string order;
  ExitSteps &steps = LauncherExitSteps();
  steps.HideTrayIcon = [&] { order += "tray "; };
  steps.ProcessMessages = [&] { order += "messages "; };
  steps.HideMainWindow = [&] { order += "hide "; };
  steps.LeaveWindowMode = [&] { order += "window-mode-off "; };
  steps.CloseMainWindow = [&] { order += "close "; };
  RunExitCommand();
  EXPECT_EQ(order, "tray messages hide window-mode-off close ");
}
