/*
 * Converts numbers, points and rotations to text and back, and cuts tokens out of a string. The
 * composite forms are built on the two number functions, so their rules for rounding and rejection
 * hold for every coordinate.
 */
#include "scene3d/dv_text.h"

#include "rtl/numbers.h"
#include "vector/graphics/kp_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>

std::string dvFloatToStr(float x) {
  // The limit keeps the cast within int64_t. Going through an integer also drops the sign of a
  // negative zero, which comes out as "0".
  if (std::isfinite(x) && std::trunc(x) == x && std::fabs(x) < 1e15f)
    return IntToStr(static_cast<int64_t>(x));
  return FloatToStrG(x, 6);
}

bool dvStrToFloat(std::string_view text, float &value) {
  size_t begin = 0, end = text.size();
  while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
    ++begin;
  while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
    --end;
  std::string_view body = text.substr(begin, end - begin);
  // from_chars does not accept a leading plus, so it is removed first.
  if (!body.empty() && body.front() == '+')
    body.remove_prefix(1);
  if (body.empty())
    return false;
  const char lead = body.front() == '-' && body.size() > 1 ? body[1] : body.front();
  if (!((lead >= '0' && lead <= '9') || lead == '.'))
    return false; // no "inf", "nan" or hexadecimal floats
  float parsed;
  const char *last = body.data() + body.size();
  const auto [ptr, ec] = std::from_chars(body.data(), last, parsed, std::chars_format::general);
  // Trailing characters fail the whole text: "0x10" stops at the "x" and "1.5 2" at the blank.
  if (ptr != last)
    return false;
  if (ec == std::errc::result_out_of_range) {
    // Too large for a single is a failure; too small reads as zero.
    double wide;
    // from_chars reports both extremes with the same code, so a double tells them apart: "1e50" is
    // at least 1 and fails, "-1e-50" becomes -0.0.
    if (!TryStrToFloat(body, wide) || std::fabs(wide) >= 1)
      return false;
    parsed = std::signbit(wide) ? -0.0f : 0.0f;
  } else if (ec != std::errc()) {
    return false;
  }
  value = parsed;
  return true;
}

std::string dvPointToString(const TdvPoint &p) {
  return "(" + dvFloatToStr(p.X) + "," + dvFloatToStr(p.Y) + "," + dvFloatToStr(p.Z) + ")";
}

// "(1,2,3)" has an empty first token. "1,2,3" loses its 1 instead, runs out of tokens at Z and
// gives (0, 0, 0).
TdvPoint dvStringToPoint(std::string_view text) {
  std::string rest(text), token;
  FetchToken(rest, ",()", "", token);
  TdvPoint p;
  for (float *coordinate : {&p.X, &p.Y, &p.Z}) {
    FetchToken(rest, ",()", "", token);
    if (!dvStrToFloat(token, *coordinate))
      return {};
  }
  return p;
}

// With separators ", " and position 1, "10, 20" yields "10" and moves position to 5. On a stop
// character the token is empty and position does not move, so the caller must step over it. The
// result is a view into text and is valid only as long as that storage.
std::string_view dvReadToken(size_t &position, std::string_view text, std::string_view separators,
                             std::string_view stops) {
  if (position < 1)
    position = 1;
  if (position > text.size())
    return {};
  const size_t first = position - 1;
  size_t i = first;
  while (i < text.size() && separators.find(text[i]) == std::string_view::npos &&
         stops.find(text[i]) == std::string_view::npos)
    ++i;
  const std::string_view token = text.substr(first, i - first);
  while (i < text.size() && separators.find(text[i]) != std::string_view::npos)
    ++i;
  position = i + 1;
  return token;
}

std::string dvQuaternionToString(const TdvQuaternion &q) {
  return "(" + dvFloatToStr(q.ImagPart.X) + "," + dvFloatToStr(q.ImagPart.Y) + "," +
         dvFloatToStr(q.ImagPart.Z) + "," + dvFloatToStr(q.RealPart) + ")";
}

bool dvStringToQuaternion(std::string_view text, TdvQuaternion &q) {
  std::string rest(text), token;
  FetchToken(rest, ",()", "", token);
  // Set before the reading starts, so W is 0 even when a value fails.
  q.ImagPart.W = 0;
  for (float *value : {&q.ImagPart.X, &q.ImagPart.Y, &q.ImagPart.Z, &q.RealPart}) {
    FetchToken(rest, ",()", "", token);
    if (!dvStrToFloat(token, *value))
      return false;
  }
  return true;
}
