// Text conversion and number parsing must be total on any input.

#include "rtl/numbers.h"
#include "rtl/text.h"
#include "util/string_utils.h"
#include "util/version_utils.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  const WideString wide = Utf8ToWide(text);
  // Whatever came in, the converted text converts back and forth without change.
  const std::string utf8 = WideToUtf8(wide);
  if (Utf8ToWide(utf8) != wide || WideToUtf8(Utf8ToWide(utf8)) != utf8)
    std::abort();

  int32_t i32;
  int64_t i64;
  double d;
  if (TryStrToInt(text, i32) && StrToIntDef(IntToStr(i32), i32 ^ 1) != i32)
    std::abort();
  TryStrToInt64(wide, i64);
  if (TryStrToFloat(text, d) && d < 1e300 && d > -1e300) { // 15 digits may round past DBL_MAX
    double back;
    if (!TryStrToFloat(FloatToStr(d), back))
      std::abort();
  }
  VersionTextToInt(text);
  WideString source = wide;
  WideSplitFirst(source, u"=");
  StripEnclosingChar(wide, u'"');
  WideLowerCase(wide);
  return 0;
}
