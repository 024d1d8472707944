// Discovery over a sandboxed XDG tree (test_main points HOME and the XDG variables into a
// fresh folder for every test process).

#include "util/shortcuts.h"

#include "platform/shell/shell.h"
#include "tests/support/shell_link_builder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using testing_support::WriteFile;

fs::path Home() { return std::getenv("HOME"); }
fs::path DesktopDir() { return Home() / "Desktop"; }
fs::path UserApps() { return fs::path(std::getenv("XDG_DATA_HOME")) / "applications"; }
fs::path UserAutostart() { return fs::path(std::getenv("XDG_CONFIG_HOME")) / "autostart"; }
// The variable is used as one folder here; a colon-separated list of several would make a wrong
// path.
fs::path SystemApps() { return fs::path(std::getenv("XDG_DATA_DIRS")) / "applications"; }
fs::path SystemAutostart() { return fs::path(std::getenv("XDG_CONFIG_DIRS")) / "autostart"; }

// Gives each test an empty bin folder for programs and a registry that lives in memory. The
// registry is not installed by default: a test that needs it creates a ScopedShellRegistry itself.
class Discovery : public testing::Test {
protected:
  void SetUp() override { fs::create_directories(bin); }

  // An executable program in the test's bin folder.
  std::string Program(const std::string &name, bool executable = true) {
    const fs::path p = bin / name;
    WriteFile(p, "#!/bin/sh\n");
    // Discovery looks at the permission bits, so a test can turn a file into a program or a plain
    // document through this one flag.
    chmod(p.c_str(), executable ? 0755 : 0644);
    return p.string();
  }
  // The extra text is appended as it stands after the Exec line, so every key passed in it has to
  // bring its own line end.
  static void Entry(const fs::path &file, const std::string &name, const std::string &exec,
                    const std::string &extra = "") {
    WriteFile(file,
              "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=" + exec + "\n" + extra);
  }
  static std::vector<std::u16string> Names(const TXShortcutList &list) {
    std::vector<std::u16string> out;
    for (const TXShortcut &s : list)
      out.push_back(s.Name);
    return out;
  }

  testing_support::TempDir temp;
  // Has to follow temp, from which it is initialised.
  fs::path bin = temp / "bin";
  plat::RegistryStore memory; // in memory only
  StoreShellRegistry registry{memory};
};

TEST_F(Discovery, FindsProgramsInFolderOrderOncePerProgram) {
  const std::string a = Program("alpha"), b = Program("beta"), c = Program("gamma"),
                    d = Program("delta"), e = Program("epsilon"), f = Program("zeta");
  // Written before a.desktop on purpose: the desktop entries are expected in order of file name,
  // not of creation.
  Entry(DesktopDir() / "b.desktop", "Beta", b + " --fast %U");
  Entry(DesktopDir() / "a.desktop", "Alpha on desktop", a + " --one");
  // Same program and same arguments as the desktop entry, so it is a duplicate, and the name found
  // first is kept.
  Entry(UserApps() / "alpha.desktop", "Alpha in menu", a + " --one");
  Entry(UserApps() / "gamma.desktop", "Gamma", "\"" + c + "\"");
  Entry(UserAutostart() / "delta.desktop", "Delta", d);
  Entry(SystemAutostart() / "epsilon.desktop", "Epsilon", e);
  Entry(SystemApps() / "zeta.desktop", "Zeta", f, "Comment=Last one\nPath=/tmp\nIcon=zeta\n");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  // The expected order is desktop, the user's applications, the user's autostart, the system's
  // autostart and last the system's applications.
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Alpha on desktop", u"Beta", u"Gamma",
                                                      u"Delta", u"Epsilon", u"Zeta"}));
  ASSERT_EQ(list.size(), 6u);
  EXPECT_EQ(list[0].Path, Utf8ToWide(a));
  EXPECT_EQ(list[0].Arguments, u"--one");
  EXPECT_EQ(list[1].Arguments, u"--fast"); // field codes stand for files: dropped
  EXPECT_EQ(list[5].Description, u"Last one");
  EXPECT_EQ(list[5].WorkingDir, u"/tmp");
  EXPECT_EQ(list[5].IconLocation, u"zeta");
  EXPECT_EQ(list[5].ShowCmd, 1);
}

TEST_F(Discovery, KeepsOnlyPrograms) {
  const std::string ok = Program("editor");
  // Executable like the editor, yet its entry is left out, so here the file name must decide.
  Program("explorer.exe");
  const std::string plain = Program("notes.txt", false);
  Entry(DesktopDir() / "1.desktop", "Editor", ok);
  Entry(DesktopDir() / "2.desktop", "Document", plain);
  Entry(DesktopDir() / "3.desktop", "Folder", temp.path().string());
  Entry(DesktopDir() / "4.desktop", "Shell host", (bin / "explorer.exe").string());
  Entry(DesktopDir() / "5.desktop", "Missing", (bin / "missing").string());
  // This entry and the next have arguments of their own; without them they would be dropped as
  // duplicates of Editor and the test would say nothing about the two keys.
  Entry(DesktopDir() / "6.desktop", "Not shown", ok + " --hidden", "NoDisplay=true\n");
  Entry(DesktopDir() / "7.desktop", "Gone", ok + " --gone", "Hidden=true\n");
  WriteFile(DesktopDir() / "8.desktop", "[Desktop Entry]\nType=Link\nName=Web\nURL=http://x/\n");
  // The text starts with a zero byte, so its length of 20 is given explicitly; built from the bare
  // literal the string would be empty.
  WriteFile(DesktopDir() / "9.desktop", std::string("\0\xff[Desktop Entry\n=\n\x01", 20));
  // The start entry that the program writes for itself carries this key, and the program must not
  // list itself.
  Entry(DesktopDir() / "10.desktop", "Self", ok + " start", "X-Tamsel-AutoRun=true\n");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list), std::vector<std::u16string>{u"Editor"});
}

TEST_F(Discovery, RunnersWithDifferentArgumentsAreDifferentPrograms) {
  const std::string runner = Program("runner");
  // The path is the same for both entries, so comparing paths alone would lose App B. What
  // identifies a program is the path together with its arguments.
  Entry(UserApps() / "a.desktop", "App A", runner + " run org.example.A");
  Entry(UserApps() / "b.desktop", "App B", runner + " run org.example.B");
  Entry(SystemApps() / "a.desktop", "App A again", runner + " run org.example.A");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"App A", u"App B"}));
}

TEST_F(Discovery, FindsProgramsThroughPath) {
  Program("tool");
  // The search path now holds the test's folder alone, so "tool" cannot match a program of the
  // machine. The change lasts for the rest of the process.
  setenv("PATH", bin.c_str(), 1);
  Entry(UserApps() / "tool.desktop", "Tool", "tool --x");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Path, Utf8ToWide((bin / "tool").string()));
}

// Entries are known by their desktop-file id (the path below the applications folder, "/"
// turned into "-"); the first folder in XDG order decides what an id is.
TEST_F(Discovery, AUsersEntryReplacesOrHidesTheSystemEntryOfItsId) {
  const std::string old_editor = Program("editor"), new_editor = Program("editor2"),
                    viewer = Program("viewer"), kde = Program("kdeapp"), sync = Program("sync"),
                    backup = Program("backup");
  // The paired entries differ in program or arguments, so the check for duplicates cannot explain
  // why the system's one is missing; it has to be the id.
  Entry(SystemApps() / "editor.desktop", "Editor (system)", old_editor);
  Entry(UserApps() / "editor.desktop", "Editor (mine)", new_editor);
  Entry(SystemApps() / "viewer.desktop", "Viewer", viewer);
  // A hidden entry still claims its id. It is not listed itself, and it keeps the system's Viewer
  // from appearing as well.
  Entry(UserApps() / "viewer.desktop", "Viewer", viewer, "Hidden=true\n");
  // The path kde/app.desktop gives the id kde-app.desktop, the same as the user's file in the next
  // line.
  Entry(SystemApps() / "kde/app.desktop", "KDE app (system)", kde + " --system");
  Entry(UserApps() / "kde-app.desktop", "KDE app (mine)", kde + " --mine");
  // Autostart folders follow the same rule: the hidden Sync removes the system's entry, and the
  // user's Backup replaces it.
  Entry(SystemAutostart() / "sync.desktop", "Sync", sync);
  Entry(UserAutostart() / "sync.desktop", "Sync", sync, "Hidden=true\n");
  Entry(SystemAutostart() / "backup.desktop", "Backup (system)", backup + " --daily");
  Entry(UserAutostart() / "backup.desktop", "Backup (mine)", backup + " --hourly");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"Editor (mine)", u"KDE app (mine)", u"Backup (mine)"}));
}

TEST_F(Discovery, ConsoleProgramsStartInATerminal) {
  const std::string top = Program("top");
  Entry(UserApps() / "top.desktop", "Top", top + " -d 1", "Terminal=true\n");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].Terminal);

  plat::shell::RecordingShell shell;
  // Installed after the collection and before the first start, so that no real terminal or program
  // is launched.
  plat::shell::ScopedShell scoped(shell);
  const std::string xterm = Program("xterm"), debian = Program("x-terminal-emulator");
  // With nothing but the test's folder on the path, the two fake terminals are the only ones that
  // can be found, and removing them one by one steps through the fallbacks.
  setenv("PATH", bin.c_str(), 1);
  EXPECT_TRUE(StartShortcut(list[0])); // the desktop's default terminal first
  fs::remove(debian);
  EXPECT_TRUE(StartShortcut(list[0])); // else a known one
  fs::remove(xterm);
  EXPECT_FALSE(StartShortcut(list[0])); // none: nothing starts, not even without a terminal
  list[0].Terminal = false;
  EXPECT_TRUE(StartShortcut(list[0]));
  using Call = plat::shell::RecordingShell::Call;
  // The terminal receives "-e", then the program and its arguments as separate words. The start
  // that found no terminal left no call.
  EXPECT_EQ(shell.calls(), (std::vector<Call>{{"launch", {debian, "-e", top, "-d", "1"}, ""},
                                              {"launch", {xterm, "-e", top, "-d", "1"}, ""},
                                              {"launch", {top, "-d", "1"}, ""}}));
}

TEST_F(Discovery, TheEntrysOwnFieldCodesAreFilledIn) {
  const std::string app = Program("app");
  const fs::path file = UserApps() / "app.desktop";
  // The name has a blank so that %c must come out as one quoted word. %i grows into the two words
  // "--icon my-app" and %k into the path of the entry file, while %U, which stands for files to
  // open, vanishes. The doubled percent sign stays doubled in the stored arguments.
  Entry(file, "My App", app + " --name %c %i --from %k 100%% %U", "Icon=my-app\n");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Arguments,
            Utf8ToWide("--name \"My App\" --icon my-app --from " + file.string() + " 100%%"));
}

// A package manager's folder linked into the applications folder is searched like a subfolder;
// a link back up (a loop) ends the walk instead of repeating it. (One loop only: GIO's own index
// of these folders, built when the first entry is read, has no guard, and two loops in one tree
// stall it.)
TEST_F(Discovery, LinkedSubfoldersOfTheApplicationsFolderAreSearchedOnce) {
  const std::string tool = Program("tool"), own = Program("own");
  const fs::path packages = temp / "packages/applications";
  Entry(packages / "tool.desktop", "Linked tool", tool);
  Entry(UserApps() / "own.desktop", "Own", own);
  fs::create_directory_symlink(packages, UserApps() / "pkg");
  // From here the tree contains pkg/up/pkg/up and so on without end. The walk has to notice that
  // it is back in a folder it has already visited, and still list both programs once.
  fs::create_directory_symlink(UserApps(), packages / "up"); // a loop
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Own", u"Linked tool"}));
}

// Only names ending in ".desktop" in lower case are desktop entries.
TEST_F(Discovery, OnlyLowerCaseDesktopFilesAreEntries) {
  const std::string a = Program("a"), b = Program("b"), c = Program("c"), d = Program("d");
  // The wrongly named files are spread over the applications, desktop and autostart folders, so
  // the rule is checked in all three places.
  Entry(UserApps() / "a.desktop", "Entry", a);
  Entry(UserApps() / "b.DESKTOP", "Upper", b);
  Entry(DesktopDir() / "c.Desktop", "Mixed", c);
  Entry(UserAutostart() / "d.desktop.bak", "Backup", d);
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Entry"}));
  const WideString upper = Utf8ToWide((UserApps() / "b.DESKTOP").string());
  TXShortcut record;
  // Even when asked for directly, such a file is not read: the record stays empty, and the target
  // is the path that was passed in.
  ReadShortcut(upper, record);
  EXPECT_TRUE(record.Path.empty());
  EXPECT_EQ(GetShortcutTarget(upper), upper);
}

// Icon[xx] is taken in the user's language as Name[xx] is, for the icon and for %i.
TEST_F(Discovery, LocalisedIconsAreTakenLikeLocalisedNames) {
  // GLib takes the preferred languages from this variable, so it has to be set before the entry is
  // read.
  setenv("LANGUAGE", "de", 1);
  const std::string app = Program("app");
  // The French icon comes after the German one and must be passed over, so taking the last Icon
  // line would fail too.
  Entry(UserApps() / "app.desktop", "App", app + " %i",
        "Name[de]=Anwendung\nIcon=app\nIcon[de]=app-de\nIcon[fr]=app-fr\n");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Name, u"Anwendung");
  EXPECT_EQ(list[0].IconLocation, u"app-de");
  EXPECT_EQ(list[0].Arguments, u"--icon app-de");
}

TEST_F(Discovery, AccessoriesComeFromTheirMenuCategories) {
  const std::string calc = Program("calc"), mon = Program("monitor"), game = Program("game"),
                    zoom = Program("zoom"), notes = Program("notes");
  Entry(UserApps() / "zoom.desktop", "Zoom", zoom, "Categories=Accessibility;\n");
  Entry(UserApps() / "notes.desktop", "Notes", notes, "Categories=Utility;\n");
  Entry(SystemApps() / "monitor.desktop", "Monitor", mon, "Categories=GTK;System;\n");
  Entry(SystemApps() / "calc.desktop", "Calculator", calc, "Categories=Utility;\n");
  Entry(SystemApps() / "game.desktop", "Game", game, "Categories=Game;\n");
  TXShortcutList list;
  // With 1 the entries are chosen by category: Accessibility, System and Utility count, even as
  // the second item of a list, and Game does not. The result is alphabetical across both folders,
  // where folder order would put the user's Notes and Zoom first.
  CollectShortcuts(list, 1);
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"Calculator", u"Monitor", u"Notes", u"Zoom"}));
}

TEST_F(Discovery, ReadsShellLinksOnTheDesktop) {
  const std::string tool = Program("linked");
  testing_support::ShellLinkSpec spec;
  spec.local_base_path = tool;
  spec.arguments = u"-v";
  spec.name = u"Linked tool";
  WriteFile(DesktopDir() / "Linked.lnk", testing_support::BuildShellLink(spec));
  // Cut off after 90 bytes, shortly behind the format's 76-byte header, so the link looks valid at
  // first and then ends too early. It must be skipped without spoiling the list.
  WriteFile(DesktopDir() / "Broken.lnk", testing_support::BuildShellLink(spec).substr(0, 90));
  TXShortcutList list;
  CollectShortcuts(list, 0);
  ASSERT_EQ(list.size(), 1u);
  // The shown name comes from the file name; the name stored inside the link ends up as the
  // description.
  EXPECT_EQ(list[0].Name, u"Linked");
  EXPECT_EQ(list[0].Path, Utf8ToWide(tool));
  EXPECT_EQ(list[0].Arguments, u"-v");
  EXPECT_EQ(list[0].Description, u"Linked tool");
}

// Writes an installed-program record with its display name and icon. The icon matters most to
// discovery, because the program's path is taken from it.
void AddUninstaller(ShellRegistry &r, RegRoot root, const std::u16string &key,
                    const std::u16string &name, const std::u16string &icon) {
  const std::u16string path = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + key;
  r.WriteString(root, path, u"DisplayName", name);
  r.WriteString(root, path, u"DisplayIcon", icon);
}

TEST_F(Discovery, UninstallerEntriesFollowTheShortcuts) {
  ScopedShellRegistry scoped(registry);
  const std::u16string app = Utf8ToWide(Program("app")), app2 = Utf8ToWide(Program("app2")),
                       app3 = Utf8ToWide(Program("app3")), unins = Utf8ToWide(Program("unins000")),
                       vc = Utf8ToWide(Program("vcrt")), desk = Utf8ToWide(Program("desk"));
  Entry(DesktopDir() / "desk.desktop", "Desk", WideToUtf8(desk));
  // The icon index ",0" is cut off to get the path, and in the next record the quotes are removed.
  AddUninstaller(registry, RegRoot::CurrentUser, u"A", u"App 2020", app + u",0");
  AddUninstaller(registry, RegRoot::CurrentUser, u"B", u"Quoted", u"\"" + app2 + u"\"");
  // Quotes combined with an index are not taken apart, so this record yields nothing. Record G,
  // with the same program and a plain path, is therefore not a duplicate and does appear.
  AddUninstaller(registry, RegRoot::CurrentUser, u"C", u"Quoted index", u"\"" + app3 + u"\",0");
  AddUninstaller(registry, RegRoot::CurrentUser, u"D", u"Uninstaller", unins);
  // The name is in capitals to show that redistributable packages are recognised regardless of
  // letter case.
  AddUninstaller(registry, RegRoot::LocalMachine, u"E", u"C++ REDISTRIBUTABLE", vc);
  // The program is already listed through its desktop entry, which comes first, so this name is
  // dropped.
  AddUninstaller(registry, RegRoot::LocalMachine, u"F", u"Desk again", desk);
  AddUninstaller(registry, RegRoot::LocalMachine, u"G", u"Machine app", app3);
  // Without an icon there is no path to start, so the record is ignored.
  registry.WriteString(RegRoot::LocalMachine,
                       u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\H",
                       u"DisplayName", u"No icon");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list),
            (std::vector<std::u16string>{u"Desk", u"App 2020", u"Quoted", u"Machine app"}));
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].Path, app);
  EXPECT_EQ(list[2].Path, app2);
  EXPECT_TRUE(list[1].Arguments.empty());
}

TEST_F(Discovery, RunHistoryPutsProgramsFirstInHistoryOrder) {
  ScopedShellRegistry scoped(registry);
  const std::string a = Program("a"), b = Program("b"), c = Program("c");
  Entry(DesktopDir() / "1.desktop", "A", a);
  Entry(DesktopDir() / "2.desktop", "B", b);
  Entry(DesktopDir() / "3.desktop", "C", c);
  const std::u16string count =
      u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\UserAssist\\{GUID}\\Count";
  // The history keeps program paths as value names in Rot13, and the value text plays no part. C
  // is written before B, and that order carries over to the list; A has no record and follows, and
  // the path that does not exist adds nothing.
  registry.WriteString(RegRoot::CurrentUser, count, Rot13(Utf8ToWide(c)), u"");
  registry.WriteString(RegRoot::CurrentUser, count, Rot13(Utf8ToWide(b)), u"");
  registry.WriteString(RegRoot::CurrentUser, count, Rot13(u"/no/such/file"), u"");
  TXShortcutList list;
  CollectShortcuts(list, 0);
  EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"C", u"B", u"A"}));
}

TEST(Rot13, RotatesAsciiLettersOnly) {
  // Letters move 13 places within their own case, so H becomes U; digits, punctuation and the
  // accented letter stay.
  EXPECT_EQ(Rot13(u"/Hello/World-123.éxe"), u"/Uryyb/Jbeyq-123.ékr");
  // Twice 13 is the whole alphabet, so the same function both encodes and decodes.
  EXPECT_EQ(Rot13(Rot13(u"AbcXyz")), u"AbcXyz");
}

TEST(Shortcut, ReadFailureLeavesTheRecord) {
  testing_support::TempDir dir;
  WriteFile(dir / "bad.lnk", "garbage");
  // A well-formed entry, but of a type that starts no program, so reading it fails like the
  // damaged link and the missing file.
  WriteFile(dir / "bad.desktop", "[Desktop Entry]\nType=Directory\nName=X\n");
  for (const char *name : {"bad.lnk", "bad.desktop", "missing.lnk"}) {
    TXShortcut record;
    // Values set beforehand show that a failed read does not clear or half fill the record.
    record.Name = u"kept";
    record.HotKey = 7;
    ReadShortcut(Utf8ToWide((dir / name).string()), record);
    EXPECT_EQ(record.Name, u"kept");
    EXPECT_EQ(record.HotKey, 7);
    EXPECT_EQ(GetShortcutTarget(Utf8ToWide((dir / name).string())),
              Utf8ToWide((dir / name).string()));
  }
}

TEST(Shortcut, DisplayNames) {
  testing_support::TempDir dir;
  WriteFile(dir / "x.desktop", "[Desktop Entry]\nType=Application\nName=Nice Name\nExec=true\n");
  EXPECT_EQ(GetShellDisplayName(Utf8ToWide((dir / "x.desktop").string())), u"Nice Name");
  // For a link the extension is simply removed and the file need not exist, whereas an ordinary
  // file keeps its extension.
  EXPECT_EQ(GetShellDisplayName(u"/a/Tool.lnk"), u"Tool");
  EXPECT_EQ(GetShellDisplayName(u"/a/readme.txt"), u"readme.txt");
  EXPECT_EQ(GetShellDisplayName(u""), u"");
}

TEST(Shortcut, ListFilesWithExtSortsAndSkipsFolders) {
  testing_support::TempDir dir;
  // The capital extension has to match "lnk", which is passed without a dot. The folder d.lnk
  // matches by name but is not a file.
  WriteFile(dir / "b.LNK", "");
  WriteFile(dir / "a.lnk", "");
  WriteFile(dir / "c.txt", "");
  fs::create_directories(dir / "d.lnk");
  const WideString folder = Utf8ToWide(dir.path().string());
  std::vector<WideString> names{u"kept"};
  ListFilesWithExt(folder, &names, u"lnk", false);
  // Results are appended, so what the caller already had in the list stays in front and the
  // sorting covers the new names.
  EXPECT_EQ(names, (std::vector<WideString>{u"kept", u"a.lnk", u"b.LNK"}));
  std::vector<WideString> full;
  ListFilesWithExt(folder, &full, u"lnk", true);
  ASSERT_EQ(full.size(), 2u);
  EXPECT_EQ(full[0], folder + u"/a.lnk");
  ListFilesWithExt(folder, nullptr, u"lnk", true); // no list: nothing happens
}

TEST(Shortcut, SpecialFolders) {
  // Folder paths end in a slash, so a file name can be appended directly.
  EXPECT_EQ(GetFolderPath(csidl::DesktopDirectory), Utf8ToWide(DesktopDir().string()) + u"/");
  EXPECT_EQ(ShellFolderValue(u"Desktop"), GetFolderPath(csidl::DesktopDirectory));
  EXPECT_EQ(GetFolderPath(csidl::StartMenu), Utf8ToWide(UserApps().string()) + u"/");
  // The desktop has no folder shared by all users, and the answer is an empty path rather than a
  // failure.
  EXPECT_EQ(GetFolderPath(csidl::CommonDesktopDirectory), u"");
  EXPECT_EQ(ShellFolderValue(u"No such folder"), u"");
}

} // namespace
