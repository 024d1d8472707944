/*
 * Checks the conversions between numbers and text, and the rounding of doubles to 64-bit integers,
 * against exact expected results. Tables drive the rounding and general float text cases; plain
 * tests cover fixed decimals, integers and parsing. The parsing tests put a known value in the
 * output variable before a run of bad inputs, then check that it survived them.
 */
#include "rtl/numbers.h"
#include "tests/support/comma_locale.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

struct RoundCase {
  double in;
  int64_t round, trunc;
};
class Rounding : public testing::TestWithParam<RoundCase> {};
TEST_P(Rounding, HalvesGoToEvenAndTruncCutsTowardZero) {
  EXPECT_EQ(Round(GetParam().in), GetParam().round) << GetParam().in;
  EXPECT_EQ(Trunc(GetParam().in), GetParam().trunc) << GetParam().in;
}
// Results that do not fit are clamped: 1e300 gives INT64_MAX and -1e300 gives INT64_MIN, while NAN
// gives 0. 2.5 and 42.5 go down to the even neighbour, 1.5 goes up to 2.
INSTANTIATE_TEST_SUITE_P(
    Table, Rounding,
    testing::Values(RoundCase{0.5, 0, 0}, RoundCase{1.5, 2, 1}, RoundCase{2.5, 2, 2},
                    RoundCase{-0.5, 0, 0}, RoundCase{-1.5, -2, -1}, RoundCase{-2.5, -2, -2},
                    RoundCase{42.5, 42, 42}, RoundCase{2.4999, 2, 2}, RoundCase{-2.7, -3, -2},
                    RoundCase{1e300, INT64_MAX, INT64_MAX}, RoundCase{-1e300, INT64_MIN, INT64_MIN},
                    RoundCase{NAN, 0, 0}));

struct FloatTextCase {
  double value;
  const char *text;
};
class FloatText : public testing::TestWithParam<FloatTextCase> {};
TEST_P(FloatText, GeneralFormatWith15Digits) {
  testing_support::UnderBothLocales(
      [] { EXPECT_EQ(FloatToStr(GetParam().value), GetParam().text); });
}
INSTANTIATE_TEST_SUITE_P(
    Table, FloatText,
    testing::Values(FloatTextCase{0, "0"}, FloatTextCase{1.5, "1.5"}, FloatTextCase{-2, "-2"},
                    FloatTextCase{0.1, "0.1"},
                    FloatTextCase{static_cast<double>(0.6f), "0.600000023841858"},
                    FloatTextCase{static_cast<double>(0.2f), "0.200000002980232"},
                    FloatTextCase{123456789012345.0, "123456789012345"},
                    FloatTextCase{1e15, "1E15"}, FloatTextCase{1.25e20, "1.25E20"},
                    FloatTextCase{0.0001, "0.0001"}, FloatTextCase{0.00001, "1E-5"},
                    FloatTextCase{0.000001, "1E-6"}, FloatTextCase{-3.5e-7, "-3.5E-7"},
                    FloatTextCase{1.0 / 3, "0.333333333333333"}, FloatTextCase{INFINITY, "INF"},
                    FloatTextCase{NAN, "NAN"}));

TEST(FloatText, FixedDecimalsAndLocaleIndependence) {
  testing_support::ScopedCommaLocale comma; // a comma locale must change nothing
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(FloatToStrFixed(2.5, 3), "2.500");
  // A value that rounds to zero loses its minus sign.
  EXPECT_EQ(FloatToStrFixed(-0.0001, 3), "0.000");
  EXPECT_EQ(FloatToStrFixed(1234.5678, 1), "1234.6");
  EXPECT_EQ(FloatToStr(1.5), "1.5");
  double parsed = 0;
  EXPECT_TRUE(TryStrToFloat(" 1.25 ", parsed));
  EXPECT_DOUBLE_EQ(parsed, 1.25);
  EXPECT_FALSE(TryStrToFloat("1,25", parsed));
}

TEST(IntText, WritesAndReadsEveryForm) {
  EXPECT_EQ(IntToStr(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(IntToHex(0xA060, 8), "0000A060");
  // The second argument is a minimum width: nine digits come out whole although two were asked
  // for.
  EXPECT_EQ(IntToHex(0x1ABCDEF12ull, 2), "1ABCDEF12");
  int32_t v = 7;
  EXPECT_TRUE(TryStrToInt("  -42", v));
  EXPECT_EQ(v, -42);
  EXPECT_TRUE(TryStrToInt("$FF", v));
  EXPECT_EQ(v, 255);
  EXPECT_TRUE(TryStrToInt("0x10", v));
  EXPECT_EQ(v, 16);
  EXPECT_TRUE(TryStrToInt("-2147483648", v));
  EXPECT_EQ(v, INT32_MIN);
  v = 7;
  // Leading blanks pass, as in "  -42" above, but a trailing one fails. 2147483648 is one more
  // than INT32_MAX.
  for (const char *bad : {"", " ", "12 ", "2147483648", "1.5", "x1", "--1", "$", "0x"})
    EXPECT_FALSE(TryStrToInt(bad, v)) << bad;
  EXPECT_EQ(v, 7);
  EXPECT_EQ(StrToIntDef("abc", 60), 60);
  int64_t big = 0;
  EXPECT_TRUE(TryStrToInt64(u"9223372036854775807", big));
  EXPECT_EQ(big, INT64_MAX);
  EXPECT_FALSE(TryStrToInt(WideStringView(u"\uFF11"), v)); // full-width digit
}

TEST(FloatParsing, AcceptsNumbersOnly) {
  double v = 0;
  EXPECT_TRUE(TryStrToFloat("-1.5e3", v));
  EXPECT_DOUBLE_EQ(v, -1500);
  EXPECT_TRUE(TryStrToFloat("+.5", v));
  EXPECT_DOUBLE_EQ(v, 0.5);
  // A number too small for a double reads as 0, whereas one too large, such as 1e999 below, is
  // refused.
  EXPECT_TRUE(TryStrToFloat("1e-400", v));
  EXPECT_EQ(v, 0);
  v = 9;
  for (const char *bad : {"", "1,5", "inf", "nan", "1e999", "0x1p3", "1.5x", "-", "e5"})
    EXPECT_FALSE(TryStrToFloat(bad, v)) << bad;
  EXPECT_EQ(v, 9);
  EXPECT_DOUBLE_EQ(StrToFloatDef("bad", 0.25), 0.25);
}

} // namespace
