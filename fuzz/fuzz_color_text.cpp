// Colour, number, point and rectangle texts from streams and scripts must read without
// crashing, and every colour must survive its own text.

#include "vector/graphics/kp_color.h"
#include "vector/graphics/kp_geometry.h"
#include "vector/graphics/kp_numbers.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const TkpColor color = plStrToColor(text);
  if (plStrToColor(plColorToStr(color)) != color)
    std::abort();
  RGBAStrToTkpColor(Utf8ToWide(text), 0);

  const float number = plStrToFloat(text);
  if (!std::isfinite(number))
    std::abort();
  const TkpRect rect = plStringToRect(text);
  const TkpPoint point = plStringToPoint(text);
  // The texts written from what was read are read back alike.
  if (plStringToRect(plRectToString(rect)) !=
      plStringToRect(plRectToString(plStringToRect(plRectToString(rect)))))
    std::abort();
  plStringToPoint(plPointToString(point));
  std::string rest(text), token;
  FetchToken(rest, ",;", "=", token);
  return 0;
}
