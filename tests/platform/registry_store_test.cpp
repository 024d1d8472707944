/*
 * Drives RegistryStore without a file, on a file, and as the current registry of the process. The
 * file tests mostly write through one store and read through another, so that what they compare
 * has travelled through the file. Others hand the store a prepared file, damaged, oversized or in
 * an earlier layout, and check what it accepts and what it leaves alone. The rest covers names
 * that look like file syntax and two processes writing at once.
 */
#include "platform/registry/registry_store.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using plat::RegistryStore;
constexpr const char *kRun = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(RegistryStore, KeysAndValuesIgnoreCase) {
  RegistryStore store;
  EXPECT_TRUE(store.write_string(kRun, "Tamsel", "/opt/tamsel/tamsel start"));
  // The leading backslash does not count: the same value is read back below without it, and in
  // lower case.
  EXPECT_TRUE(store.write_dword("\\HKEY_CURRENT_USER\\Software\\Tamsel", "Count", 10));
  EXPECT_TRUE(store.write_string("HKEY_CURRENT_USER\\Software\\Tamsel", "", "default"));
  EXPECT_EQ(store.read_string(kRun, "TAMSEL"), "/opt/tamsel/tamsel start");
  EXPECT_EQ(store.read_dword("hkey_current_user\\software\\tamsel", "count"), 10u);
  EXPECT_EQ(store.read_string("HKEY_CURRENT_USER\\Software\\Tamsel", ""), "default");
  // Microsoft was never written itself; it exists because the path of kRun runs through it. The
  // listing keeps the case used when writing.
  EXPECT_EQ(store.subkeys("HKEY_CURRENT_USER\\Software"),
            (std::vector<std::string>{"Microsoft", "Tamsel"}));
  EXPECT_FALSE(store.read_dword(kRun, "Tamsel")); // a text is not a number
  EXPECT_FALSE(store.read_string(kRun, "Missing"));
  EXPECT_FALSE(store.write_string("\\\\", "x", "y")); // no key
  EXPECT_TRUE(store.delete_value(kRun, "tamsel"));
  EXPECT_FALSE(store.delete_value(kRun, "tamsel"));
  // Deleting a key takes everything below it. kRun lies three levels under Microsoft and goes too,
  // while the sibling Tamsel stays.
  EXPECT_TRUE(store.delete_key("HKEY_CURRENT_USER\\Software\\Microsoft"));
  EXPECT_FALSE(store.key_exists(kRun));
  EXPECT_TRUE(store.key_exists("HKEY_CURRENT_USER\\Software\\Tamsel"));
}

TEST(RegistryStore, AFileStoreKeepsEveryChangeAndSeesOtherWriters) {
  testing_support::TempDir dir;
  // The folder sub does not exist yet, so the first write has to create it.
  const std::string file = (dir / "sub/registry.reg").string();
  {
    RegistryStore store(file);
    // Quotes, a backslash and a line break would each upset a quoted, line-based format unless
    // they are escaped on writing and restored on reading.
    ASSERT_TRUE(store.write_string(kRun, "Tamsel", "a \"quoted\" \\ text\nline 2"));
    ASSERT_TRUE(store.write_dword(kRun, "Flags", 0xDEADBEEF));
  }
  RegistryStore reader(file);
  EXPECT_EQ(reader.read_string(kRun, "Tamsel"), "a \"quoted\" \\ text\nline 2");
  EXPECT_EQ(reader.read_dword(kRun, "Flags"), 0xDEADBEEFu);
  RegistryStore writer(file);
  // The reader has already loaded Flags, so it can miss the value below only by noticing that the
  // file has changed since.
  ASSERT_TRUE(writer.delete_value(kRun, "Flags"));
  EXPECT_FALSE(reader.read_dword(kRun, "Flags")); // re-read after another store wrote
}

TEST(RegistryStore, DamagedFilesLoadWhatTheyCan) {
  testing_support::TempDir dir;
  // Only two entries are usable. orphan comes before any key, xyz is no hexadecimal number, cut
  // has no closing quote and n has no value. The default value (@) stands after the bad lines, so
  // reading it as 0x2a = 42 shows that a bad line is skipped and does not end the load.
  testing_support::WriteFile(dir / "r.reg",
                             "garbage\n\"orphan\"=\"x\"\n[HKEY_CURRENT_USER\\A]\n"
                             "\"ok\"=\"1\"\n\"bad\"=dword:xyz\n\"cut\"=\"unterminated\n"
                             "@=dword:0000002a\n[\n\"n\"=\n");
  RegistryStore store((dir / "r.reg").string());
  EXPECT_EQ(store.read_string("HKEY_CURRENT_USER\\A", "ok"), "1");
  EXPECT_EQ(store.read_dword("HKEY_CURRENT_USER\\A", ""), 42u);
  EXPECT_EQ(store.value_names("HKEY_CURRENT_USER\\A"), (std::vector<std::string>{"ok", ""}));
}

TEST(RegistryStore, AFailedWriteChangesNothing) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "blocker", "");
  RegistryStore store((dir / "blocker/registry.reg").string()); // its folder is a file
  EXPECT_FALSE(store.write_string(kRun, "Tamsel", "x"));
  // A change that could not be saved must not linger in memory either, or the store would report a
  // key that the file does not have.
  EXPECT_FALSE(store.key_exists(kRun));
}

TEST(RegistryStore, TheUsersStoreLivesInTheConfigFolder) {
  ASSERT_TRUE(plat::CurrentRegistry().write_string(kRun, "x", "y"));
  // XDG_CONFIG_HOME has to be set before this test runs, because a std::string must not be built
  // from the null that getenv gives for an unset variable.
  EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                      "/tamsel/registry.reg"));
  RegistryStore memory;
  // Declared after memory, so the override ends before the store it points to is destroyed.
  plat::ScopedRegistry scoped(memory);
  EXPECT_EQ(&plat::CurrentRegistry(), &memory);
}

// Key names come from outside data (a program's file name, say): whatever they hold, a fresh
// store reads back exactly what was written, and no name can add keys or values of its own.
struct NameCase {
  // Becomes part of the test's name, for which GoogleTest takes only letters, digits and
  // underscores. That is why the name under test cannot serve as its own label.
  const char *label;
  std::string name;
};
class RegistryNames : public testing::TestWithParam<NameCase> {};
TEST_P(RegistryNames, RoundTripThroughTheFile) {
  testing_support::TempDir dir;
  const std::string file = (dir / "registry.reg").string();
  const std::string base = "HKEY_CURRENT_USER\\Software\\Uninstall";
  const std::string &name = GetParam().name;
  {
    RegistryStore store(file);
    // The name is used twice, as part of the key's path and as a value name, because the two are
    // written in different places with different delimiters.
    ASSERT_TRUE(store.write_string(base + "\\" + name, name, "value"));
    ASSERT_TRUE(store.write_string(base + "\\" + name, "", "default"));
    ASSERT_TRUE(store.write_string("HKEY_CURRENT_USER\\Other", "kept", "1"));
  }
  RegistryStore fresh(file);
  EXPECT_EQ(fresh.read_string(base + "\\" + name, name), "value");
  EXPECT_EQ(fresh.read_string(base + "\\" + name, ""), "default");
  EXPECT_EQ(fresh.value_names(base + "\\" + name), (std::vector<std::string>{name, ""}));
  // For folder\app this gives folder, the only direct subkey of base. In a name without a
  // backslash, find returns npos and substr keeps the whole name.
  const std::string first = name.substr(0, name.find('\\')); // '\' separates keys
  EXPECT_EQ(fresh.subkeys(base), std::vector<std::string>{first});
  EXPECT_EQ(fresh.subkeys("HKEY_CURRENT_USER"), (std::vector<std::string>{"Software", "Other"}));
  EXPECT_EQ(fresh.value_names("HKEY_CURRENT_USER\\Other"), std::vector<std::string>{"kept"});
}
// Written unescaped, the injection name would close its own header, add kept="evil" and open the
// key Other, so that the pair meant for the named key would land in Other. The test therefore
// expects exactly one value there.
INSTANTIATE_TEST_SUITE_P(
    Names, RegistryNames,
    testing::Values(NameCase{"lf", "line\nbreak"}, NameCase{"cr", "car\rriage"},
                    NameCase{"open", "[bracket"}, NameCase{"close", "bracket]"},
                    NameCase{"both", "[Other]"}, NameCase{"quote", "say \"hi\""},
                    NameCase{"backslash", "folder\\app"}, NameCase{"blanks", "  app.exe  "},
                    NameCase{"injection", "x]\n\"kept\"=\"evil\"\n[HKEY_CURRENT_USER\\Other"},
                    NameCase{"tab", "\tapp\t"}),
    [](const auto &case_info) { return std::string(case_info.param.label); });

TEST(RegistryStore, FilesOfTheFormerLayoutStillRead) {
  testing_support::TempDir dir;
  // The first line says 1 here, while the file in the size limit test below begins with 2.
  testing_support::WriteFile(dir / "r.reg", "Tamsel registry 1\n\n[HKEY_CURRENT_USER\\Software]\n"
                                            "\"Name\"=\"x\"\n");
  RegistryStore store((dir / "r.reg").string());
  EXPECT_EQ(store.read_string("HKEY_CURRENT_USER\\Software", "name"), "x");
}

// Two processes writing at the same time: each change is made on the latest file, under the
// lock, so none is lost.
TEST(RegistryStore, ConcurrentWritersKeepEveryValue) {
  testing_support::TempDir dir;
  const std::string file = (dir / "registry.reg").string();
  constexpr int kValues = 150;
  pid_t children[2];
  // The children write a0 to a149 and b0 to b149 into the same key. No name occurs twice, so a
  // missing one means that one process saved over the other's change.
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    if (children[c] == 0) {
      // Opened after the fork, so the children share nothing but the file.
      RegistryStore store(file);
      bool ok = true;
      // The write stands before "&& ok", so it still runs after an earlier one has failed.
      for (int i = 0; i < kValues; ++i)
        ok = store.write_dword(kRun, std::string(1, static_cast<char>('a' + c)) + std::to_string(i),
                               static_cast<uint32_t>(i)) &&
             ok;
      // _exit ends the child without running the exit handlers and static destructors it copied
      // from the test program. The exit code is its only report.
      _exit(ok ? 0 : 1);
    }
  }
  for (const pid_t child : children) {
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  RegistryStore reader(file);
  EXPECT_EQ(reader.value_names(kRun).size(), 2u * kValues);
  EXPECT_EQ(reader.read_dword(kRun, "b149"), 149u);
}

// A file that exists but cannot be read (here: beyond the size limit) is never replaced by
// what little the store holds.
TEST(RegistryStore, AnUnreadableFileIsNeverOverwritten) {
  testing_support::TempDir dir;
  const auto file = dir / "registry.reg";
  testing_support::WriteFile(file, "Tamsel registry 2\n");
  // One byte more than 16 MiB: 16 << 20 is 16777216, and the file becomes 16777217 bytes long.
  std::filesystem::resize_file(file, (size_t{16} << 20) + 1);
  RegistryStore store(file.string());
  EXPECT_FALSE(store.write_string(kRun, "Tamsel", "x"));
  EXPECT_EQ(std::filesystem::file_size(file), (size_t{16} << 20) + 1);
}

} // namespace
