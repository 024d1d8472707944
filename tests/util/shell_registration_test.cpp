/*
 * Checks how the program enters itself in the desktop: as an autostart entry on disk and as menu
 * verbs in a registry store. The autostart tests call SetAutoRun and then read the entry file
 * back, since the file is where the state lives. The verb tests install an in-memory registry for
 * the life of the fixture, add a verb and remove it again. Both sides build their command line
 * with VerbCommand, whose quoting has a table of its own and a round trip through a real entry
 * file.
 */
#include "util/shell_registration.h"

#include "platform/desktop/autostart.h"
#include "platform/desktop/desktop_entry.h"
#include "platform/process.h"
#include "tests/support/temp_dir.h"
#include "util/file_utils.h"
#include "util/shell_registry.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using testing_support::ReadFile;
using testing_support::WriteFile;

fs::path AutostartFile(const std::string &name) {
  return fs::path(plat::autostart_dir()) / (name + ".desktop");
}

TEST(AutoRun, EntryAppearsAndDisappears) {
  SetAutoRun(true, u"Tamsel", u"start");
  ASSERT_TRUE(fs::exists(AutostartFile("Tamsel")));
  plat::DesktopEntry entry;
  ASSERT_TRUE(plat::read_desktop_entry(AutostartFile("Tamsel").string(), entry));
  EXPECT_EQ(entry.program, plat::executable_path());
  // The argument text "start" must come back split from the program, not as part of its path.
  EXPECT_EQ(entry.arguments, std::vector<std::string>{"start"});
  EXPECT_TRUE(entry.autorun);
  SetAutoRun(false, u"Tamsel", u"");
  EXPECT_FALSE(fs::exists(AutostartFile("Tamsel")));
  SetAutoRun(false, u"Tamsel", u""); // nothing to remove: nothing happens
  EXPECT_FALSE(fs::exists(AutostartFile("Tamsel")));
}

TEST(AutoRun, SameCommandIsNotWrittenAgain) {
  SetAutoRun(true, u"Tamsel", u"start");
  const fs::path file = AutostartFile("Tamsel");
  // The added line works as a marker: rewriting the entry would lose it, so finding it afterwards
  // proves that the second call left the file alone.
  WriteFile(file, ReadFile(file) + "# kept\n");
  SetAutoRun(true, u"Tamsel", u"start");
  EXPECT_NE(ReadFile(file).find("# kept"), std::string::npos);
  // A command that differs only in letter case counts as the same.
  std::string upper;
  ASSERT_TRUE(plat::read_autostart_exec("Tamsel", upper));
  for (char &c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Writing the entry directly gets round the comparison inside SetAutoRun and plants the
  // upper-case command that the next call has to accept as equal.
  ASSERT_TRUE(plat::write_autostart_entry("Tamsel", upper));
  SetAutoRun(true, u"Tamsel", u"start");
  std::string now;
  ASSERT_TRUE(plat::read_autostart_exec("Tamsel", now));
  EXPECT_EQ(now, upper);
  // Other arguments replace it.
  SetAutoRun(true, u"Tamsel", u"");
  ASSERT_TRUE(plat::read_autostart_exec("Tamsel", now));
  EXPECT_EQ(now, WideToUtf8(VerbCommand(Utf8ToWide(plat::executable_path()), u"")));
}

TEST(AutoRun, EmptyNameIsTheExecutableName) {
  SetAutoRun(true, u"", u"start");
  // An empty name falls back to the display name of the running executable, worked out here in the
  // same way.
  const std::string name = WideToUtf8(PathDisplayName(Utf8ToWide(plat::executable_path())));
  EXPECT_TRUE(fs::exists(AutostartFile(name)));
}

TEST(AutoRun, NamesThatLeaveTheFolderAreRefused) {
  // These names hold a path separator or are the parent folder itself; joined to the autostart
  // folder they would lead out of it or into a subfolder.
  for (const char16_t *name : {u"../escape", u"a/b", u".."})
    SetAutoRun(true, name, u"start");
  EXPECT_FALSE(fs::exists(fs::path(plat::autostart_dir()).parent_path() / "escape.desktop"));
  // The folder may be missing, as a refused name need not create it. The check relies on no
  // earlier test having left an entry there.
  EXPECT_TRUE(!fs::exists(plat::autostart_dir()) || fs::is_empty(plat::autostart_dir()));
}

struct QuoteCase {
  const char16_t *program, *arguments, *command;
};
class VerbCommands : public testing::TestWithParam<QuoteCase> {};

TEST_P(VerbCommands, QuoteTheProgram) {
  EXPECT_EQ(VerbCommand(GetParam().program, GetParam().arguments), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Exec, VerbCommands,
    testing::Values(QuoteCase{u"/usr/bin/tamsel", u"start", u"/usr/bin/tamsel start"},
                    QuoteCase{u"/opt/my apps/tamsel", u"\"%1\"", u"\"/opt/my apps/tamsel\" \"%1\""},
                    QuoteCase{u"/opt/a$b\"c\\d`e", u"", u"\"/opt/a\\$b\\\"c\\\\d\\`e\""},
                    QuoteCase{u"/opt/100%/x", u"", u"/opt/100%%/x"}));

TEST(AutoRun, QuotedProgramPathsSurviveTheRoundTrip) {
  testing_support::TempDir dir; // GIO only loads entries whose program exists
  // The folder name really contains "$HOME" and quote marks, so the path comes back intact only if
  // the writer's escaping and the reader's unescaping match.
  const std::string program = (dir / "dir with blank/$HOME \"q\"/prog").string();
  WriteFile(program, "#!/bin/sh\n");
  // GIO looks for an executable file, so without this permission the entry would not load.
  fs::permissions(program, fs::perms::owner_all);
  ASSERT_TRUE(
      plat::write_autostart_entry("Quoted", WideToUtf8(VerbCommand(Utf8ToWide(program), u"go"))));
  plat::DesktopEntry entry;
  ASSERT_TRUE(plat::read_desktop_entry(AutostartFile("Quoted").string(), entry));
  EXPECT_EQ(entry.program, program);
  EXPECT_EQ(entry.arguments, std::vector<std::string>{"go"});
}

class Verbs : public testing::Test {
protected:
  WideString Read(const WideString &key, const WideString &name) {
    // The marker comes back when the read does not fill in a value, so a missing value can be told
    // from an empty one.
    WideString value = u"<missing>";
    registry.ReadString(RegRoot::CurrentUser, key, name, value);
    return value;
  }
  // The order of these members matters: the registry refers to the store and the scope to the
  // registry, and destruction runs the other way round.
  plat::RegistryStore memory; // in memory only
  StoreShellRegistry registry{memory};
  ScopedShellRegistry scoped{registry};
};

TEST_F(Verbs, DesktopVerbIsAddedAndRemoved) {
  const WideString key = u"Software\\Classes\\Directory\\background\\shell\\Tamsel";
  SetDesktopMenuItem(true, u"/opt/tamsel/TamselStarter", u"Tamsel", u"Show Tamsel", u"",
                     u"/opt/tamsel/Res/Images/tray.ico", "Bottom");
  EXPECT_EQ(Read(key, u""), u"Show Tamsel");
  EXPECT_EQ(Read(key, u"Position"), u"Bottom");
  EXPECT_EQ(Read(key, u"icon"), u"/opt/tamsel/Res/Images/tray.ico");
  EXPECT_EQ(Read(key, u"HasLUAShield"), u"0");
  EXPECT_EQ(Read(key + u"\\command", u""), u"/opt/tamsel/TamselStarter");
  // Removal goes by the name alone, so the other arguments may be empty. The verb's key disappears
  // with its command subkey, but the parent key, which other programs' verbs share, has to stay.
  SetDesktopMenuItem(false, u"", u"Tamsel", u"", u"", u"", "");
  EXPECT_FALSE(registry.KeyExists(RegRoot::CurrentUser, key));
  EXPECT_TRUE(
      registry.KeyExists(RegRoot::CurrentUser, u"Software\\Classes\\Directory\\background\\shell"));
}

TEST_F(Verbs, FileVerbsCoverEveryClassAndLeaveTheShellKeys) {
  const WideString classes[] = {u"*", u"AllFilesystemObjects", u"Directory", u"InternetShortcut",
                                u"lnkfile"};
  // One call writes the verb under all five classes; the loops below check each of them after
  // adding and again after removal.
  SetFileMenuItem(true, u"Tamsel", u"SendTo Tamsel", u"\"%1\"", u"/r/tray.ico", "");
  const WideString command = VerbCommand(Utf8ToWide(plat::executable_path()), u"\"%1\"");
  for (const WideString &cls : classes) {
    const WideString key = u"Software\\Classes\\" + cls + u"\\shell\\Tamsel";
    EXPECT_EQ(Read(key, u""), u"SendTo Tamsel") << WideToUtf8(cls);
    EXPECT_EQ(Read(key, u"Position"), u"");
    EXPECT_EQ(Read(key + u"\\command", u""), command);
  }
  SetFileMenuItem(false, u"Tamsel", u"", u"", u"", "");
  for (const WideString &cls : classes) {
    EXPECT_FALSE(registry.KeyExists(RegRoot::CurrentUser,
                                    u"Software\\Classes\\" + cls + u"\\shell\\Tamsel"));
    EXPECT_TRUE(
        registry.KeyExists(RegRoot::CurrentUser, u"Software\\Classes\\" + cls + u"\\shell"));
  }
}

TEST_F(Verbs, EmptyNameIsTheExecutableName) {
  SetFileMenuItem(true, u"", u"Caption", u"", u"", "");
  // The fallback is the same as for autostart entries: the executable's display name becomes the
  // name of the key.
  const WideString name = PathDisplayName(Utf8ToWide(plat::executable_path()));
  EXPECT_TRUE(registry.KeyExists(RegRoot::CurrentUser, u"Software\\Classes\\*\\shell\\" + name));
}

} // namespace
