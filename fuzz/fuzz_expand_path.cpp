// Item paths are stored texts with %NAME% references: any text expands without reading past
// it, and a text without "%" stays as it is.

#include "util/expand_path.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  WideString path(size / 2, u'\0');
  std::memcpy(path.data(), data, path.size() * 2);
  const WideString expanded = ExpandEnvVars(path);
  if (path.find(u'%') == WideString::npos && expanded != path)
    std::abort();
  ExpandPath(path, u"/opt/tamsel/");
  return 0;
}
