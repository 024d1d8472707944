/*
 * Fixes the rules of the text helpers: positions count from 1, 0 means not found, and out-of-range
 * arguments are clamped or give an empty result instead of failing. Many checks run on both 8-bit
 * and wide text, because the two differ in how much of Unicode their case rules cover. Tables
 * drive the tests for copying and replacing; the others call the functions directly.
 */
#include "rtl/text.h"

#include <gtest/gtest.h>

namespace {

struct CopyCase {
  const char *text;
  long long index, count;
  const char *expected;
};
class CopyClamps : public testing::TestWithParam<CopyCase> {};
// The table texts are plain ASCII, so a position means the same in bytes and in wide units, and
// one row serves both.
TEST_P(CopyClamps, BothTextKinds) {
  const CopyCase &c = GetParam();
  EXPECT_EQ(Copy(std::string_view(c.text), c.index, c.count), c.expected);
  EXPECT_EQ(Copy(WideStringView(W(c.text)), c.index, c.count), W(c.expected));
}
// An index below 1 moves to 1 without shortening the count: index -5 with count 3 still gives
// "abc". Too large a count stops at the end of the text.
INSTANTIATE_TEST_SUITE_P(
    Table, CopyClamps,
    testing::Values(CopyCase{"abcdef", 2, 3, "bcd"},
                    CopyCase{"abcdef", 0, 2, "ab"}, // index below 1 counts from 1
                    CopyCase{"abcdef", -5, 3, "abc"}, CopyCase{"abcdef", 5, 100, "ef"},
                    CopyCase{"abcdef", 7, 1, ""}, CopyCase{"abcdef", 2, 0, ""},
                    CopyCase{"abcdef", 2, -1, ""}, CopyCase{"", 1, 1, ""}));

// The third argument is where the search starts, but the result still counts from the beginning of
// the text: searching from 4 finds the second "c" at 6. An empty pattern or a start outside the
// text gives 0.
TEST(Pos, IsOneBasedAndZeroWhenAbsent) {
  EXPECT_EQ(Pos("c", "abcabc"), 3);
  EXPECT_EQ(Pos("c", "abcabc", 4), 6);
  EXPECT_EQ(Pos("x", "abc"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  EXPECT_EQ(Pos("a", "abc", 0), 0);
  EXPECT_EQ(Pos("a", "abc", 9), 0);
  EXPECT_EQ(Pos(u"\u4E2D", u"a\u4E2D"), 2);
}

TEST(Trim, RemovesEveryCharacterUpToSpace) {
  EXPECT_EQ(Trim(std::string_view("\t\r\n \x01"
                                  "a b\x1F ")),
            "a b");
  EXPECT_EQ(TrimLeft(std::string_view("  a  ")), "a  ");
  EXPECT_EQ(TrimRight(std::string_view("  a  ")), "  a");
  EXPECT_EQ(Trim(WideStringView(u"\u3000a\u00A0")), u"\u3000a\u00A0"); // only up to U+0020
  EXPECT_EQ(Trim(WideStringView(u" \t ")), u"");
}

// LowerCase leaves the two UTF-8 bytes C3 84 untouched, while AnsiLowerCase maps that character to
// C3 A4.
TEST(CaseMapping, WideIsUnicodeAnd8BitAsciiOnly) {
  EXPECT_EQ(WideLowerCase(u"AbC\u00C4\u0416\u03A3"), u"abc\u00E4\u0436\u03C3");
  EXPECT_EQ(WideUpperCase(u"abc\u00E4"), u"ABC\u00C4");
  EXPECT_EQ(LowerCase("AB\xC3\x84"), "ab\xC3\x84");
  EXPECT_EQ(AnsiLowerCase("AB\xC3\x84"), "ab\xC3\xA4");
}

// By raw codes "Banana" would sort before "apple", since capitals come first; ignoring case
// reverses that. When one text is a prefix of the other, the shorter sorts first.
TEST(Comparison, IgnoresCase) {
  EXPECT_TRUE(SameText("Root", "rOOT"));
  EXPECT_FALSE(SameText("Root", "Roo"));
  EXPECT_TRUE(WideSameText(u"\u00C4pfel", u"\u00E4PFEL"));
  EXPECT_FALSE(SameText(WideStringView(u"\u00C4"), WideStringView(u"\u00E4"))); // ASCII only
  EXPECT_LT(CompareText("apple", "Banana"), 0);
  EXPECT_GT(WideCompareText(u"b", u"A"), 0);
  EXPECT_EQ(WideCompareText(u"abc", u"ABC"), 0);
  EXPECT_LT(WideCompareText(u"ab", u"ABC"), 0);
}

// The part looked for comes first and the text second. A prefix longer than the text is simply no
// match.
TEST(Comparison, PrefixSuffixAndSearchIgnoreCase) {
  EXPECT_TRUE(WideStartsText(u"HTTP", u"http://x"));
  EXPECT_FALSE(WideStartsText(u"http://x/long", u"http"));
  EXPECT_TRUE(WideEndsText(u".LNK", u"a.lnk"));
  EXPECT_TRUE(StartsText("ab", "ABc"));
  EXPECT_EQ(WidePosText(u"B", u"aabb"), 3);
  EXPECT_EQ(WidePosText(u"", u"aabb"), 0);
}

struct ReplaceCase {
  const char16_t *text, *pattern, *replacement;
  ReplaceFlags flags;
  const char16_t *expected;
};
class Replace : public testing::TestWithParam<ReplaceCase> {};
TEST_P(Replace, HonoursFlags) {
  const ReplaceCase &c = GetParam();
  EXPECT_EQ(WideStringReplace(c.text, c.pattern, c.replacement, c.flags), c.expected);
}
// Without the ignore-case flag the capital X is passed over and the later x is replaced. Inserted
// text is not searched again, so "aaa" with a doubled "a" ends at six letters. An empty pattern
// leaves the text unchanged.
INSTANTIATE_TEST_SUITE_P(
    Table, Replace,
    testing::Values(ReplaceCase{u"aXbxc", u"x", u"-", ReplaceFlags::First, u"aXb-c"},
                    ReplaceCase{u"aXbxc", u"x", u"-", ReplaceFlags::IgnoreCase, u"a-bxc"},
                    ReplaceCase{u"aXbxc", u"x", u"-", ReplaceFlags::AllIgnoreCase, u"a-b-c"},
                    ReplaceCase{u"aaa", u"a", u"aa", ReplaceFlags::All, u"aaaaaa"},
                    ReplaceCase{u"abc", u"", u"-", ReplaceFlags::All, u"abc"},
                    ReplaceCase{u"abc", u"abc", u"", ReplaceFlags::All, u""}));

} // namespace
