/*
 * Converts between numbers and text, and rounds doubles to 64-bit integers. Parsing reports
 * success through a bool and writes the result only on success, and the Def variants build on that
 * to return a fallback. Wide text is first narrowed to ASCII and then goes through the same
 * parsers as narrow text. Formatting and parsing rest on std::to_chars and std::from_chars, so the
 * locale does not affect the decimal point.
 */
#include "rtl/numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace {

// Casting an out-of-range double to an integer is undefined behaviour, so NaN becomes 0 and values
// beyond either end saturate before the cast is reached.
int64_t ClampToInt64(double value) {
  if (std::isnan(value))
    return 0;
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (value >= 9223372036854775808.0)
    return std::numeric_limits<int64_t>::max();
  // Strictly less than, because -2^63 itself is a valid int64_t, unlike +2^63 above.
  if (value < -9223372036854775808.0)
    return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(value);
}

// Narrows a wide text to ASCII for number parsing; any non-ASCII unit makes it invalid.
bool NarrowAscii(WideStringView text, std::string &out) {
  // On failure out keeps its full length but is only partly filled, so callers must test the
  // result before using it.
  out.resize(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] >= 0x80)
      return false;
    out[i] = static_cast<char>(text[i]);
  }
  return true;
}

// Accepts leading blanks, one sign, then decimal digits or hexadecimal after "$" or "0x". The sign
// comes before the prefix, so "-$10" gives -16. Trailing characters, blanks included, make the
// text invalid.
template <typename Int> bool ParseInt(std::string_view text, Int &value) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Catches empty text as well as a sign or prefix with no digits after it, such as "-" or "0x".
  if (i >= text.size())
    return false;
  // Parse the magnitude unsigned so that the most negative value is accepted.
  uint64_t magnitude = 0;
  const char *first = text.data() + i, *last = text.data() + text.size();
  const auto [end, ec] = std::from_chars(first, last, magnitude, base);
  if (ec != std::errc() || end != last)
    return false;
  using Wide = long long;
  // The limit applies to the magnitude in either base: for int32_t, "$FFFFFFFF" is 4294967295,
  // above 2147483647, and is rejected rather than wrapped to -1.
  const uint64_t max_positive = static_cast<uint64_t>(std::numeric_limits<Int>::max());
  if (negative) {
    if (magnitude > max_positive + 1)
      return false;
    // The minimum is chosen directly because its magnitude has no positive counterpart: for
    // int64_t, 2^63 does not fit in Wide and so could not be negated there.
    value = magnitude == max_positive + 1 ? std::numeric_limits<Int>::min()
                                          : static_cast<Int>(-static_cast<Wide>(magnitude));
  } else {
    if (magnitude > max_positive)
      return false;
    value = static_cast<Int>(magnitude);
  }
  return true;
}

} // namespace

int64_t Round(double value) {
  if (std::isnan(value) || std::isinf(value))
    return ClampToInt64(value);
  // nearbyint follows the current rounding mode; under the default one ties go to the even
  // neighbour, so 2.5 gives 2 and 3.5 gives 4.
  return ClampToInt64(std::nearbyint(value));
}

int64_t Trunc(double value) { return ClampToInt64(std::trunc(value)); }

std::string IntToStr(int64_t value) {
  // The longest result, the minimum int64_t, takes 20 characters including its sign.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string IntToHex(uint64_t value, int digits) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, 16);
  std::string out(buffer, result.ptr);
  for (auto &c : out)
    if (c >= 'a' && c <= 'f')
      c = static_cast<char>(c - 32);
  // digits is a minimum width, never a limit: 255 with 4 digits gives "00FF", while 4660 with 2
  // digits still gives "1234".
  if (digits > static_cast<int>(out.size()))
    out.insert(0, static_cast<size_t>(digits) - out.size(), '0');
  return out;
}

std::string FloatToStrG(double value, int precision) {
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value > 0 ? "INF" : "-INF";
  if (value == 0)
    return "0";
  if (precision < 1)
    precision = 1;
  if (precision > 17)
    precision = 17;
  // Round to the wanted significant digits first; the decimal exponent decides the layout.
  char buffer[64];
  // One digit stands before the point, hence precision - 1 decimals. Rounding can raise the
  // exponent: 9.99 at precision 2 becomes "1.0e+01", which is then laid out as "10".
  const auto sci = std::to_chars(buffer, buffer + sizeof buffer, value,
                                 std::chars_format::scientific, precision - 1);
  std::string_view text(buffer, sci.ptr - buffer);
  const size_t e_at = text.find('e');
  int exponent = 0;
  // from_chars accepts a minus sign but not a plus, so the plus of "e+03" has to be stepped over.
  std::from_chars(text.data() + e_at + 1 + (text[e_at + 1] == '+' ? 1 : 0),
                  text.data() + text.size(), exponent);
  std::string digits;
  const bool negative = text.front() == '-';
  for (char c : text.substr(0, e_at))
    if (c >= '0' && c <= '9')
      digits.push_back(c);
  // Trailing zeros carry no value here, since the exponent holds the magnitude; at least one digit
  // is kept because the layouts below need it.
  while (digits.size() > 1 && digits.back() == '0')
    digits.pop_back();

  std::string out = negative ? "-" : "";
  // Scientific layout is used when the integer part would need more digits than precision, or for
  // values below 0.0001. At precision 15, 1e15 gives "1E15" and 0.00001 gives "1E-5".
  if (exponent >= precision || exponent < -4) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += 'E';
    out += std::to_string(exponent);
    return out;
  }
  if (exponent < 0) {
    out += "0.";
    // The exponent counts the first digit's place, so 0.00012 (exponent -4, digits "12") needs
    // three zeros: "0.00012".
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
    return out;
  }
  // For 1234.5 the digits are "12345" and the exponent 3, so four digits precede the point. For
  // 100 the digits are just "1", and two zeros are put back.
  const size_t int_digits = static_cast<size_t>(exponent) + 1;
  if (digits.size() <= int_digits) {
    out += digits;
    out.append(int_digits - digits.size(), '0');
  } else {
    out.append(digits, 0, int_digits);
    out += '.';
    out.append(digits, int_digits);
  }
  return out;
}

std::string FloatToStr(double value) { return FloatToStrG(value, 15); }

std::string FloatToStrFixed(double value, int decimals) {
  if (std::isnan(value))
    return "NAN";
  if (std::isinf(value))
    return value > 0 ? "INF" : "-INF";
  if (decimals < 0)
    decimals = 0;
  // The largest double has 309 integer digits, so fixed notation needs far more room than the
  // scientific form does.
  char buffer[400];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  if (result.ec != std::errc())
    return "0";
  std::string out(buffer, result.ptr);
  // A value that rounds to zero is written without its sign.
  if (out.front() == '-' && out.find_first_not_of("-0.") == std::string::npos)
    out.erase(0, 1);
  return out;
}

bool TryStrToInt(std::string_view text, int32_t &value) { return ParseInt(text, value); }
bool TryStrToInt64(std::string_view text, int64_t &value) { return ParseInt(text, value); }

int32_t StrToIntDef(std::string_view text, int32_t fallback) {
  int32_t value;
  // value is uninitialised until ParseInt succeeds, so it is read only on that branch.
  return ParseInt(text, value) ? value : fallback;
}
int64_t StrToInt64Def(std::string_view text, int64_t fallback) {
  int64_t value;
  return ParseInt(text, value) ? value : fallback;
}

// Unlike the integer parser, this trims both ends, dropping control characters as well as spaces.
bool TryStrToFloat(std::string_view text, double &value) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  text = text.substr(begin, end - begin);
  if (!text.empty() && text.front() == '+')
    text.remove_prefix(1);
  if (text.empty())
    return false;
  const char lead = text.front() == '-' && text.size() > 1 ? text[1] : text.front();
  if (!((lead >= '0' && lead <= '9') || lead == '.'))
    return false; // no "inf", "nan" or hexadecimal floats
  double parsed;
  const auto [ptr, ec] =
      std::from_chars(text.data(), text.data() + text.size(), parsed, std::chars_format::general);
  // The whole text must be consumed; this also turns away "0x10", where parsing stops at the "x".
  if (ptr != text.data() + text.size())
    return false;
  if (ec == std::errc::result_out_of_range) {
    // Underflow (a negative exponent) becomes zero; overflow is not a number we can hold.
    const size_t e_at = text.find_first_of("eE");
    if (e_at == std::string_view::npos || e_at + 1 >= text.size() || text[e_at + 1] != '-')
      return false;
    // from_chars leaves parsed unset when out of range, so zero is stored here with the sign kept:
    // "-1e-400" gives -0.0, while "1e400" has already failed above.
    parsed = text.front() == '-' ? -0.0 : 0.0;
  } else if (ec != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

double StrToFloatDef(std::string_view text, double fallback) {
  double value;
  return TryStrToFloat(text, value) ? value : fallback;
}

bool TryStrToInt(WideStringView text, int32_t &value) {
  std::string narrow;
  return NarrowAscii(text, narrow) && ParseInt(std::string_view(narrow), value);
}
bool TryStrToInt64(WideStringView text, int64_t &value) {
  std::string narrow;
  return NarrowAscii(text, narrow) && ParseInt(std::string_view(narrow), value);
}
bool TryStrToFloat(WideStringView text, double &value) {
  std::string narrow;
  // The explicit std::string_view selects the narrow overload, which does the actual parsing.
  return NarrowAscii(text, narrow) && TryStrToFloat(std::string_view(narrow), value);
}
