/*
 * Compares and clamps floats, converts them to and from text, and cuts tokens off a string that
 * shrinks with each call.
 */
#include "vector/graphics/kp_numbers.h"

#include "rtl/numbers.h"
#include "rtl/text.h"

#include <cmath>
#include <limits>

float plMaxFloat(float a, float b) { return b > a ? b : a; }
float plMinFloat(float a, float b) { return b < a ? b : a; }

float plMinMax(float x, float min, float max) {
  // A NaN X fails both tests and is returned unchanged.
  if (x < min)
    return min;
  if (x > max)
    return max;
  return x;
}

std::string plFloatToStr(float x) {
  if (std::isfinite(x) && x == std::trunc(x))
    return FloatToStrFixed(x, 0);
  return FloatToStrFixed(x, 3);
}

float plStrToFloat(std::string_view text) {
  double value;
  if (!TryStrToFloat(text, value) || std::fabs(value) > std::numeric_limits<float>::max())
    return 0;
  return static_cast<float>(value);
}

void FetchToken(std::string &text, std::string_view separators, std::string_view stops,
                std::string &token) {
  // Token must not be the same string as Text, which this would empty.
  token.clear();
  size_t i = 0;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    // Stops are tested first, so a character in both sets stays in Text. With "," as separator,
    // "10,20" gives "10" and leaves "20".
    if (stops.find(c) != std::string_view::npos)
      break;
    if (separators.find(c) != std::string_view::npos) {
      ++i;
      break;
    }
    token.push_back(c);
  }
  token = Trim(token);
  text = Trim(std::string_view(text).substr(i));
}
