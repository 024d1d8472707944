// Texts and file lists from other programs (drops, the clipboard, input methods): whatever the
// bytes, the results hold no NUL and no lone surrogate, keep within their caps, and name only
// absolute paths.

#include "platform/foreign_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void CheckText(const WideString &text, size_t cap) {
  if (text.size() > cap)
    std::abort();
  for (size_t i = 0; i < text.size(); ++i) {
    const WideChar c = text[i];
    if (c == 0)
      std::abort();
    if (c >= 0xD800 && c <= 0xDBFF &&
        (i + 1 >= text.size() || text[i + 1] < 0xDC00 || text[i + 1] > 0xDFFF))
      std::abort();
    if (c >= 0xDC00 && c <= 0xDFFF && (i == 0 || text[i - 1] < 0xD800 || text[i - 1] > 0xDBFF))
      std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1)
    return 0;
  const size_t cap = data[0] + 1u;
  const std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  CheckText(plat::clean_foreign_utf8(bytes, cap), cap);
  CheckText(plat::clean_foreign_latin1(bytes, cap), cap);
  WideString wide;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    wide.push_back(static_cast<WideChar>(static_cast<uint8_t>(bytes[i]) |
                                         static_cast<uint8_t>(bytes[i + 1]) << 8));
  CheckText(plat::clean_foreign_wide(wide, cap), cap);
  const auto files = plat::files_from_uri_list(bytes, cap);
  if (files.size() > cap)
    std::abort();
  for (const WideString &path : files) {
    if (path.empty() || path[0] != u'/')
      std::abort();
    CheckText(path, plat::kMaxPathBytes);
    if (plat::files_from_uri_list(plat::file_uri_from_path(path)) != std::vector<WideString>{path})
      std::abort(); // what we read, we can write back
  }
  return 0;
}
