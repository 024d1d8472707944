// Exec lines of desktop entries: quoting, and the field codes that stand for the entry itself.

#include "platform/desktop/exec_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plat::ExecFields;

struct SplitCase {
  const char *line;
  std::vector<std::string> argv;
};

// In order, what %c, %i and %k stand for. The name holds a space, which must not split an
// argument.
const ExecFields kFields{"Text Editor", "accessories-text-editor",
                         "/usr/share/applications/ed.desktop"};

class ExecLineSplit : public testing::TestWithParam<SplitCase> {};
TEST_P(ExecLineSplit, FillsInTheEntrysFieldCodes) {
  std::vector<std::string> argv;
  // Found without plat:: through the type of kFields.
  split_exec_line(GetParam().line, kFields, argv);
  EXPECT_EQ(argv, GetParam().argv) << GetParam().line;
}
// %i becomes two arguments, while codes for files and the unused letters leave none. Text produced
// by %% isn't scanned again, so "%%c" gives "%c". Quoted empty strings stay as arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExecLineSplit,
    testing::Values(SplitCase{"ed %c", {"ed", "Text Editor"}},
                    SplitCase{"ed --class=%c", {"ed", "--class=Text Editor"}},
                    SplitCase{"ed %i %U", {"ed", "--icon", "accessories-text-editor"}},
                    SplitCase{"ed %k", {"ed", "/usr/share/applications/ed.desktop"}},
                    SplitCase{"ed 100%% %f", {"ed", "100%"}}, SplitCase{"ed %%c", {"ed", "%c"}},
                    SplitCase{"\"ed\" \"%c\" '' \"\"", {"ed", "Text Editor", "", ""}},
                    SplitCase{"ed %d %D %n %N %v %m %z", {"ed"}}),
    [](const auto &case_info) { return std::to_string(case_info.index); });

// An argument made only of an empty code disappears. A line that leaves no arguments at all, like
// "%f", fails, and so does an open quote, with argv left empty.
TEST(ExecLineSplit, WithoutAnIconOrNameTheirCodesStandForNothing) {
  std::vector<std::string> argv;
  ASSERT_TRUE(plat::split_exec_line("ed %i %c --x", ExecFields{}, argv));
  EXPECT_EQ(argv, (std::vector<std::string>{"ed", "--x"}));
  EXPECT_FALSE(plat::split_exec_line("%f", kFields, argv));
  EXPECT_FALSE(plat::split_exec_line("ed \"open", kFields, argv));
  EXPECT_TRUE(argv.empty());
}

// Each argument holds something that splitting would otherwise change: a space, a percent sign,
// quotes, a dollar sign, or nothing at all.
TEST(ExecLineQuote, RoundTripsThroughSplitting) {
  const std::vector<std::string> args = {"/opt/My App/app", "50%", "say \"hi\"", "$HOME", ""};
  std::vector<std::string> argv;
  ASSERT_TRUE(plat::split_exec_line(plat::join_exec_arguments(args), kFields, argv));
  EXPECT_EQ(argv, args);
}

} // namespace
