/*
 * Checks the conversions between UTF-8 and UTF-16, on sound text in both directions and on
 * malformed input. What cannot be decoded turns into U+FFFD instead of stopping the conversion,
 * and the text around it survives.
 */
#include "rtl/wide_string.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Conversion, RoundTripsEveryPlane) {
  const std::string text = "A\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80"; // A é 中 😀
  const WideString wide = Utf8ToWide(text);
  // The last character, U+1F600, needs a surrogate pair: less 0x10000 it is 0xF600, whose upper
  // ten bits give 0xD83D and lower ten 0xDE00.
  EXPECT_EQ(wide, (WideString{u'A', 0xE9, 0x4E2D, 0xD83D, 0xDE00}));
  EXPECT_EQ(WideToUtf8(wide), text);
}

struct Malformed {
  const char *bytes;
  WideString expected;
};
class Utf8Malformed : public testing::TestWithParam<Malformed> {};
TEST_P(Utf8Malformed, BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide(GetParam().bytes), GetParam().expected);
}
// A malformed sequence yields one replacement, not one per byte. The first literal is split
// because "b" is a hex digit and would otherwise join the \x80 escape.
INSTANTIATE_TEST_SUITE_P(Bytes, Utf8Malformed,
                         testing::Values(Malformed{"a\x80"
                                                   "b",
                                                   u"a\uFFFDb"},               // stray continuation
                                         Malformed{"\xC0\xAF", u"\uFFFD"},     // overlong "/"
                                         Malformed{"\xED\xA0\x80", u"\uFFFD"}, // encoded surrogate
                                         Malformed{"\xE4\xB8", u"\uFFFD"}, // truncated at the end
                                         Malformed{"\xF4\x90\x80\x80",
                                                   u"\uFFFD"}, // beyond U+10FFFF
                                         Malformed{"\xFF"
                                                   "x",
                                                   u"\uFFFDx"}));

TEST(Utf8Conversion, LoneSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(WideToUtf8(WideString{u'a', 0xD800, u'b', 0xDC00}), "a\xEF\xBF\xBD"
                                                                "b\xEF\xBF\xBD");
}

} // namespace
