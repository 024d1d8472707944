/*
 * Checks the text forms of floats, points and rectangles in both directions, along with a token
 * cutter and the minimum and maximum helpers. Number text must use a dot whatever the locale,
 * because the comma already separates coordinates. Unreadable numbers become 0 without an error,
 * so a caller cannot tell bad text from a real zero.
 */
#include "tests/support/comma_locale.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_numbers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FloatTextCase {
  float value;
  const char *text;
};

class FloatText : public testing::TestWithParam<FloatTextCase> {};

TEST_P(FloatText, WholeWithoutDecimalsOthersWithThree) {
  testing_support::UnderBothLocales(
      [] { EXPECT_EQ(plFloatToStr(GetParam().value), GetParam().text); });
}

// 1e10 checks that whole values beyond 32 bits print in full. 123456.7f prints .703 because the
// nearest float is 123456.703125. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    Values, FloatText,
    testing::Values(FloatTextCase{2.0f, "2"}, FloatTextCase{-15.0f, "-15"},
                    FloatTextCase{0.0f, "0"}, FloatTextCase{-0.0f, "0"},
                    FloatTextCase{0.1f, "0.100"}, FloatTextCase{-1.25f, "-1.250"},
                    FloatTextCase{1.5f, "1.500"}, FloatTextCase{0.25f, "0.250"},
                    FloatTextCase{0.0625f, "0.062"}, // an exact half goes to the even digit
                    FloatTextCase{0.1875f, "0.188"}, // likewise, upwards
                    FloatTextCase{0.0005f, "0.001"}, // not exactly half in binary: above it
                    FloatTextCase{1e10f, "10000000000"}, FloatTextCase{123456.7f, "123456.703"},
                    FloatTextCase{NAN, "NAN"}, FloatTextCase{INFINITY, "INF"}));

TEST(FloatText, IgnoresTheLocale) {
  testing_support::ScopedCommaLocale comma;
  // Fails when no comma locale could be set, since the checks below would otherwise pass without
  // testing anything.
  ASSERT_TRUE(comma.Active());
  EXPECT_EQ(plFloatToStr(1.5f), "1.500");
  EXPECT_FLOAT_EQ(plStrToFloat("1.5"), 1.5f);
  // The text has to be a number as a whole: "1,5" gives 0, not the leading 1.
  EXPECT_EQ(plStrToFloat("1,5"), 0.0f);
  EXPECT_EQ(plPointToString({1.5f, -2}), "(1.500,-2)");
  EXPECT_EQ(plStringToPoint("(1.5,-2)"), (TkpPoint{1.5f, -2}));
}

TEST(FloatText, ReadsNumbersAndZeroForTheRest) {
  EXPECT_FLOAT_EQ(plStrToFloat("1.5"), 1.5f);
  EXPECT_FLOAT_EQ(plStrToFloat(" -2.5e2 "), -250.0f);
  EXPECT_FLOAT_EQ(plStrToFloat("1e-2"), 0.01f);
  EXPECT_EQ(plStrToFloat("1,5"), 0.0f);
  EXPECT_EQ(plStrToFloat("abc"), 0.0f);
  EXPECT_EQ(plStrToFloat(""), 0.0f);
  EXPECT_EQ(plStrToFloat("1e39"), 0.0f); // beyond a single
  EXPECT_EQ(plStrToFloat("nan"), 0.0f);
}

TEST(FetchToken, CutsAtSeparatorsAndKeepsStops) {
  std::string text = " IsMouseOver = true ; IsPressed=false", token;
  // A separator is consumed along with the blanks around it. A stop character, as in the next
  // call, stays at the front of the remaining text, so the caller has to step over it. With
  // neither given, the rest is taken whole.
  FetchToken(text, ";", "", token);
  EXPECT_EQ(token, "IsMouseOver = true");
  EXPECT_EQ(text, "IsPressed=false");
  FetchToken(text, "", "=", token);
  EXPECT_EQ(token, "IsPressed");
  EXPECT_EQ(text, "=false");
  FetchToken(text, "", "", token);
  EXPECT_EQ(token, "=false");
  EXPECT_EQ(text, "");
}

struct PointTextCase {
  const char *text;
  TkpPoint point;
};

class PointText : public testing::TestWithParam<PointTextCase> {};

TEST_P(PointText, Reads) {
  testing_support::UnderBothLocales(
      [] { EXPECT_EQ(plStringToPoint(GetParam().text), GetParam().point); });
}

// An unreadable or absent coordinate becomes 0 without spoiling the other one, as "(x,1)" and
// "(1)" show.
INSTANTIATE_TEST_SUITE_P(
    Forms, PointText,
    testing::Values(PointTextCase{"(10,20)", {10, 20}}, PointTextCase{"( 1.5 , -2 )", {1.5f, -2}},
                    PointTextCase{"(0.250,0.500)", {0.25f, 0.5f}},
                    PointTextCase{"5,6", {6, 0}}, // without "(" the first number is lost
                    PointTextCase{"(x,1)", {0, 1}}, PointTextCase{"", {0, 0}},
                    PointTextCase{"(1)", {1, 0}}));

TEST(GeometryText, WritesWithoutBlanksAndRoundTrips) {
  EXPECT_EQ(plPointToString({10, 20}), "(10,20)");
  EXPECT_EQ(plPointToString({0.25f, 0.5f}), "(0.250,0.500)");
  EXPECT_EQ(plRectToString({2, 2, 2, 2}), "(2,2,2,2)");
  // The round trip is exact because these values need no more than three decimals; 0.0625 would
  // come back as 0.062.
  EXPECT_EQ(plRectToString({-1.5f, 0, 100, 50.125f}), "(-1.500,0,100,50.125)");
  EXPECT_EQ(plStringToRect("(-1.500,0,100,50.125)"), (TkpRect{-1.5f, 0, 100, 50.125f}));
  EXPECT_EQ(plStringToRect("(5,6)"), (TkpRect{5, 6, 0, 0}));
  EXPECT_EQ(plStringToRect("garbage"), (TkpRect{}));
}

TEST(MinMax, PrefersTheFirstOnATie) {
  EXPECT_EQ(plMaxFloat(1, 2), 2);
  EXPECT_EQ(plMinFloat(1, 2), 1);
  // The two zeros compare equal, so EXPECT_EQ could not show which argument was returned; the sign
  // bit can.
  EXPECT_TRUE(std::signbit(plMaxFloat(-0.0f, 0.0f)));
  // The order of arguments is value, low, high.
  EXPECT_EQ(plMinMax(5, 0, 3), 3);
  EXPECT_EQ(plMinMax(-5, 0, 3), 0);
  EXPECT_EQ(plMinMax(2, 0, 3), 2);
}

} // namespace
