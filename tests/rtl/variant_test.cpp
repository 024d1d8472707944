/*
 * Pins how a Variant turns into text, numbers and booleans, and when two Variants count as equal.
 * Most checks convert a temporary directly; the number conversions run as a parameterized table,
 * so a new case there is one more row with its input, whether it converts, and the result.
 */
#include "rtl/variant.h"

#include <gtest/gtest.h>

namespace {

TEST(Variants, TextOfEveryKind) {
  EXPECT_EQ(Variant().ToString(), "");
  EXPECT_EQ(Variant::Null().ToString(), "");
  EXPECT_EQ(Variant(true).ToString(), "True");
  EXPECT_EQ(Variant(int32_t(-5)).ToString(), "-5");
  EXPECT_EQ(Variant(int64_t(1) << 40).ToString(), "1099511627776");
  EXPECT_EQ(Variant(0.5).ToString(), "0.5");
  // Narrow text is UTF-8 and wide text UTF-16, so U+00E4 is two bytes on one side and one unit on
  // the other.
  EXPECT_EQ(Variant(u"\u00E4").ToString(), "\xC3\xA4");
  EXPECT_EQ(Variant("\xC3\xA4").ToWideString(), u"\u00E4");
}

struct NumberCase {
  Variant in;
  bool ok;
  double value;
};
class VariantNumbers : public testing::TestWithParam<NumberCase> {};
TEST_P(VariantNumbers, ConvertWithoutThrowing) {
  // No row expects -99, so a conversion that reports success without writing d fails the
  // comparison.
  double d = -99;
  EXPECT_EQ(GetParam().in.TryToDouble(d), GetParam().ok);
  if (GetParam().ok)
    EXPECT_DOUBLE_EQ(d, GetParam().value);
  else
    EXPECT_EQ(GetParam().in.ToDouble(), 0.0);
}
INSTANTIATE_TEST_SUITE_P(
    Table, VariantNumbers,
    testing::Values(NumberCase{Variant(" 2.5 "), true, 2.5}, NumberCase{Variant("2,5"), false, 0},
                    NumberCase{Variant(true), true, -1}, NumberCase{Variant(int32_t(7)), true, 7},
                    NumberCase{Variant(), false, 0}, NumberCase{Variant::Null(), false, 0},
                    NumberCase{Variant(u"1e3"), true, 1000}));

TEST(Variants, BooleansAndIntegers) {
  EXPECT_TRUE(Variant("TRUE").ToBool());
  EXPECT_FALSE(Variant("false").ToBool());
  EXPECT_TRUE(Variant("2").ToBool());
  EXPECT_FALSE(Variant("yes").ToBool());
  // Halves round to the even neighbour: 2.5 gives 2, but 3.5 gives 4.
  EXPECT_EQ(Variant(2.5).ToInt(), 2);
  EXPECT_EQ(Variant(3.5).ToInt(), 4);
  EXPECT_EQ(Variant(int64_t(1) << 40).ToInt(), 0); // does not fit
  // A leading "$" marks hexadecimal, so "$10" is 16.
  EXPECT_EQ(Variant("$10").ToInt(), 16);
}

TEST(Variants, EqualityIsByKindAndValue) {
  EXPECT_EQ(Variant(int32_t(1)), Variant(int32_t(1)));
  EXPECT_NE(Variant(int32_t(1)), Variant(1.0));
  EXPECT_NE(Variant("a"), Variant(u"a"));
  EXPECT_EQ(Variant(Variant::Array{Variant(1), Variant("x")}),
            Variant(Variant::Array{Variant(1), Variant("x")}));
  EXPECT_EQ(Variant(Variant::Array{Variant(1)}).AsArray()->size(), 1u);
  EXPECT_EQ(Variant(5).AsArray(), nullptr);
}

} // namespace
