/*
 * Checks how floats, points, quaternions, tokens and colours turn into text and back. Tables feed
 * the parameterised fixtures, and plain tests cover results that need several calls. The number
 * conversions run through UnderBothLocales, since the decimal sign must stay a dot in each locale.
 * The readers fail differently: a float leaves its target alone, points and colours give zero, and
 * a quaternion keeps the parts read before the bad one.
 */
#include "scene3d/dv_color.h"
#include "scene3d/dv_text.h"
#include "tests/support/comma_locale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using testing_support::UnderBothLocales;

namespace {

struct FloatTextCase {
  float value;
  const char *text;
};
class FloatText : public testing::TestWithParam<FloatTextCase> {};
TEST_P(FloatText, WholeAsIntegersOthersWithSixDigits) {
  UnderBothLocales([] { EXPECT_EQ(dvFloatToStr(GetParam().value), GetParam().text); });
}
// Whole values keep all their digits only up to some size: 16777216 does, 1e15 does not. A value
// with a fraction is rounded to six significant digits, so 1234567.5 gives 1.23457E6. Negative
// zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatText,
    testing::Values(FloatTextCase{3, "3"}, FloatTextCase{-20, "-20"}, FloatTextCase{-0.5f, "-0.5"},
                    FloatTextCase{1.23456789f, "1.23457"}, FloatTextCase{0.000001f, "1E-6"},
                    FloatTextCase{0.0001f, "0.0001"}, FloatTextCase{1.5e-7f, "1.5E-7"},
                    FloatTextCase{123456.7f, "123457"}, FloatTextCase{1234567, "1234567"},
                    FloatTextCase{1234567.5f, "1.23457E6"}, FloatTextCase{16777216, "16777216"},
                    FloatTextCase{1e20f, "1E20"}, FloatTextCase{-1e15f, "-1E15"},
                    FloatTextCase{-0.0f, "0"}, FloatTextCase{NAN, "NAN"},
                    FloatTextCase{INFINITY, "INF"}, FloatTextCase{-INFINITY, "-INF"}));

struct FloatReadCase {
  const char *text;
  bool ok;
  float value;
};
class FloatRead : public testing::TestWithParam<FloatReadCase> {};
TEST_P(FloatRead, ReportsFailuresApartFromZero) {
  UnderBothLocales([] {
    // The 42 is a marker: a failed read must leave the caller's variable as it was.
    float value = 42;
    EXPECT_EQ(dvStrToFloat(GetParam().text, value), GetParam().ok) << GetParam().text;
    EXPECT_EQ(value, GetParam().ok ? GetParam().value : 42.0f) << GetParam().text;
  });
}
// Too small is no error but too large is: 1e-50 underflows to 0 and succeeds, while 1e39 exceeds
// the float range and is refused.
INSTANTIATE_TEST_SUITE_P(
    Table, FloatRead,
    testing::Values(FloatReadCase{"1.5", true, 1.5f}, FloatReadCase{" -2.5e2 ", true, -250},
                    FloatReadCase{"0", true, 0}, FloatReadCase{"+.5", true, 0.5f},
                    FloatReadCase{"1e-40", true, 1e-40f}, FloatReadCase{"1e-50", true, 0},
                    FloatReadCase{"1,5", false, 0}, FloatReadCase{"abc", false, 0},
                    FloatReadCase{"", false, 0}, FloatReadCase{"NAN", false, 0},
                    FloatReadCase{"inf", false, 0}, FloatReadCase{"1e39", false, 0},
                    FloatReadCase{"-3.5e38", false, 0}, FloatReadCase{"1.5x", false, 0},
                    FloatReadCase{"0x10", false, 0}));

struct PointTextCase {
  const char *text;
  TdvPoint point;
};
class PointText : public testing::TestWithParam<PointTextCase> {};
TEST_P(PointText, ReadsOrGivesZero) {
  UnderBothLocales([] { EXPECT_EQ(dvStringToPoint(GetParam().text), GetParam().point); });
}
INSTANTIATE_TEST_SUITE_P(
    Table, PointText,
    testing::Values(PointTextCase{"(1,2.5,-3)", {1, 2.5f, -3}},
                    PointTextCase{" ( 1 , 2.5 , -3 ) ", {1, 2.5f, -3}}, // blanks are trimmed
                    PointTextCase{"(1,a,3)", {}}, // a letter: all zero, also X read before it
                    PointTextCase{"1,2,3", {}},   // the opening parenthesis is required
                    PointTextCase{"(1,2)", {}}, PointTextCase{"", {}},
                    PointTextCase{"(1e-6,1E20,0)", {1e-6f, 1e20f, 0}}));

TEST(PointText, WritesWithoutBlanks) {
  UnderBothLocales([] {
    EXPECT_EQ(dvPointToString({1, 2.5f, -3}), "(1,2.5,-3)");
    EXPECT_EQ(dvPointToString({0.1f, 1e-6f, 1e20f}), "(0.1,1E-6,1E20)");
  });
}

// The fourth component inside the inner braces is not part of the text: the 7 is dropped on
// writing, and reading sets it to 0. With "(1,2,x,4)" reading stops at x, so the third component
// and the outer number keep their 9.
TEST(QuaternionText, WritesFourNumbersAndKeepsWhatWasReadBeforeAFailure) {
  UnderBothLocales([] {
    EXPECT_EQ(dvQuaternionToString({{0.5f, 0, -1, 7}, 1}), "(0.5,0,-1,1)");
    TdvQuaternion q{{9, 9, 9, 9}, 9};
    EXPECT_TRUE(dvStringToQuaternion("(0.5,0,-1,1)", q));
    EXPECT_EQ(q, (TdvQuaternion{{0.5f, 0, -1, 0}, 1}));
    q = {{9, 9, 9, 9}, 9};
    EXPECT_FALSE(dvStringToQuaternion("(1,2,x,4)", q));
    EXPECT_EQ(q, (TdvQuaternion{{1, 2, 9, 0}, 9}));
  });
}

// Positions count from 1 and each call moves them on. A run of separators counts as one, so the
// blanks and comma after 3.5 yield no empty token. A stop character is not consumed, hence the
// next call at 12 returns nothing.
TEST(ReadToken, CutsAtSeparatorsAndStops) {
  const std::string_view text = "12, 3.5  ,x;7";
  size_t position = 1;
  EXPECT_EQ(dvReadToken(position, text, " ,", ";"), "12");
  EXPECT_EQ(position, 5u); // past ", "
  EXPECT_EQ(dvReadToken(position, text, " ,", ";"), "3.5");
  EXPECT_EQ(dvReadToken(position, text, " ,", ";"), "x");
  EXPECT_EQ(position, 12u); // a stop stays
  EXPECT_EQ(dvReadToken(position, text, " ,", ";"), "");
  position = 99;
  EXPECT_EQ(dvReadToken(position, text, " ,", ""), "");
}

struct ColorTextCase {
  const char *text;
  TdvColor color;
};
class ColorText : public testing::TestWithParam<ColorTextCase> {};
TEST_P(ColorText, HexOrIntegerElseZero) {
  EXPECT_EQ(dvStrToColor(GetParam().text), GetParam().color) << GetParam().text;
}
// The integer -1 wraps to all bits set. Nine hex digits do not fit and give 0, which the caller
// can't tell from a real colour 0.
INSTANTIATE_TEST_SUITE_P(Table, ColorText,
                         testing::Values(ColorTextCase{"#FF303030", 0xFF303030},
                                         ColorTextCase{"#ff303030", 0xFF303030},
                                         ColorTextCase{"$7F00FF00", 0x7F00FF00},
                                         ColorTextCase{"255", 255}, ColorTextCase{"-1", 0xFFFFFFFF},
                                         ColorTextCase{"red", 0},         // no names
                                         ColorTextCase{"255,0,0,255", 0}, // no comma form
                                         ColorTextCase{"#1FFFFFFFF", 0}, ColorTextCase{"", 0}));

TEST(ColorText, WritesEightUpperCaseDigits) {
  EXPECT_EQ(dvColorToStr(0xFF303030), "#FF303030");
  EXPECT_EQ(dvColorToStr(0x0000ab), "#000000AB");
}

} // namespace
