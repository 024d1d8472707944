/*
 * Checks how text from outside the program becomes well-formed UTF-16 and back: bytes in UTF-8 or
 * Latin-1, wide text, and file URI lists. Broken input isn't an error for the text functions,
 * which drop NULs and put U+FFFD where a sequence is bad. The URI functions instead leave out an
 * entry they can't turn into a local path. Two tables drive the UTF-8 and URI cases, and single
 * tests cover the caps and the round trip.
 */
#include "platform/foreign_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

struct Utf8Case {
  std::string in;
  // Counted in UTF-16 units of the output: "a" and an emoji need 3, so a cap of 2 leaves just the
  // "a".
  size_t cap;
  WideString out;
};
class CleanUtf8 : public testing::TestWithParam<Utf8Case> {};
TEST_P(CleanUtf8, ReplacesDropsAndCaps) {
  EXPECT_EQ(plat::clean_foreign_utf8(GetParam().in, GetParam().cap), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    ForeignText, CleanUtf8,
    testing::Values(Utf8Case{"plain", 100, u"plain"},
                    Utf8Case{"a\0b\0"s, 100, u"ab"},                      // NULs dropped
                    Utf8Case{"\xC3\xA9t\xC3\xA9", 100, u"\u00E9t\u00E9"}, // UTF-8 decoded
                    Utf8Case{"x\xFFy", 100, u"x\uFFFDy"},                 // a stray byte
                    Utf8Case{"\xED\xA0\x80", 100, u"\uFFFD"},   // an encoded lone surrogate
                    Utf8Case{"\xC0\xAF", 100, u"\uFFFD"},       // an overlong slash
                    Utf8Case{"abc\xE2\x82", 100, u"abc\uFFFD"}, // cut in a sequence
                    Utf8Case{"abcdef", 3, u"abc"},              // capped
                    // A cap in the middle of a pair keeps neither half.
                    Utf8Case{"a\xF0\x9F\x98\x80", 2, u"a"},
                    Utf8Case{"a\xF0\x9F\x98\x80", 3, u"a\U0001F600"}));

// The lone halves at 0xD800, 0xDC00 and the final 0xD83D each become U+FFFD, the NUL vanishes and
// the pair 0xD83D 0xDE00 stays, so eight units give seven.
TEST(ForeignText, WideTextLosesLoneSurrogatesAndNuls) {
  const WideString in = {u'a', 0xD800, u'b', 0, 0xDC00, 0xD83D, 0xDE00, 0xD83D};
  EXPECT_EQ(plat::clean_foreign_wide(in),
            (WideString{u'a', 0xFFFD, u'b', 0xFFFD, 0xD83D, 0xDE00, 0xFFFD}));
  EXPECT_EQ(plat::clean_foreign_wide(u"abcdef", 4), u"abcd");
}

TEST(ForeignText, Latin1BothWays) {
  EXPECT_EQ(plat::clean_foreign_latin1("caf\xE9\0!"s), u"caf\u00E9!");
  // What Latin-1 can't hold becomes one question mark per character, so the emoji's two units give
  // a single "?".
  EXPECT_EQ(plat::wide_to_latin1(u"caf\u00E9 \u20AC \U0001F600"), "caf\xE9 ? ?");
}

struct UriCase {
  std::string list;
  std::vector<WideString> files;
};
class UriList : public testing::TestWithParam<UriCase> {};
// Entries that are refused leave no gap or empty string in the result.
TEST_P(UriList, GivesLocalPathsOnly) {
  EXPECT_EQ(plat::files_from_uri_list(GetParam().list), GetParam().files);
}
INSTANTIATE_TEST_SUITE_P(
    ForeignText, UriList,
    testing::Values(
        UriCase{"file:///home/a/b.txt\r\nfile:///tmp/c%20d\r\n", {u"/home/a/b.txt", u"/tmp/c d"}},
        UriCase{"# a comment\nfile://localhost/etc/hosts\n", {u"/etc/hosts"}},
        UriCase{"file:/tmp/x\n", {u"/tmp/x"}},             // no authority
        UriCase{"FILE:///tmp/%C3%A9\n", {u"/tmp/\u00E9"}}, // scheme ignores case
        UriCase{"http://example.com/x\nfile://elsewhere.invalid/tmp/y\n", {}}, // not local
        UriCase{"file:///tmp/a%00b\n", {}},                                    // a NUL in the path
        UriCase{"file:///tmp/%FF\n", {}},                                      // not UTF-8
        UriCase{"file:///tmp/%4\nfile:///tmp/%zz\n", {}},                      // broken escapes
        UriCase{"file://relative\n", {}}, UriCase{"  file:///tmp/z  \r\n\r\n", {u"/tmp/z"}}));

TEST(ForeignText, UriListsAreCapped) {
  std::string list;
  for (int i = 0; i < 10; ++i)
    list += "file:///tmp/" + std::to_string(i) + "\n";
  EXPECT_EQ(plat::files_from_uri_list(list, 3).size(), 3u);
  // With its leading slash the path is one byte longer than kMaxPathBytes. It is left out, not cut
  // short.
  const std::string long_path = "file:///" + std::string(plat::kMaxPathBytes, 'a') + "\n";
  EXPECT_TRUE(plat::files_from_uri_list(long_path).empty());
}

TEST(ForeignText, FileUrisRoundTrip) {
  // The percent sign, "#" and "?" have a meaning of their own in a URI, so they must be escaped
  // for the path to come back whole.
  const WideString path = u"/tmp/a b/%c\u00E9#?.txt";
  const std::string uri = plat::file_uri_from_path(path);
  EXPECT_EQ(uri, "file:///tmp/a%20b/%25c%C3%A9%23%3F.txt");
  EXPECT_EQ(plat::files_from_uri_list(uri), (std::vector<WideString>{path}));
}

} // namespace
