#include "rtl/extended_float.h"

#include <bit>
#include <cstring>

namespace {

constexpr uint64_t kIntegerBit = uint64_t{1} << 63;
constexpr uint64_t kQuietBit = uint64_t{1} << 62;
constexpr int kExtendedBias = 16383;
// Value of a finite extended: Mantissa x 2^(E - kMantissaShift), E at least 1 (denormals
// use E = 1 with the stored exponent 0).
constexpr int kMantissaShift = kExtendedBias + 63;

template <typename Bits> struct Format;
template <> struct Format<uint64_t> {
  static constexpr int kFractionBits = 52, kBias = 1023, kMaxBiased = 0x7FF;
};
template <> struct Format<uint32_t> {
  static constexpr int kFractionBits = 23, kBias = 127, kMaxBiased = 0xFF;
};

// Narrows an extended to the IEEE format whose bit pattern type is Bits.
template <typename Bits> Bits Narrow(const TExtended80 &x) {
  using F = Format<Bits>;
  constexpr int kPrecision = F::kFractionBits + 1;
  const Bits sign = static_cast<Bits>(x.SignExponent >> 15) << (sizeof(Bits) * 8 - 1);
  const int stored = x.SignExponent & 0x7FFF;
  const Bits infinity = static_cast<Bits>(F::kMaxBiased) << F::kFractionBits;
  const Bits quiet_nan = infinity | (Bits{1} << (F::kFractionBits - 1));
  uint64_t m = x.Mantissa;

  // Normal numbers that stay normal in the narrow format, the values streams hold nearly always:
  // round the mantissa to nearest-even without the general path's wide arithmetic.
  if (const int unbiased = stored - kExtendedBias; (m & kIntegerBit) && stored != 0x7FFF &&
                                                   unbiased >= 1 - F::kBias &&
                                                   unbiased + F::kBias < F::kMaxBiased) {
    constexpr int kShift = 64 - kPrecision;
    uint64_t q = m >> kShift;
    const uint64_t rest = m & ((uint64_t{1} << kShift) - 1);
    const uint64_t half = uint64_t{1} << (kShift - 1);
    if (rest > half || (rest == half && (q & 1)))
      ++q;
    const uint64_t bits = (static_cast<uint64_t>(unbiased + F::kBias - 1) << F::kFractionBits) + q;
    if ((bits >> F::kFractionBits) >= static_cast<uint64_t>(F::kMaxBiased))
      return sign | infinity;
    return sign | static_cast<Bits>(bits);
  }

  if (stored == 0x7FFF) {
    if (!(m & kIntegerBit)) // pseudo-infinity or pseudo-NaN
      return sign | quiet_nan;
    if ((m & ~kIntegerBit) == 0)
      return sign | infinity;
    const Bits payload = static_cast<Bits>((m & ~kIntegerBit) >> (63 - F::kFractionBits));
    return sign | quiet_nan | payload;
  }
  if (stored != 0 && !(m & kIntegerBit)) // unnormal
    return sign | quiet_nan;
  if (m == 0)
    return sign;

  // value = m x 2^e2; normalise m so that its top bit is set.
  int e2 = (stored == 0 ? 1 : stored) - kMantissaShift;
  const int lead = std::countl_zero(m);
  m <<= lead;
  e2 -= lead;
  const int unbiased = e2 + 63; // value in [2^unbiased, 2^(unbiased+1))
  constexpr int kMinNormal = 1 - F::kBias;
  int shift = 64 - kPrecision;
  if (unbiased < kMinNormal)
    shift += kMinNormal - unbiased;
  if (shift > 65)
    shift = 65; // everything is below half of the smallest denormal
  const unsigned __int128 wide = m;
  unsigned __int128 q = wide >> shift;
  const unsigned __int128 rest = wide & ((static_cast<unsigned __int128>(1) << shift) - 1);
  const unsigned __int128 half = static_cast<unsigned __int128>(1) << (shift - 1);
  if (rest > half || (rest == half && (q & 1)))
    ++q;
  if (unbiased < kMinNormal) // a denormal; a carry into the integer bit makes it the least normal
    return sign | static_cast<Bits>(q);
  if (unbiased + F::kBias >= F::kMaxBiased)
    return sign | infinity;
  // q carries the hidden bit; adding it onto (biased - 1) lets a rounding carry bump the
  // exponent by itself.
  const uint64_t bits = (static_cast<uint64_t>(unbiased + F::kBias - 1) << F::kFractionBits) +
                        static_cast<uint64_t>(q);
  if ((bits >> F::kFractionBits) >= static_cast<uint64_t>(F::kMaxBiased))
    return sign | infinity;
  return sign | static_cast<Bits>(bits);
}

} // namespace

TExtended80 LoadExtended(const uint8_t bytes[10]) {
  TExtended80 x;
  if constexpr (std::endian::native == std::endian::little) {
    std::memcpy(&x.Mantissa, bytes, 8);
    x.SignExponent = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
    return x;
  }
  for (int i = 7; i >= 0; --i)
    x.Mantissa = (x.Mantissa << 8) | bytes[i];
  x.SignExponent = static_cast<uint16_t>(bytes[8] | (bytes[9] << 8));
  return x;
}

void StoreExtended(const TExtended80 &value, uint8_t bytes[10]) {
  for (int i = 0; i < 8; ++i)
    bytes[i] = static_cast<uint8_t>(value.Mantissa >> (8 * i));
  bytes[8] = static_cast<uint8_t>(value.SignExponent);
  bytes[9] = static_cast<uint8_t>(value.SignExponent >> 8);
}

TExtended80 DoubleToExtended(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  if (exponent == 0x7FF) // infinity or NaN: payload and quiet bit move up unchanged
    return {kIntegerBit | (fraction << 11), static_cast<uint16_t>(sign | 0x7FFF)};
  if (exponent == 0) {
    if (fraction == 0)
      return {0, sign};
    // fraction x 2^-1074, normalised
    const int lead = std::countl_zero(fraction);
    return {fraction << lead, static_cast<uint16_t>(sign | (15372 - lead))};
  }
  return {kIntegerBit | (fraction << 11), static_cast<uint16_t>(sign | (exponent + 15360))};
}

TExtended80 Int64ToExtended(int64_t value) {
  if (value == 0)
    return {};
  const uint16_t sign = value < 0 ? 0x8000 : 0;
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const int lead = std::countl_zero(magnitude);
  magnitude <<= lead;
  return {magnitude, static_cast<uint16_t>(sign | (kExtendedBias + 63 - lead))};
}

double ExtendedToDouble(const TExtended80 &value) {
  return std::bit_cast<double>(Narrow<uint64_t>(value));
}

float ExtendedToSingle(const TExtended80 &value) {
  return std::bit_cast<float>(Narrow<uint32_t>(value));
}

bool IsExtendedNaN(const TExtended80 &value) {
  const int stored = value.SignExponent & 0x7FFF;
  if (stored == 0x7FFF)
    return !(value.Mantissa & kIntegerBit) || (value.Mantissa & ~kIntegerBit) != 0;
  return stored != 0 && !(value.Mantissa & kIntegerBit);
}

bool IsExtendedInfinite(const TExtended80 &value) {
  return (value.SignExponent & 0x7FFF) == 0x7FFF && value.Mantissa == kIntegerBit;
}

TExtended80 CanonicalExtended(const TExtended80 &value) {
  if (!IsExtendedNaN(value))
    return value;
  return {kIntegerBit | kQuietBit, static_cast<uint16_t>((value.SignExponent & 0x8000) | 0x7FFF)};
}
