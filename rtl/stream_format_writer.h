#pragma once
// Writing the binary component stream. The writer collects bytes in memory; with a target
// stream it hands them over in large blocks and on Flush() (and on destruction). A failed
// write to the target, or a value the format cannot hold, turns Ok() false for good.
//
//   writer.WriteSignature();
//   writer.WriteComponentHeader({0, 0, "TkpLayout", "Layout1"});
//   writer.WritePropName("Opacity"); writer.WriteFloat(0.5);
//   writer.WriteListEnd();  // end of properties
//   ... children: WriteComponentHeader ... WriteListEnd() twice ...
//   writer.WriteListEnd();  // end of children

#include "rtl/extended_float.h"
#include "rtl/stream_format.h"
#include "rtl/stream_format_reader.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"

#include <optional>
#include <span>
#include <string_view>

class TStreamFormatWriter {
public:
  TStreamFormatWriter() = default;
  // Writes at the stream's position.
  explicit TStreamFormatWriter(TStream &target) : m_target(&target) {}
  ~TStreamFormatWriter();
  TStreamFormatWriter(const TStreamFormatWriter &) = delete;
  TStreamFormatWriter &operator=(const TStreamFormatWriter &) = delete;

  bool Ok() const { return m_ok; }
  // Hands the collected bytes to the target stream; false once anything failed.
  bool Flush();
  // The bytes not yet handed over (everything, without a target).
  const TBytes &Bytes() const { return m_buffer; }
  TBytes TakeBytes();

  void WriteSignature();
  // The prefix byte only when there are flags; the child position when ffChildPos is set.
  void WritePrefix(TFilerFlags flags, int32_t child_pos);
  void WriteComponentHeader(const TComponentHeader &header);
  // One 0 byte: ends properties, children, lists, sets, collections and their items.
  void WriteListEnd();
  // A short string. Longer texts are cut at 255 bytes, before a UTF-8 sequence that would
  // not fit.
  void WriteStr(std::string_view text);
  void WritePropName(std::string_view name) { WriteStr(name); }

  void WriteValueType(TValueType kind) { Put(static_cast<uint8_t>(kind)); }
  // A value exactly as TStreamFormatReader::ReadRawValue gives it (same kind, same payload);
  // for vaList, vaSet and vaCollection only the kind byte.
  void WriteRawValue(const TRawValue &value);
  // The smallest of vaInt8, vaInt16, vaInt32 and vaInt64 that holds the value.
  void WriteInteger(int64_t value);
  void WriteBoolean(bool value);
  // Floats go out as vaExtended; NaNs as the canonical quiet NaN of their sign.
  void WriteFloat(double value);
  void WriteExtended(const TExtended80 &value);
  void WriteSingle(float value);
  void WriteCurrency(int64_t scaled); // value x 10000
  void WriteDate(double value);
  // 8-bit text as it is: vaString up to 255 bytes, vaLString beyond.
  void WriteString(std::string_view text);
  void WriteUTF8String(std::string_view text);
  void WriteWideString(WideStringView text);
  // vaIdent; the names False, True, nil and Null (any case) go out as their own kinds.
  void WriteIdent(std::string_view name);
  void WriteNil() { WriteValueType(TValueType::vaNil); }
  void WriteNull() { WriteValueType(TValueType::vaNull); }
  void WriteBinary(std::span<const uint8_t> bytes);
  void WriteListBegin() { WriteValueType(TValueType::vaList); }
  // Members with WriteStr, then WriteListEnd().
  void WriteSetBegin() { WriteValueType(TValueType::vaSet); }
  void WriteCollectionBegin() { WriteValueType(TValueType::vaCollection); }
  // Items: the optional index, the list byte, properties, then WriteListEnd().
  void WriteCollectionItemBegin(std::optional<int32_t> index);

private:
  void Put(uint8_t byte);
  void Put(const void *data, size_t size);
  template <typename T> void PutLE(T value);
  void PutCounted(TValueType kind, const void *data, size_t count, size_t unit);
  void FlushIfLarge();

  TStream *m_target = nullptr;
  TBytes m_buffer;
  bool m_ok = true;
};
