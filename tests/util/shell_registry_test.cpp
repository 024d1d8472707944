/*
 * Checks that the registry wrapper passes its calls on to the underlying store with the right root
 * and text encoding. Values go in through one side and come out through the other, under the two
 * roots, so a mix-up of roots would show.
 */
#include "util/shell_registry.h"

#include <gtest/gtest.h>

namespace {

TEST(StoreShellRegistry, MapsRootsOntoTheStore) {
  plat::RegistryStore store;
  StoreShellRegistry registry(store);
  ASSERT_TRUE(
      registry.WriteString(RegRoot::CurrentUser, u"\\Software\\Tamsel", u"Name", u"\u4E2D"));
  ASSERT_TRUE(registry.WriteString(RegRoot::LocalMachine, u"Software\\Tamsel", u"", u"m"));
  WideString value;
  // Key and value names match regardless of letter case, and the leading backslash used when
  // writing makes no difference.
  EXPECT_TRUE(registry.ReadString(RegRoot::CurrentUser, u"software\\tamsel", u"NAME", value));
  EXPECT_EQ(value, u"\u4E2D");
  EXPECT_EQ(store.read_string("HKEY_LOCAL_MACHINE\\Software\\Tamsel", ""), "m");
  EXPECT_EQ(registry.SubKeys(RegRoot::CurrentUser, u"Software"),
            std::vector<WideString>{u"Tamsel"});
  EXPECT_EQ(registry.ValueNames(RegRoot::CurrentUser, u"Software\\Tamsel"),
            std::vector<WideString>{u"Name"});
  EXPECT_TRUE(registry.DeleteValue(RegRoot::CurrentUser, u"Software\\Tamsel", u"Name"));
  EXPECT_FALSE(registry.ReadString(RegRoot::CurrentUser, u"Software\\Tamsel", u"Name", value));
  // Deleting a key takes its subkeys along, but the same path under the other root is untouched.
  EXPECT_TRUE(registry.DeleteKey(RegRoot::CurrentUser, u"Software"));
  EXPECT_FALSE(registry.KeyExists(RegRoot::CurrentUser, u"Software\\Tamsel"));
  EXPECT_TRUE(registry.KeyExists(RegRoot::LocalMachine, u"Software\\Tamsel"));
}

} // namespace
