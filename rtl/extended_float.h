#pragma once
// The 80-bit extended float of component streams (x87 double-extended: sign, 15-bit exponent
// biased by 16383, 64-bit significand with an explicit integer bit), held as its bits and
// converted in portable code, independent of what long double is on the build machine.

#include <cstdint>
#include <string>
#include <string_view>

struct TExtended80 {
  uint64_t Mantissa = 0;     // significand, integer bit at the top
  uint16_t SignExponent = 0; // sign in bit 15, biased exponent below
  friend bool operator==(const TExtended80 &, const TExtended80 &) = default;
};

// Little-endian storage, as in streams: 8 bytes of significand, then 2 of sign and exponent.
TExtended80 LoadExtended(const uint8_t bytes[10]);
void StoreExtended(const TExtended80 &value, uint8_t bytes[10]);

// Exact: every double (denormals, infinities, NaN payloads included) has an extended form.
TExtended80 DoubleToExtended(double value);
// Exact as well: the 64-bit significand holds every 64-bit integer.
TExtended80 Int64ToExtended(int64_t value);
// Rounded to nearest, ties to even, directly from the 64-bit significand (no double
// rounding through double on the way to single). Overflow gives infinity, underflow
// denormals or zero; NaN payloads keep their top bits and stay quiet. The encodings the x87
// rejects (unnormals, pseudo-infinities, pseudo-NaNs) give NaN.
double ExtendedToDouble(const TExtended80 &value);
float ExtendedToSingle(const TExtended80 &value);

bool IsExtendedNaN(const TExtended80 &value);
bool IsExtendedInfinite(const TExtended80 &value);
// The value as a canonical quiet NaN of the same sign when it is any NaN or invalid
// encoding, else unchanged; what the text form can carry.
TExtended80 CanonicalExtended(const TExtended80 &value);

// Shortest decimal digits that read back to exactly this value (ties to even on reading):
// Digits holds significant digits without leading or trailing zeros, and the value is
// 0.Digits x 10^Exponent10. Only for finite non-zero values.
struct TDecimalDigits {
  std::string Digits;
  int Exponent10 = 0;
  bool Negative = false;
};
TDecimalDigits ExtendedToDecimal(const TExtended80 &value);

// The value nearest to Negative, 0.Digits x 10^Exponent10 (ties to even); Digits are ASCII
// decimal digits (leading zeros allowed). Beyond 800 significant digits the rest counts only
// as a non-zero tail. Overflow gives infinity, underflow zero.
TExtended80 DecimalToExtended(bool negative, std::string_view digits, int64_t exponent10);
