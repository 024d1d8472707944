/*
 * Checks the reading of Windows shortcut files without needing real ones: BuildShellLink turns a
 * ShellLinkSpec into the bytes of a link, and the parser's result is compared with the spec. One
 * table covers where the target comes from, and the tests after it cover the remaining fields,
 * damaged input and reading from disk.
 */
#include "platform/desktop/shell_link.h"

#include "tests/support/shell_link_builder.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

using testing_support::BuildShellLink;
using testing_support::ShellLinkSpec;

// The path is a byte string, so a case can pass a single Latin-1 byte such as \xe9.
ShellLinkSpec Local(std::string path) {
  ShellLinkSpec s;
  s.local_base_path = std::move(path);
  return s;
}

// A link with every part filled in.
ShellLinkSpec Full() {
  // Base and suffix join to C:\Tools\app.exe, and the item list spells the same path. The
  // environment target is written differently, so ReadsEveryField would notice if it were
  // preferred to the local path.
  ShellLinkSpec s;
  s.local_base_path = "C:\\Tools\\";
  s.local_base_path_unicode = u"C:\\Tools\\";
  s.path_suffix = "app.exe";
  s.item_path = {u"C:\\", u"Tools", u"app.exe"};
  s.name = u"A tool";
  s.relative_path = u"..\\Tools\\app.exe";
  s.working_dir = u"C:\\Tools";
  s.arguments = u"--fast \"a b\"";
  s.icon_location = u"C:\\Tools\\app.ico";
  s.icon_index = 2;
  s.hot_key = 0x0641; // Ctrl+Shift+A
  s.show_command = 7;
  s.environment_target = u"%ProgramFiles%\\Tools\\app.exe";
  return s;
}

struct TargetCase {
  const char *name;
  // A plain function pointer is enough because the lambdas capture nothing. The spec is built when
  // its test runs.
  ShellLinkSpec (*spec)();
  std::u16string target;
};

// Rows with a single source show that it suffices alone; rows with several show which one wins.
const TargetCase kTargets[] = {
    {"LocalPath", [] { return Local("C:\\Program Files\\App\\app.exe"); },
     u"C:\\Program Files\\App\\app.exe"},
    {"LocalBaseAndSuffix",
     [] {
       auto s = Local("C:\\Program Files\\");
       s.path_suffix = "App\\app.exe";
       return s;
     },
     u"C:\\Program Files\\App\\app.exe"},
    {"UnicodeLocalPath",
     [] {
       // The eight-bit path has a ? where its characters could not be expressed, so a ? in the
       // result would mean that the Unicode path was passed over.
       auto s = Local("C:\\Programme\\?\\app.exe");
       s.local_base_path_unicode = u"C:\\Programme\\\u00dcbersicht \u4e2d\\app.exe";
       return s;
     },
     u"C:\\Programme\\\u00dcbersicht \u4e2d\\app.exe"},
    {"NetworkShareWins",
     [] {
       auto s = Local("Z:\\");
       s.network_name = "\\\\server\\share";
       s.path_suffix = "dir\\app.exe";
       return s;
     },
     u"\\\\server\\share\\dir\\app.exe"},
    {"ItemListOnly",
     [] {
       // The first item already ends in a backslash and the others do not, so one may be added
       // only from the second item on.
       ShellLinkSpec s;
       s.item_path = {u"C:\\", u"Program Files", u"Big App", u"bigapp.exe"};
       return s;
     },
     u"C:\\Program Files\\Big App\\bigapp.exe"},
    {"EnvironmentTargetOnly",
     [] {
       // The variable stays unexpanded in the target.
       ShellLinkSpec s;
       s.environment_target = u"%windir%\\notepad.exe";
       return s;
     },
     u"%windir%\\notepad.exe"},
    {"Latin1LocalPath", [] { return Local("C:\\Caf\xe9\\app.exe"); }, u"C:\\Caf\u00e9\\app.exe"},
    {"NoTargetAtAll", [] { return ShellLinkSpec{}; }, u""},
};

class ShellLinkTarget : public testing::TestWithParam<TargetCase> {};

TEST_P(ShellLinkTarget, IsRead) {
  plat::ShellLink link;
  // This holds for NoTargetAtAll too: a link without a target is valid and gives an empty one.
  ASSERT_TRUE(plat::parse_shell_link(BuildShellLink(GetParam().spec()), link));
  EXPECT_EQ(link.target, GetParam().target);
}

INSTANTIATE_TEST_SUITE_P(Parse, ShellLinkTarget, testing::ValuesIn(kTargets),
                         [](const auto &case_info) { return std::string(case_info.param.name); });

TEST(ShellLink, ReadsEveryField) {
  plat::ShellLink link;
  ASSERT_TRUE(plat::parse_shell_link(BuildShellLink(Full()), link));
  EXPECT_EQ(link.target, u"C:\\Tools\\app.exe");
  EXPECT_EQ(link.name, u"A tool");
  EXPECT_EQ(link.relative_path, u"..\\Tools\\app.exe");
  EXPECT_EQ(link.working_dir, u"C:\\Tools");
  EXPECT_EQ(link.arguments, u"--fast \"a b\"");
  EXPECT_EQ(link.icon_location, u"C:\\Tools\\app.ico");
  EXPECT_EQ(link.icon_index, 2);
  EXPECT_EQ(link.hot_key, 0x0641);
  EXPECT_EQ(link.show_command, 7);
}

TEST(ShellLink, ReadsEightBitStrings) {
  ShellLinkSpec s = Full();
  // All of Full's texts are ASCII, so they must come out the same from eight-bit strings.
  s.unicode = false;
  plat::ShellLink link;
  ASSERT_TRUE(plat::parse_shell_link(BuildShellLink(s), link));
  EXPECT_EQ(link.arguments, u"--fast \"a b\"");
  EXPECT_EQ(link.working_dir, u"C:\\Tools");
}

TEST(ShellLink, UnknownShowCommandIsNormal) {
  ShellLinkSpec s = Local("C:\\a.exe");
  // 5 is replaced by 1, whereas the 7 in Full is kept.
  s.show_command = 5;
  plat::ShellLink link;
  ASSERT_TRUE(plat::parse_shell_link(BuildShellLink(s), link));
  EXPECT_EQ(link.show_command, 1);
}

TEST(ShellLink, EveryTruncationIsRefused) {
  const std::string bytes = BuildShellLink(Full());
  // Stops one byte short of the whole, so each length tried is a real truncation, from 0 upwards.
  for (size_t n = 0; n < bytes.size(); ++n) {
    plat::ShellLink link;
    // A marker that shows whether a refused parse has already written to the caller's link.
    link.name = u"untouched";
    EXPECT_FALSE(plat::parse_shell_link(bytes.substr(0, n), link)) << "length " << n;
    EXPECT_EQ(link.name, u"untouched");
  }
}

TEST(ShellLink, LyingLengthsAreRefused) {
  const std::string good = BuildShellLink(Full());
  // Any 16- or 32-bit field set to a large value must be caught, wherever it sits.
  for (size_t at = 0; at + 2 <= good.size(); ++at) {
    // The largest unsigned and the largest signed 16-bit number, stored low byte first. The
    // position advances by single bytes, so fields at odd offsets are hit as well.
    for (const uint16_t value : {uint16_t{0xFFFF}, uint16_t{0x7FFF}}) {
      std::string bad = good;
      bad[at] = static_cast<char>(value & 0xFF);
      bad[at + 1] = static_cast<char>(value >> 8);
      plat::ShellLink link;
      // The result is not checked, since the changed bytes may fall into text or the icon index,
      // where the link is still well formed.
      plat::parse_shell_link(bad, link); // must not crash or read out of bounds
    }
  }
  std::string wrong_class = good;
  // The header starts with its size in four bytes, so byte 4 is the first of the class identifier.
  // One flipped bit must be enough for refusal.
  wrong_class[4] ^= 1;
  plat::ShellLink link;
  EXPECT_FALSE(plat::parse_shell_link(wrong_class, link));
  EXPECT_FALSE(plat::parse_shell_link("not a shortcut", link));
}

TEST(ShellLink, ReadsFilesAndRefusesOthers) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "app.lnk", BuildShellLink(Local("C:\\app.exe")));
  // One byte over the size limit.
  testing_support::WriteFile(dir / "big.lnk", std::string(plat::kMaxShellLinkSize + 1, 'x'));
  plat::ShellLink link;
  EXPECT_TRUE(plat::read_shell_link((dir / "app.lnk").string(), link));
  EXPECT_EQ(link.target, u"C:\\app.exe");
  EXPECT_FALSE(plat::read_shell_link((dir / "missing.lnk").string(), link));
  EXPECT_FALSE(plat::read_shell_link(dir.path().string(), link));
  EXPECT_FALSE(plat::read_shell_link((dir / "big.lnk").string(), link));
}

} // namespace
