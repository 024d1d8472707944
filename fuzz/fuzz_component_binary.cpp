// Binary component streams from outside: the tree reader, the typed reads and the
// conversion to text must fail cleanly on anything, and whatever converts must come back.

#include "rtl/object_text.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_tree.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

namespace {

// Walks the stream with the typed reads a property loader uses, skipping what does not fit.
void TypedWalk(std::span<const uint8_t> bytes) {
  TStreamFormatReader reader(bytes);
  TComponentHeader header;
  if (!reader.ReadSignature() || !reader.ReadComponentHeader(header))
    return;
  std::string name, text;
  WideString wide;
  std::vector<std::string> set;
  TBytes binary;
  while (!reader.EndOfList()) {
    if (!reader.ReadPropName(name))
      return;
    int32_t i;
    float f;
    int64_t c;
    bool b;
    std::optional<int32_t> index;
    if (reader.ReadInteger(i) || reader.ReadSingle(f) || reader.ReadCurrency(c) ||
        reader.ReadBoolean(b) || reader.ReadWideString(wide) || reader.ReadIdent(text) ||
        reader.ReadSet(set) || reader.ReadBinary(binary))
      continue;
    if (!reader.SkipValue())
      return;
  }
  if (reader.ReadListEnd())
    while (!reader.EndOfList())
      if (!reader.SkipComponent())
        return;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  TypedWalk(bytes);

  TStreamComponent root;
  if (LoadStreamTree(bytes, root)) {
    const TBytes again = SaveStreamTree(root);
    TStreamComponent reread;
    if (!LoadStreamTree(again, reread) || SaveStreamTree(reread) != again)
      std::abort();
  }

  std::string text;
  if (ObjectBinaryToText(bytes, text)) {
    TBytes binary;
    std::string text_again;
    if (!ObjectTextToBinary(text, binary) || !ObjectBinaryToText(binary, text_again) ||
        text_again != text)
      std::abort();
  }
  return 0;
}
