// The language stream of the toolkit's language component comes from forms and language files:
// any bytes must load without harm, keeping what was read before a fault, and what loaded must
// write a stream that loads again completely, with the same languages.

#include "rtl/object.h"
#include "vector/core/kp_lang.h"
#include "vector/graphics/kp_wide_string_list.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  TLocal<TkpLang> lang{nullptr};
  lang.LoadFromBytes(std::span<const uint8_t>(data, size));
  const std::string written = lang.SaveToBytes();
  TLocal<TkpLang> again{nullptr};
  const auto *bytes = reinterpret_cast<const uint8_t *>(written.data());
  if (!again.LoadFromBytes(std::span<const uint8_t>(bytes, written.size())) ||
      again.Languages()->Count() != lang.Languages()->Count())
    std::abort();
  return 0;
}
