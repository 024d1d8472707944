// Stream forms of the text converters.

#include "rtl/object_text.h"
#include <algorithm>

namespace {

// The bytes from the stream's position to its end: memory streams in place, others copied.
bool RemainingBytes(TStream &input, TBytes &owned, std::span<const uint8_t> &view) {
  // The position is kept because reading a stream that is not in memory moves it, and the input
  // must stand where it was if the conversion fails.
  const int64_t start = input.Position();
  if (start < 0)
    return false;
  if (auto *memory = dynamic_cast<TMemoryStream *>(&input)) {
    const std::span<const uint8_t> all = memory->Bytes();
    // A position past the end gives an empty view, since subspan requires an offset within the
    // bytes.
    view = static_cast<uint64_t>(start) <= all.size() ? all.subspan(static_cast<size_t>(start))
                                                      : std::span<const uint8_t>();
    return true;
  }
  const int64_t left = input.Size() - start;
  // Copying is limited to 1 GiB; a negative remainder passes this test and becomes an empty buffer
  // below.
  if (left > (int64_t{1} << 30))
    return false;
  try {
    owned.resize(static_cast<size_t>(std::max<int64_t>(left, 0)));
  } catch (...) {
    return false;
  }
  const int64_t got = input.Read(owned.data(), static_cast<int64_t>(owned.size()));
  input.SetPosition(start);
  // A short read shrinks the buffer to the bytes that arrived, and a negative result leaves it
  // empty.
  owned.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  view = owned;
  return true;
}

bool Unreadable(TStreamError *error) {
  if (error)
    *error = TStreamError{0, 0, 0, "Stream read error"};
  return false;
}

} // namespace

bool ObjectBinaryToText(TStream &input, TStream &output, TStreamError *error) {
  // Backs the view for streams that had to be copied, so it must live as long as bytes is used.
  TBytes owned;
  std::span<const uint8_t> bytes;
  if (!RemainingBytes(input, owned, bytes))
    return Unreadable(error);
  std::string text;
  size_t consumed = 0;
  if (!ObjectBinaryToText(bytes, text, error, &consumed))
    return false;
  // RemainingBytes left the position at the start of the object, so adding consumed puts the input
  // just after it.
  const int64_t start = input.Position();
  if (!output.WriteBuffer(text.data(), static_cast<int64_t>(text.size())))
    return Unreadable(error);
  input.SetPosition(start + static_cast<int64_t>(consumed));
  return true;
}

bool ObjectTextToBinary(TStream &input, TStream &output, TStreamError *error) {
  TBytes owned;
  std::span<const uint8_t> bytes;
  if (!RemainingBytes(input, owned, bytes))
    return Unreadable(error);
  TBytes binary;
  size_t consumed = 0;
  const std::string_view text(reinterpret_cast<const char *>(bytes.data()), bytes.size());
  if (!ObjectTextToBinary(text, binary, error, &consumed))
    return false;
  const int64_t start = input.Position();
  if (!output.WriteBuffer(binary.data(), static_cast<int64_t>(binary.size())))
    return Unreadable(error);
  input.SetPosition(start + static_cast<int64_t>(consumed));
  return true;
}
