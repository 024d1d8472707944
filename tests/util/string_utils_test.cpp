/*
 * Checks the text, font style and number helpers by example, with the inputs at their edges:
 * blanks, case, missing delimiters, unpaired quotes and empty ranges. Some 8-bit and wide forms
 * are tried side by side because they can differ, as splitting does in its regard for case. The
 * tests share no state.
 */
#include "util/font_styles.h"
#include "util/number_utils.h"
#include "util/string_utils.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(TrimmedTextTests, IgnoreBlanksAndCase) {
  EXPECT_TRUE(SameTextTrim("  ABC\t", "abc"));
  EXPECT_FALSE(SameTextTrim("AB C", "abc"));
  EXPECT_TRUE(SameTextTrim("\xC3\x84"
                           "X",
                           " \xC3\xA4x ")); // Ä and ä
  EXPECT_TRUE(WideSameTextTrim(u" \u0416 ", u"\u0436"));
  EXPECT_TRUE(WideSameTextTrim2(u"a", u"A "));
  EXPECT_TRUE(StartsTextTrim("  Hello world", "HELLO "));
  EXPECT_FALSE(StartsTextTrim("He", "Hello"));
  EXPECT_TRUE(WideStartsTextTrim(u" Program Files\\x", u"program"));
  EXPECT_TRUE(StartsWithText("http", "HTTP://example.org"));
  EXPECT_FALSE(StartsWithText("http", " http://")); // no trimming here
  EXPECT_TRUE(WideContainsText(u"C:\\Users\\Me", u"users"));
  EXPECT_FALSE(WideContainsText(u"abc", u""));
}

TEST(Splitting, TakesThePartBeforeTheFirstDelimiter) {
  std::string source = "a=b=c";
  EXPECT_EQ(SplitFirst(source, "="), "a");
  EXPECT_EQ(source, "b=c");
  source = "AxB";
  EXPECT_EQ(SplitFirst(source, "x"), "A");
  source = "AXB"; // the 8-bit form is case-sensitive
  // Without a match the whole text is the first part and the source is emptied, so a loop that
  // splits until nothing is left ends.
  EXPECT_EQ(SplitFirst(source, "x"), "AXB");
  EXPECT_EQ(source, "");
  WideString wide = u"keyXvalue";
  EXPECT_EQ(WideSplitFirst(wide, u"x"), u"key"); // the wide form is not
  EXPECT_EQ(wide, u"value");
  wide = u"none";
  EXPECT_EQ(WideSplitFirst(wide, u""), u"none");
  EXPECT_EQ(wide, u"");
}

TEST(StripEnclosingChar, RemovesOneAtEachEndWherePresent) {
  EXPECT_EQ(StripEnclosingChar(u" \"C:\\a b\" ", u'"'), u"C:\\a b");
  EXPECT_EQ(StripEnclosingChar(u"\"C:\\a b", u'"'), u"C:\\a b");
  EXPECT_EQ(StripEnclosingChar(u"\"\"x\"\"", u'"'), u"\"x\"");
  // A lone quote is the first and the last character at once, and may be removed only once.
  EXPECT_EQ(StripEnclosingChar(u"\"", u'"'), u"");
  EXPECT_EQ(WideReplaceText(u"aAa", u"a", u"b", ReplaceFlags::AllIgnoreCase), u"bbb");
}

TEST(Guid, HasTheBracedFormAndIsNew) {
  const WideString a = NewGUIDText(), b = NewGUIDText();
  ASSERT_EQ(a.size(), 38u);
  EXPECT_EQ(a.front(), u'{');
  EXPECT_EQ(a.back(), u'}');
  // The digit groups are 8-4-4-4-12 after the brace, which puts the hyphens at 1 + 8 = 9, then 14,
  // 19 and 24.
  for (size_t i : {9u, 14u, 19u, 24u})
    EXPECT_EQ(a[i], u'-');
  EXPECT_EQ(a.find_first_not_of(u"{}-0123456789ABCDEF"), WideString::npos);
  EXPECT_NE(a, b);
}

TEST(FontStyles, TextAndBitsBothWays) {
  EXPECT_EQ(FontStylesToText(fsBold | fsStrikeout), "Bold|Strikeout");
  EXPECT_EQ(FontStylesToText(0), "");
  EXPECT_EQ(FontStylesToText(15), "Bold|Italic|Underline|Strikeout");
  EXPECT_EQ(TextToFontStyles("Italic|Bold"), fsBold | fsItalic);
  EXPECT_EQ(TextToFontStyles("bold"), 0u); // case-sensitive
  // An unknown name is skipped, and the names after it still count.
  EXPECT_EQ(TextToFontStyles("Underline|x|Strikeout"), fsUnderline | fsStrikeout);
}

TEST(Numbers, RandomIntStaysInRange) {
  std::set<int> seen;
  // With 2000 draws, missing one of five values is practically impossible, so the size check below
  // does not fail by chance.
  for (int i = 0; i < 2000; ++i) {
    const int v = RandomInt(5);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 5);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(RandomInt(0), 0);
  EXPECT_EQ(RandomInt(-3), 0);
  EXPECT_EQ(IntMax(-1, 2), 2);
  EXPECT_EQ(IntMin(-1, 2), -1);
  EXPECT_FLOAT_EQ(FloatMax(0.5f, 0.25f), 0.5f);
}

} // namespace
