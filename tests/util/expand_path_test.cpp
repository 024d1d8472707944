/*
 * Checks that variables between percent signs are replaced and that relative paths are joined to a
 * given base, or to ProgramFolder when the base is empty.
 */
#include "util/expand_path.h"

#include "util/data_folders.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(ExpandPath, ExpandsVariablesAndResolvesAgainstTheProgramFolder) {
  setenv("TAMSEL_TEST_DIR", "/opt/tamsel", 1);
  unsetenv("TAMSEL_UNSET");
  ProgramFolder = u"/usr/lib/tamsel/";
  EXPECT_EQ(ExpandEnvVars(u"%TAMSEL_TEST_DIR%/bin"), u"/opt/tamsel/bin");
  EXPECT_EQ(ExpandEnvVars(u"%TAMSEL_UNSET%/x%"), u"%TAMSEL_UNSET%/x%");
  // The name TAMSEL_UNSET has no value, so its first percent sign stays as text and its closing
  // one opens TAMSEL_TEST_DIR instead.
  EXPECT_EQ(ExpandEnvVars(u"%TAMSEL_UNSET%TAMSEL_TEST_DIR%"), u"%TAMSEL_UNSET/opt/tamsel");
  EXPECT_EQ(ExpandEnvVars(u"100%"), u"100%");
  EXPECT_EQ(ExpandPath(u"%TAMSEL_TEST_DIR%/x.png", u""), u"/opt/tamsel/x.png");
  EXPECT_EQ(ExpandPath(u"Res/a.png", u""), u"/usr/lib/tamsel/Res/a.png");
  EXPECT_EQ(ExpandPath(u"../a.png", u"/data/links/"), u"/data/a.png");
  EXPECT_EQ(ExpandPath(u"http://example.org/a", u""), u"http://example.org/a");
  // The global outlives this test.
  ProgramFolder.clear();
}

} // namespace
