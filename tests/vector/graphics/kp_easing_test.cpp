/*
 * Checks the easing curves that animations use to move a value from b to b + c over a duration d.
 * Every kind is run in every direction for the rules they share: exact ends and an exact middle
 * for in-out. A table then fixes the shape of single curves halfway through, and separate tests
 * cover the kinds that leave the range or take extra parameters. Out-of-range input must give 0,
 * and the enumerations must keep their size and names.
 */
#include "vector/graphics/kp_easing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// A kind missing from this list is not covered by the shared tests, so a new one has to be added
// here by hand.
const TkpInterpolationType kKinds[] = {
    plInterpolationLinear,      plInterpolationQuadratic, plInterpolationCubic,
    plInterpolationQuartic,     plInterpolationQuintic,   plInterpolationSinusoidal,
    plInterpolationExponential, plInterpolationCircular,  plInterpolationElastic,
    plInterpolationBack,        plInterpolationBounce};
const TkpAnimationType kDirections[] = {plAnimationIn, plAnimationOut, plAnimationInOut};

struct Curve {
  TkpInterpolationType kind;
  TkpAnimationType direction;
};

// Test names may not hold spaces or signs and must be unique, so the two numbers are joined with
// words; bounce, for example, starts with Kind10.
std::string CurveName(const testing::TestParamInfo<Curve> &info) {
  return "Kind" + std::to_string(info.param.kind) + "Dir" + std::to_string(info.param.direction);
}

// 11 kinds in 3 directions give 33 curves.
std::vector<Curve> AllCurves() {
  std::vector<Curve> curves;
  for (auto kind : kKinds)
    for (auto direction : kDirections)
      curves.push_back({kind, direction});
  return curves;
}

class Easing : public testing::TestWithParam<Curve> {};

// The ends are compared exactly, without a tolerance, so an animation lands on its final value and
// not a rounding error beside it. Negative changes and durations other than 1 are included.
TEST_P(Easing, StartsAtBAndEndsExactlyAtBPlusC) {
  const Curve curve = GetParam();
  for (double b : {0.0, 10.0, -3.5})
    for (double c : {1.0, 250.0, -40.0})
      for (double d : {1.0, 0.2, 3.0}) {
        EXPECT_EQ(plInterpolateByType(curve.kind, 0, b, c, d, curve.direction), b);
        EXPECT_EQ(plInterpolateByType(curve.kind, d, b, c, d, curve.direction), b + c)
            << "b=" << b << " c=" << c << " d=" << d;
      }
}

TEST_P(Easing, InOutPassesExactlyThroughTheMiddle) {
  const Curve curve = GetParam();
  // The other directions need not pass through the middle, so they end here and count as passed.
  if (curve.direction != plAnimationInOut)
    return;
  // For a change of 250 the middle is 10 + 125 = 135, again exactly.
  for (double c : {1.0, 250.0, -40.0})
    EXPECT_EQ(plInterpolateByType(curve.kind, 0.5, 10, c, 1, curve.direction), 10 + c / 2);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, Easing, testing::ValuesIn(AllCurves()), CurveName);

struct MidCase {
  TkpInterpolationType kind;
  TkpAnimationType direction;
  double value; // at t = d / 2 with b = 0, c = 1
};

class EasingMidpoint : public testing::TestWithParam<MidCase> {};

TEST_P(EasingMidpoint, MatchesTheCurve) {
  const MidCase m = GetParam();
  // Uses time 1 of 2 instead of 0.5 of 1, so a curve that forgets to divide by the duration fails.
  EXPECT_NEAR(plInterpolateByType(m.kind, 1, 0, 1, 2, m.direction), m.value, 1e-12);
}

// For a kind listed both ways, out is 1 minus in, as with 0.25 and 0.75 for quadratic. Exponential
// is 2 to the power 10 * (0.5 - 1), which is 1/32. Back is already below its start here, at about
// -0.088. Bounce out is in its second arc, centred on 1.5 / 2.75, and gives 0.765625.
INSTANTIATE_TEST_SUITE_P(
    Curves, EasingMidpoint,
    testing::Values(MidCase{plInterpolationLinear, plAnimationIn, 0.5},
                    MidCase{plInterpolationQuadratic, plAnimationIn, 0.25},
                    MidCase{plInterpolationQuadratic, plAnimationOut, 0.75},
                    MidCase{plInterpolationCubic, plAnimationIn, 0.125},
                    MidCase{plInterpolationCubic, plAnimationOut, 0.875},
                    MidCase{plInterpolationQuartic, plAnimationIn, 0.0625},
                    MidCase{plInterpolationQuartic, plAnimationOut, 0.9375},
                    MidCase{plInterpolationQuintic, plAnimationIn, 0.03125},
                    MidCase{plInterpolationQuintic, plAnimationOut, 0.96875},
                    MidCase{plInterpolationSinusoidal, plAnimationIn, 1 - M_SQRT1_2},
                    MidCase{plInterpolationSinusoidal, plAnimationOut, M_SQRT1_2},
                    MidCase{plInterpolationExponential, plAnimationIn, 1.0 / 32},
                    MidCase{plInterpolationExponential, plAnimationOut, 1 - 1.0 / 32},
                    MidCase{plInterpolationCircular, plAnimationIn, 1 - std::sqrt(0.75)},
                    MidCase{plInterpolationCircular, plAnimationOut, std::sqrt(0.75)},
                    MidCase{plInterpolationBack, plAnimationIn,
                            0.125 * (2.70158 * 0.5 - 1.70158) * 2},
                    MidCase{plInterpolationBounce, plAnimationOut,
                            7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75},
                    MidCase{plInterpolationBounce, plAnimationIn,
                            1 - (7.5625 * (0.5 - 1.5 / 2.75) * (0.5 - 1.5 / 2.75) + 0.75)}));

TEST(Bounce, OutNeverPassesItsEndAndTouchesItFourTimes) {
  for (int i = 0; i <= 10000; ++i) {
    const double t = i / 10000.0;
    // The end is 5 + 2 = 7; the limit has no tolerance, so not even a rounding error may pass it.
    EXPECT_LE(plInterpolateBounce(t, 5, 2, 1, plAnimationOut), 7.0) << t;
  }
  // These are the times where one arc meets the next, plus the end itself.
  for (double touch : {1 / 2.75, 2 / 2.75, 2.5 / 2.75, 1.0})
    EXPECT_NEAR(plInterpolateBounce(touch, 0, 1, 1, plAnimationOut), 1.0, 1e-12) << touch;
}

TEST(Back, DipsBelowTheStartGoingIn) {
  // Starts at the curve's own start value, so only a real dip can lower it.
  double lowest = 0;
  for (int i = 0; i <= 1000; ++i)
    lowest = std::min(lowest, plInterpolateBack(i / 1000.0, 0, 1, 1, 0, plAnimationIn));
  // An overshoot of 0 selects the default, which dips by a tenth of the change.
  EXPECT_NEAR(lowest, -0.1, 0.001);
  // An explicit overshoot replaces the default.
  EXPECT_NE(plInterpolateBack(0.3, 0, 1, 1, 3, plAnimationIn),
            plInterpolateBack(0.3, 0, 1, 1, 0, plAnimationIn));
}

TEST(Elastic, AmplitudeAndPeriodDefaults) {
  // An amplitude above |c| is used as given, so the curve overshoots further.
  const double plain = plInterpolateElastic(0.9, 0, 1, 1, 0, 0, plAnimationIn);
  // The two arguments before the direction are amplitude and period; 0 leaves either at its
  // default.
  const double strong = plInterpolateElastic(0.9, 0, 1, 1, 3, 0, plAnimationIn);
  EXPECT_GT(std::fabs(strong), std::fabs(plain));
  // With a duration of 1, a period of 0 acts like 0.3.
  EXPECT_EQ(plInterpolateElastic(0.5, 0, 1, 1, 0, 0.3, plAnimationOut),
            plInterpolateElastic(0.5, 0, 1, 1, 0, 0, plAnimationOut));
}

TEST(Easing, BadInputGivesZero) {
  // The start value is 1 here, so 0 shows that bad input does not fall back to the start.
  EXPECT_EQ(plInterpolateQuad(0.5, 1, 1, 1, static_cast<TkpAnimationType>(3)), 0);
  EXPECT_EQ(plInterpolateBounce(0.5, 1, 1, 1, static_cast<TkpAnimationType>(-1)), 0);
  // A duration of 0 must not lead to a division by zero.
  EXPECT_EQ(plInterpolateLinear(0.5, 1, 1, 0), 0);
  // At twice the duration the root would be of 1 - 4 = -3, which has no real value.
  EXPECT_EQ(plInterpolateCirc(2, 0, 1, 1, plAnimationIn), 0); // beyond the end: no root
  EXPECT_EQ(plInterpolateByType(static_cast<TkpInterpolationType>(42), 0.5, 1, 1, 1, plAnimationIn),
            0);
  // These two take start and stop instead of start and change: 2 + (4 - 2) * 0.25 = 2.5.
  EXPECT_FLOAT_EQ(plInterpolateSingle(2, 4, 0.25f), 2.5f);
  // Goes the whole way round through 180, although 0 and 360 are the same direction.
  EXPECT_FLOAT_EQ(plInterpolateRotation(0, 360, 0.5f), 180);
}

} // namespace

namespace {

// The animations publish both by their value names.
TEST(EasingEnumerations, AreFourBytesWithTheirValueNames) {
  // Checked while compiling, so a change in size stops the build.
  static_assert(sizeof(TkpAnimationType) == 4 && sizeof(TkpInterpolationType) == 4);
  // The value passed only selects the enumeration; any other of its values would do.
  const TEnumInfo &directions = TamselEnumInfo(plAnimationIn);
  EXPECT_EQ(directions.Count(), 3);
  EXPECT_EQ(directions.Name(plAnimationInOut), "plAnimationInOut");
  const TEnumInfo &kinds = TamselEnumInfo(plInterpolationLinear);
  EXPECT_EQ(kinds.Count(), 11);
  // Values count from 0, so the last of the 11 is 10; inserting a kind earlier would shift it.
  EXPECT_EQ(kinds.Value("plInterpolationBounce"), 10);
  EXPECT_EQ(kinds.Name(plInterpolationSinusoidal), "plInterpolationSinusoidal");
}

} // namespace
