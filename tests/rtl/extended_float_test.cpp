#include "rtl/extended_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace {

TExtended80 Ext(uint16_t sign_exponent, uint64_t mantissa) { return {mantissa, sign_exponent}; }

uint64_t Bits(double d) { return std::bit_cast<uint64_t>(d); }
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

struct ConversionCase {
  const char *name;
  double value;
  TExtended80 extended;
};
class DoubleExtended : public testing::TestWithParam<ConversionCase> {};
TEST_P(DoubleExtended, ConvertsExactlyBothWays) {
  const ConversionCase &c = GetParam();
  EXPECT_EQ(DoubleToExtended(c.value), c.extended) << c.name;
  EXPECT_EQ(Bits(ExtendedToDouble(c.extended)), Bits(c.value)) << c.name;
  uint8_t bytes[10];
  StoreExtended(c.extended, bytes);
  EXPECT_EQ(LoadExtended(bytes), c.extended);
}
INSTANTIATE_TEST_SUITE_P(
    Table, DoubleExtended,
    testing::Values(ConversionCase{"zero", 0.0, Ext(0, 0)},
                    ConversionCase{"minus zero", -0.0, Ext(0x8000, 0)},
                    ConversionCase{"one", 1.0, Ext(0x3FFF, 0x8000000000000000)},
                    ConversionCase{"minus two", -2.0, Ext(0xC000, 0x8000000000000000)},
                    ConversionCase{"tenth", 0.1, Ext(0x3FFB, 0xCCCCCCCCCCCCD000)},
                    ConversionCase{"denormal 1e-310", 1e-310, Ext(0x3BF9, 0x93445B8731580000)},
                    ConversionCase{"least denormal", 4.9406564584124654e-324,
                                   Ext(0x3BCD, 0x8000000000000000)},
                    ConversionCase{"max", DBL_MAX, Ext(0x43FE, 0xFFFFFFFFFFFFF800)},
                    ConversionCase{"infinity", INFINITY, Ext(0x7FFF, 0x8000000000000000)},
                    ConversionCase{"minus infinity", -INFINITY, Ext(0xFFFF, 0x8000000000000000)},
                    ConversionCase{"quiet NaN", std::numeric_limits<double>::quiet_NaN(),
                                   Ext(0x7FFF, 0xC000000000000000)}));

TEST(ExtendedNarrowing, RoundsToNearestEven) {
  const uint64_t one = 0x8000000000000000;
  // 1 + 2^-53 is halfway between 1 and the next double: ties go to even (1).
  EXPECT_EQ(ExtendedToDouble(Ext(0x3FFF, one | 0x400)), 1.0);
  // Just above the halfway point rounds up.
  EXPECT_EQ(ExtendedToDouble(Ext(0x3FFF, one | 0x401)), 1.0 + DBL_EPSILON);
  // Halfway above an odd last bit rounds up to even.
  EXPECT_EQ(ExtendedToDouble(Ext(0x3FFF, one | 0xC00)), 1.0 + 2 * DBL_EPSILON);
  // All ones rounds up into the next power of two.
  EXPECT_EQ(ExtendedToDouble(Ext(0x3FFF, ~uint64_t{0})), 2.0);
  // Beyond double's range: infinity; the largest extended as well.
  EXPECT_EQ(ExtendedToDouble(Ext(0x7FFE, ~uint64_t{0})), INFINITY);
  EXPECT_EQ(ExtendedToDouble(Ext(0xC400, one)), -INFINITY);
  // Far below the least denormal: zero with the sign kept.
  EXPECT_EQ(Bits(ExtendedToDouble(Ext(0x8001, one))), Bits(-0.0));
  // Half of the least denormal ties to zero; a hair above it rounds to the denormal.
  EXPECT_EQ(ExtendedToDouble(Ext(0x3BCC, one)), 0.0);
  EXPECT_EQ(ExtendedToDouble(Ext(0x3BCC, one | 1)), 4.9406564584124654e-324);
  // Extended denormals are far below double's: zero.
  EXPECT_EQ(ExtendedToDouble(Ext(0, 1)), 0.0);
}

TEST(ExtendedNarrowing, ToSingleRoundsOnceFromTheExtendedValue) {
  // 1 + 2^-24 + 2^-60: via double it would round to 1 + 2^-24 (a single tie, then to even:
  // 1); rounded once it is above the single halfway point and goes up.
  const TExtended80 x = Ext(0x3FFF, 0x8000000000000000 | (uint64_t{1} << 39) | (uint64_t{1} << 3));
  EXPECT_EQ(static_cast<float>(ExtendedToDouble(x)), 1.0f);
  EXPECT_EQ(ExtendedToSingle(x), 1.0f + FLT_EPSILON);
  EXPECT_EQ(ExtendedToSingle(DoubleToExtended(0.1)), 0.1f);
  EXPECT_EQ(ExtendedToSingle(DoubleToExtended(1e39)), INFINITY);
  EXPECT_EQ(ExtendedToSingle(DoubleToExtended(1e-46)), 0.0f);
  EXPECT_EQ(ExtendedToSingle(DoubleToExtended(1e-45)), std::numeric_limits<float>::denorm_min());
  EXPECT_EQ(ExtendedToSingle(DoubleToExtended(FLT_MAX)), FLT_MAX);
  EXPECT_TRUE(std::isnan(ExtendedToSingle(DoubleToExtended(NAN))));
}

TEST(ExtendedNarrowing, InvalidEncodingsGiveNaN) {
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0x3FFF, 0x4000000000000000)))); // unnormal
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0x7FFF, 0))));                  // pseudo-infinity
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0x7FFF, 0x4000000000000000)))); // pseudo-NaN
  // A NaN whose payload sits below double's bits still comes out as NaN.
  EXPECT_TRUE(std::isnan(ExtendedToDouble(Ext(0x7FFF, 0x8000000000000001))));
  EXPECT_TRUE(IsExtendedNaN(Ext(0x7FFF, 0x8000000000000001)));
  EXPECT_FALSE(IsExtendedNaN(Ext(0x7FFF, 0x8000000000000000)));
  // Pseudo-denormals read as the same value as the normal encoding.
  EXPECT_EQ(ExtendedToDouble(Ext(0, 0x8000000000000000)),
            ExtendedToDouble(Ext(1, 0x8000000000000000)));
  EXPECT_EQ(CanonicalExtended(Ext(0x3FFF, 1)), Ext(0x7FFF, 0xC000000000000000));
}

TEST(ExtendedIntegers, EverySixtyFourBitValueIsExact) {
  for (int64_t v : {int64_t{1}, int64_t{-1}, int64_t{255}, INT64_MAX, INT64_MIN}) {
    const TDecimalDigits d = ExtendedToDecimal(Int64ToExtended(v));
    std::string text = (d.Negative ? "-" : "") + d.Digits;
    text.append(static_cast<size_t>(d.Exponent10) - d.Digits.size(), '0');
    EXPECT_EQ(text, std::to_string(v));
  }
  EXPECT_EQ(Int64ToExtended(0), Ext(0, 0));
}

struct DecimalCase {
  double value;
  const char *digits;
  int exponent10;
};
class ShortestDigits : public testing::TestWithParam<DecimalCase> {};
TEST_P(ShortestDigits, OfDoublesHeldAsExtended) {
  const TDecimalDigits d = ExtendedToDecimal(DoubleToExtended(GetParam().value));
  EXPECT_EQ(d.Digits, GetParam().digits);
  EXPECT_EQ(d.Exponent10, GetParam().exponent10);
}
// A double needs about 20 digits to be told apart from its extended neighbours.
INSTANTIATE_TEST_SUITE_P(Table, ShortestDigits,
                         testing::Values(DecimalCase{1.0, "1", 1}, DecimalCase{0.5, "5", 0},
                                         DecimalCase{1234.0, "1234", 4},
                                         DecimalCase{0.1, "10000000000000000555", 0},
                                         DecimalCase{0.6000000238418579, "60000002384185791016", 0},
                                         DecimalCase{1e20, "1", 21}));

TEST(DecimalToExtended, RoundsCorrectly) {
  EXPECT_EQ(DecimalToExtended(false, "1", 1), Ext(0x3FFF, 0x8000000000000000));
  EXPECT_EQ(DecimalToExtended(true, "25", 1), Ext(0xC000, 0xA000000000000000));
  // 0.1 in extended: ...CCCD (rounded up), unlike the double's exact value.
  EXPECT_EQ(DecimalToExtended(false, "1", 0), Ext(0x3FFB, 0xCCCCCCCCCCCCCCCD));
  EXPECT_EQ(DecimalToExtended(false, "", 0), Ext(0, 0));
  EXPECT_EQ(DecimalToExtended(true, "000", 5), Ext(0x8000, 0));
  EXPECT_EQ(DecimalToExtended(false, "1", 5000), Ext(0x7FFF, 0x8000000000000000));
  EXPECT_EQ(DecimalToExtended(false, "1", -5000), Ext(0, 0));
  // The largest finite value and the least denormal, from their shortest digits.
  const TExtended80 max = Ext(0x7FFE, ~uint64_t{0});
  const TDecimalDigits max_digits = ExtendedToDecimal(max);
  EXPECT_EQ(DecimalToExtended(false, max_digits.Digits, max_digits.Exponent10), max);
  const TExtended80 tiny = Ext(0, 1);
  const TDecimalDigits tiny_digits = ExtendedToDecimal(tiny);
  EXPECT_EQ(DecimalToExtended(false, tiny_digits.Digits, tiny_digits.Exponent10), tiny);
  // Just below the least normal value, but nearer to it than to the largest denormal.
  EXPECT_EQ(DecimalToExtended(false, "336210314311209350625983", -4931),
            Ext(1, 0x8000000000000000));
  // Many digits: the tail beyond what is read exactly still decides a near-tie.
  std::string long_digits = "1" + std::string(900, '0') + "1";
  EXPECT_EQ(DecimalToExtended(false, long_digits, 1), Ext(0x3FFF, 0x8000000000000000));
}

// Random values of every exponent: shortest digits read back to the same bits, and
// (where this machine's long double is the x87 format) agree with the hardware and libc.
TEST(ExtendedDecimal, RoundTripsRandomValues) {
  std::mt19937_64 random(12345);
  for (int i = 0; i < 4000; ++i) {
    TExtended80 x{random() | 0x8000000000000000,
                  static_cast<uint16_t>((1 + random() % 0x7FFE) | (random() & 0x8000))};
    if (i % 10 == 0)
      x = Ext(x.SignExponent & 0x8000, x.Mantissa >> (1 + random() % 63)); // denormals
    if (x.Mantissa == 0)
      continue;
    const TDecimalDigits d = ExtendedToDecimal(x);
    ASSERT_FALSE(d.Digits.empty());
    ASSERT_EQ(DecimalToExtended(d.Negative, d.Digits, d.Exponent10), x)
        << d.Digits << "e" << d.Exponent10;
    ASSERT_LE(d.Digits.size(), 21u);
#if LDBL_MANT_DIG == 64
    long double hardware;
    static_assert(sizeof(long double) >= 10);
    uint8_t bytes[sizeof(long double)] = {};
    StoreExtended(x, bytes);
    std::memcpy(&hardware, bytes, sizeof hardware);
    ASSERT_EQ(Bits(ExtendedToDouble(x)), Bits(static_cast<double>(hardware)));
    ASSERT_EQ(Bits(ExtendedToSingle(x)), Bits(static_cast<float>(hardware)));
    const std::string text =
        std::string(d.Negative ? "-0." : "0.") + d.Digits + "e" + std::to_string(d.Exponent10);
    const long double parsed = std::strtold(text.c_str(), nullptr);
    ASSERT_EQ(std::memcmp(&parsed, bytes, 10), 0) << text;
    // One digit fewer never reads back to the same value (the digits are the shortest).
    if (d.Digits.size() > 1) {
      const std::string shorter = d.Digits.substr(0, d.Digits.size() - 1);
      ASSERT_FALSE(DecimalToExtended(d.Negative, shorter, d.Exponent10) == x);
    }
#endif
  }
}

// Values of everyday magnitudes (those the faster 128-bit paths take), written as shortest
// digits and read back; longer digit strings of them read like the C library.
TEST(ExtendedDecimal, RoundTripsEverydayValues) {
  std::mt19937_64 random(99);
  for (int i = 0; i < 20000; ++i) {
    const TExtended80 x{random() | 0x8000000000000000,
                        static_cast<uint16_t>(16383 - 70 + random() % 140)};
    const TDecimalDigits d = ExtendedToDecimal(x);
    ASSERT_EQ(DecimalToExtended(d.Negative, d.Digits, d.Exponent10), x)
        << d.Digits << "e" << d.Exponent10;
#if LDBL_MANT_DIG == 64
    const std::string digits = std::to_string(random()) + std::to_string(random() % 1000000);
    const int exponent = static_cast<int>(random() % 60) - 30;
    const std::string text = "0." + digits + "e" + std::to_string(exponent);
    const long double expected = std::strtold(text.c_str(), nullptr);
    uint8_t bytes[10];
    StoreExtended(DecimalToExtended(false, digits, exponent), bytes);
    ASSERT_EQ(std::memcmp(&expected, bytes, 10), 0) << text;
#endif
  }
}

#if LDBL_MANT_DIG == 64
TEST(ExtendedDecimal, ReadsLikeTheCLibrary) {
  std::mt19937_64 random(777);
  for (int i = 0; i < 5000; ++i) {
    std::string digits = std::to_string(random());
    digits.resize(1 + random() % digits.size());
    const int exponent = static_cast<int>(random() % 9800) - 4900;
    const std::string text = "0." + digits + "e" + std::to_string(exponent);
    const long double expected = std::strtold(text.c_str(), nullptr);
    uint8_t bytes[10];
    StoreExtended(DecimalToExtended(false, digits, exponent), bytes);
    ASSERT_EQ(std::memcmp(&expected, bytes, 10), 0) << text;
  }
}
#endif

} // namespace
