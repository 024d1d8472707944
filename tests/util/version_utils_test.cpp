/*
 * Checks how version text becomes a comparable number and how the version stamp is read back from
 * a file. The test program carries its own stamp and reads itself through /proc/self/exe; damaged
 * copies of that same file serve as the bad input.
 */
#include "util/version_utils.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

// The expected texts in ReadsTheStampOfAnExecutable must change together with these four numbers.
TAMSEL_VERSION_STAMP(2, 5, 0, 7);

namespace {

struct VersionCase {
  const char *text;
  int value;
};
class VersionText : public testing::TestWithParam<VersionCase> {};
TEST_P(VersionText, ConvertsLikeTheUpdateCheckExpects) {
  EXPECT_EQ(VersionTextToInt(GetParam().text), GetParam().value) << GetParam().text;
}
// The first three parts are joined as digits, not added up: "1.10" gives 110, and so does "11.0".
// A fourth part is dropped, a part that is no number ends the reading, and text without a dot
// gives 0.
INSTANTIATE_TEST_SUITE_P(Table, VersionText,
                         testing::Values(VersionCase{"1.1.5", 115}, VersionCase{"1.1.6.525", 116},
                                         VersionCase{"2.0", 20}, VersionCase{"7", 0},
                                         VersionCase{"1.x.3", 1}, VersionCase{"1.10", 110},
                                         VersionCase{"11.0", 110}, VersionCase{" 1 . 2 ", 12},
                                         VersionCase{"x.1", 0}, VersionCase{"-1.2", 0},
                                         VersionCase{"", 0}, VersionCase{"1..2", 1},
                                         VersionCase{"99999.99999.99999", 0})); // too large

TEST(FileVersion, ReadsTheStampOfAnExecutable) {
  EXPECT_EQ(GetFileVersionText("/proc/self/exe", true), "2.5");
  EXPECT_EQ(GetFileVersionText("/proc/self/exe", false), "2.5.0.7");
}

TEST(FileVersion, FilesWithoutAVersion) {
  testing_support::TempDir dir;
  const std::string missing = (dir / "missing").string();
  EXPECT_EQ(GetFileVersionText(missing, true), "");
  EXPECT_EQ(GetFileVersionText(missing, false), "1.0.0.0");
  testing_support::WriteFile(dir / "text", "just text");
  EXPECT_EQ(GetFileVersionText((dir / "text").string(), false), "1.0.0.0");
  // A truncated and a corrupted copy of a real executable yield no version and no crash.
  const std::string exe = testing_support::ReadFile("/proc/self/exe");
  // 200 bytes keep the ELF header but not the section table it points to.
  testing_support::WriteFile(dir / "truncated", exe.substr(0, 200));
  EXPECT_EQ(GetFileVersionText((dir / "truncated").string(), true), "");
  std::string corrupt = exe;
  // The first bytes stay intact, so the copy still starts like an executable.
  for (size_t at = 0x28; at < 0x40; ++at)
    corrupt[at] = '\xFF'; // section table offset, sizes and counts
  testing_support::WriteFile(dir / "corrupt", corrupt);
  EXPECT_EQ(GetFileVersionText((dir / "corrupt").string(), true), "");
}

} // namespace
