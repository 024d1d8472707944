#include "platform/registry/registry_store.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using plat::RegistryStore;
constexpr const char *kRun = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";

TEST(RegistryStore, KeysAndValuesIgnoreCase) {
  RegistryStore store;
  EXPECT_TRUE(store.write_string(kRun, "Tamsel", "/opt/tamsel/tamsel start"));
  EXPECT_TRUE(store.write_dword("\\HKEY_CURRENT_USER\\Software\\Tamsel", "Count", 10));
  EXPECT_TRUE(store.write_string("HKEY_CURRENT_USER\\Software\\Tamsel", "", "default"));
  EXPECT_EQ(store.read_string(kRun, "TAMSEL"), "/opt/tamsel/tamsel start");
  EXPECT_EQ(store.read_dword("hkey_current_user\\software\\tamsel", "count"), 10u);
  EXPECT_EQ(store.read_string("HKEY_CURRENT_USER\\Software\\Tamsel", ""), "default");
  EXPECT_EQ(store.subkeys("HKEY_CURRENT_USER\\Software"),
            (std::vector<std::string>{"Microsoft", "Tamsel"}));
  EXPECT_FALSE(store.read_dword(kRun, "Tamsel")); // a text is not a number
  EXPECT_FALSE(store.read_string(kRun, "Missing"));
  EXPECT_FALSE(store.write_string("\\\\", "x", "y")); // no key
  EXPECT_TRUE(store.delete_value(kRun, "tamsel"));
  EXPECT_FALSE(store.delete_value(kRun, "tamsel"));
  EXPECT_TRUE(store.delete_key("HKEY_CURRENT_USER\\Software\\Microsoft"));
  EXPECT_FALSE(store.key_exists(kRun));
  EXPECT_TRUE(store.key_exists("HKEY_CURRENT_USER\\Software\\Tamsel"));
}

TEST(RegistryStore, AFileStoreKeepsEveryChangeAndSeesOtherWriters) {
  testing_support::TempDir dir;
  const std::string file = (dir / "sub/registry.reg").string();
  {
    RegistryStore store(file);
    ASSERT_TRUE(store.write_string(kRun, "Tamsel", "a \"quoted\" \\ text\nline 2"));
    ASSERT_TRUE(store.write_dword(kRun, "Flags", 0xDEADBEEF));
  }
  RegistryStore reader(file);
  EXPECT_EQ(reader.read_string(kRun, "Tamsel"), "a \"quoted\" \\ text\nline 2");
  EXPECT_EQ(reader.read_dword(kRun, "Flags"), 0xDEADBEEFu);
  RegistryStore writer(file);
  ASSERT_TRUE(writer.delete_value(kRun, "Flags"));
  EXPECT_FALSE(reader.read_dword(kRun, "Flags")); // re-read after another store wrote
}

TEST(RegistryStore, DamagedFilesLoadWhatTheyCan) {
  testing_support::TempDir dir;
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
  EXPECT_FALSE(store.key_exists(kRun));
}

TEST(RegistryStore, TheUsersStoreLivesInTheConfigFolder) {
  ASSERT_TRUE(plat::CurrentRegistry().write_string(kRun, "x", "y"));
  EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_CONFIG_HOME")) +
                                      "/tamsel/registry.reg"));
  RegistryStore memory;
  plat::ScopedRegistry scoped(memory);
  EXPECT_EQ(&plat::CurrentRegistry(), &memory);
}

} // namespace
