/*
 * Checks what the shell actions ask of the desktop without starting anything. A recording shell
 * stands in for the real one and keeps each request as a call with its arguments, so a test runs
 * several actions and compares the whole list; an action that should do nothing shows up as a
 * missing entry. Context menus go to an installed menu object if there is one and otherwise fall
 * back to the shell. Ending a process is tried in a forked child, and emptying the trash works on
 * a temporary folder.
 */
#include "util/shell_actions.h"

#include "platform/shell/shell.h"
#include "tests/support/temp_dir.h"
#include "util/data_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Call = plat::shell::RecordingShell::Call;

class ShellActions : public testing::Test {
protected:
  plat::shell::RecordingShell shell;
  // Declared after the recorder so that it is destroyed first; the installed shell thus stays
  // alive for as long as it is installed.
  plat::shell::ScopedShell scoped{shell};

  void SetUp() override {
    DesktopFolder = u"/home/me/Desktop/";
    DocumentsFolder = u"/home/me/Documents/";
  }
};

TEST_F(ShellActions, SpecialFoldersOpenInTheFileManager) {
  OpenSpecialFolder(CSIDL_DESKTOP);
  OpenSpecialFolder(CSIDL_PERSONAL);
  OpenSpecialFolder(CSIDL_BITBUCKET);
  OpenSpecialFolder(CSIDL_DRIVES);
  OpenSpecialFolder(CSIDL_CONTROLS); // the desktop has none: nothing happens
  EXPECT_EQ(shell.calls(), (std::vector<Call>{{"open", {"/home/me/Desktop/"}, {}},
                                              {"open", {"/home/me/Documents/"}, {}},
                                              {"open", {"trash:///"}, {}},
                                              {"open", {"/"}, {}}}));
}

TEST_F(ShellActions, ShellRunStartsArgumentVectorsNeverAShell) {
  // Quotes group words and are removed, but "$HOME;rm" arrives as one literal argument because no
  // shell expands or splits it. A web address and the path of an existing file are opened instead
  // of launched; blank or unbalanced text leaves no call.
  ShellRun(u"\"/opt/my app/run\" --name 'a b' $HOME;rm");
  ShellRun(u"https://example.org/?q=1&x=2");
  ShellRun(u"   ");
  ShellRun(u"\"unbalanced");
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "notes.txt", "x");
  ShellRun(Utf8ToWide((dir / "notes.txt").string()));
  EXPECT_EQ(shell.calls(),
            (std::vector<Call>{{"launch", {"/opt/my app/run", "--name", "a b", "$HOME;rm"}, {}},
                               {"open", {"https://example.org/?q=1&x=2"}, {}},
                               {"open", {(dir / "notes.txt").string()}, {}}}));
}

TEST_F(ShellActions, DefaultBrowserIsTheHttpHandlersProgram) {
  EXPECT_EQ(GetDefaultBrowser(), u"");
  // The quotes around the program and the %u placeholder are both gone from the answer, while the
  // remaining option is kept.
  shell.set_handler("http", "\"/usr/lib/fire fox/firefox\" --new-window %u");
  EXPECT_EQ(GetDefaultBrowser(), u"/usr/lib/fire fox/firefox --new-window");
}

// The menu a higher layer installs, recording what it is asked to show.
struct RecordingMenu : ShellContextMenu {
  void Show(plat::Handle owner, const WideString &item, TPoint p) override {
    EXPECT_EQ(owner, 7u);
    shown.emplace_back(item, p);
  }
  std::vector<std::pair<WideString, TPoint>> shown;
};

TEST_F(ShellActions, ContextMenuGoesToTheInstalledMenu) {
  // With no menu installed, a file is shown in the file manager, and the class id, padded with
  // blanks and in lower case, opens the trash.
  ShowShellContextMenu(7, u"/home/me/file.txt", {10, 20});
  ShowShellContextMenu(7, u" ::{645ff040-5081-101b-9f08-00aa002f954e} ", {1, 1});
  RecordingMenu menu;
  const ScopedShellContextMenu scoped_menu(menu);
  const auto &shown = menu.shown;
  // The name "Desktop" is turned into the folder path held in DesktopFolder before the menu sees
  // it. From here on the shell receives no more calls.
  ShowShellContextMenu(7, u"Desktop", {3, 4});
  ShowShellContextMenu(7, u"/home/me/file.txt", {5, 6});
  EXPECT_EQ(shell.calls(),
            (std::vector<Call>{{"show", {"/home/me/file.txt"}, {}}, {"open", {"trash:///"}, {}}}));
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, u"/home/me/Desktop/");
  EXPECT_EQ(shown[1].second, (TPoint{5, 6}));
}

TEST_F(ShellActions, TrashAndProperties) {
  EmptyRecycleBin();
  ShowFileProperties(u"/home/me/a b.txt");
  // A path of blanks counts as no path, so no second properties call is recorded.
  ShowFileProperties(u"  ");
  EXPECT_EQ(shell.calls(),
            (std::vector<Call>{{"empty-trash", {}, {}}, {"properties", {"/home/me/a b.txt"}, {}}}));
}

TEST(KillWindowProcess, EndsTheOwnProcessAtOnce) {
  // KillWindowProcess on a window of one's own ends the calling process, so it runs in a child and
  // the test runner survives.
  const pid_t child = fork();
  // The child has to end inside this block, or it would return into the test runner and carry on
  // with the tests a second time.
  if (child == 0) {
    plat::EventLoop loop;
    const plat::Handle window =
        loop.create_target([](const plat::Message &) { return int64_t{0}; });
    KillWindowProcess(0); // nothing
    const plat::Handle gone = loop.create_target([](const plat::Message &) { return int64_t{0}; });
    loop.destroy_target(gone);
    KillWindowProcess(gone); // names no window any more: nothing
    KillWindowProcess(window);
    _exit(7); // not reached
  }
  int status = -1;
  waitpid(child, &status, 0);
  // An ordinary exit with status 0 is required; death by a signal fails here, and a call that
  // returned would show as 7.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TrashFolder, EmptiesFilesAndInfoWithoutFollowingLinks) {
  namespace fs = std::filesystem;
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "outside/keep.txt", "precious");
  testing_support::WriteFile(dir / "Trash/files/a.txt", "x");
  testing_support::WriteFile(dir / "Trash/files/folder/b.txt", "x");
  testing_support::WriteFile(dir / "Trash/info/a.txt.trashinfo", "x");
  // The link must be removed as a link. Following it would delete keep.txt, which lies outside the
  // trash folder.
  fs::create_directory_symlink(dir / "outside", dir / "Trash/files/link");
  EXPECT_TRUE(plat::shell::empty_trash_folder((dir / "Trash").string()));
  // is_empty throws for a path that does not exist, so these checks also need the two folders
  // themselves to remain.
  EXPECT_TRUE(fs::is_empty(dir / "Trash/files"));
  EXPECT_TRUE(fs::is_empty(dir / "Trash/info"));
  EXPECT_EQ(testing_support::ReadFile(dir / "outside/keep.txt"), "precious");
}

TEST(CommandLines, SplitByQuotingRules) {
  using plat::shell::split_command_line;
  // A run of blanks separates words just once, and a backslash before a blank joins "f" and "g"
  // into one word.
  EXPECT_EQ(split_command_line("a  \"b c\" 'd e' f\\ g"),
            (std::vector<std::string>{"a", "b c", "d e", "f g"}));
  EXPECT_EQ(split_command_line("$(reboot) `id` >x"),
            (std::vector<std::string>{"$(reboot)", "`id`", ">x"}));
  // An unclosed quote yields no words at all rather than a best guess.
  EXPECT_TRUE(split_command_line("\"open").empty());
}

} // namespace
