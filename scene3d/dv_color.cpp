/*
 * Converts and blends colours, leaving all but the parsing to the 2D toolkit.
 */
#include "scene3d/dv_color.h"

#include "rtl/numbers.h"
#include "vector/graphics/kp_color.h"

TdvColor dvOpacity(TdvColor color, float opacity) { return plOpacity(color, opacity); }

TdvColor dvInterpolateColor(TdvColor start, TdvColor stop, float t) {
  return plInterpolateColor(start, stop, t);
}

std::string dvColorToStr(TdvColor color) { return plColorToStr(color); }

TdvColor dvStrToColor(std::string_view text) {
  std::string number(text);
  if (!number.empty() && number.front() == '#')
    number.front() = '$';
  int64_t value;
  // Both signed and unsigned spellings fit: "-1" and "#FFFFFFFF" each give 0xFFFFFFFF, while
  // 4294967296 gives 0.
  if (!TryStrToInt64(number, value) || value < INT32_MIN || value > UINT32_MAX)
    return 0;
  return static_cast<TdvColor>(value);
}
