// Shell link parsing must be total: any bytes give a clean refusal or a link, never a crash.

#include "platform/desktop/shell_link.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  plat::ShellLink link;
  if (plat::parse_shell_link(bytes, link)) {
    // What was read came from the input: no text can be longer than the input itself.
    if (link.target.size() > size || link.arguments.size() > size)
      std::abort();
  }
  return 0;
}
