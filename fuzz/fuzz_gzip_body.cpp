// HTTP bodies come from any server: gzip data inflates, or is refused, never past its cap.

#include "platform/http/gzip_inflate.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view body(reinterpret_cast<const char *>(data), size);
  plat::http::looks_like_gzip(body);
  constexpr size_t kCap = 1 << 20;
  std::string out;
  const auto result = plat::http::inflate_gzip(body, kCap, out);
  if (out.size() > kCap || (result != plat::http::InflateResult::Ok && !out.empty()))
    std::abort();
  return 0;
}
