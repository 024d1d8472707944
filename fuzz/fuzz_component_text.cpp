// Text-form component streams from outside (style files, stored trees): the parser must
// fail cleanly on anything, and what it accepts must convert to text and back unchanged.

#include "rtl/object_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string_view text(reinterpret_cast<const char *>(data), size);
  TBytes binary;
  TStreamError error;
  if (!ObjectTextToBinary(text, binary, &error)) {
    if (error.Message.empty() || error.Offset > size)
      std::abort();
    return 0;
  }
  std::string written;
  TBytes again;
  if (!ObjectBinaryToText(binary, written, &error) || !ObjectTextToBinary(written, again) ||
      again != binary)
    std::abort();
  return 0;
}
