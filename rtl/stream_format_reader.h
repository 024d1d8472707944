#pragma once
// Reading the binary component stream, value by value, with every length and count checked
// against the bytes that are left.
//
// Two kinds of failure are kept apart:
//  - The stream is malformed (truncated, an unknown kind byte, a length past the end, too
//    deep): the reader records the error, Ok() turns false and stays false, every later read
//    returns false or a neutral value, and EndOfList() returns true so that loops end.
//  - A typed read meets a value of another kind (ReadInteger on a string): it returns false,
//    consumes nothing and leaves Ok() true, so a caller can SkipValue() and go on.
//
// Structure is read with the same calls the class library's reader offers:
//
//   reader.ReadSignature();
//   reader.ReadComponentHeader(header);          // opens the component
//   while (!reader.EndOfList()) {                // properties
//     reader.ReadPropName(name);
//     ... a typed read, or SkipValue() ...
//   }
//   reader.ReadListEnd();                        // end of properties
//   while (!reader.EndOfList()) ... child: ReadComponentHeader ... (recursively)
//   reader.ReadListEnd();                        // end of children, closes the component
//
// Lists, sets and collections are opened by reading their kind (ReadListBegin,
// ReadCollectionBegin, ReadSetBegin, or ReadRawValue) and closed by ReadListEnd(); each
// ReadListEnd() closes whatever was opened last. Opening more than kMaxComponentDepth
// components or kMaxValueDepth lists/collections fails the stream.

#include "rtl/extended_float.h"
#include "rtl/stream_format.h"
#include "rtl/streams.h"
#include "rtl/wide_string.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One value as stored, for generic walkers (trees, converters). Views point into the
// reader's bytes and stay valid as long as the reader.
struct TRawValue {
  TValueType Kind = TValueType::vaNull;
  int64_t Integer = 0;    // vaInt8..vaInt64 sign-extended; vaCurrency scaled by 10000
  TExtended80 Extended;   // vaExtended, as stored
  float Single = 0;       // vaSingle
  double Double = 0;      // vaDate
  std::string_view Bytes; // vaString, vaLString, vaUTF8String, vaIdent, vaBinary; for
                          // vaWString the UTF-16 little-endian bytes (2 per unit)
};

class TStreamFormatReader {
public:
  // The bytes must outlive the reader (a temporary buffer is refused at compile time).
  explicit TStreamFormatReader(std::span<const uint8_t> bytes);
  TStreamFormatReader(TBytes &&) = delete;
  // Reads from the stream's position to its end (memory streams in place, others through a
  // buffer). On destruction the stream is left just after the bytes consumed.
  explicit TStreamFormatReader(TStream &stream);
  ~TStreamFormatReader();
  TStreamFormatReader(const TStreamFormatReader &) = delete;
  TStreamFormatReader &operator=(const TStreamFormatReader &) = delete;

  bool Ok() const { return !m_failed; }
  const TStreamError &Error() const { return m_error; }
  // Marks the stream as unreadable at the current position (first failure wins).
  void Fail(std::string_view message);
  size_t Position() const { return m_pos; }
  size_t Remaining() const { return m_bytes.size() - m_pos; }
  int ComponentDepth() const { return m_component_depth; }

  // Structure.
  bool ReadSignature();
  // The optional prefix byte, and the child position when the flags announce one. Without a
  // prefix, Flags is 0 and nothing is consumed.
  bool ReadPrefix(TFilerFlags &flags, int32_t &child_pos);
  // Prefix, class name and object name; opens the component (properties first).
  bool ReadComponentHeader(TComponentHeader &header);
  // True when the next byte is the 0 that ends a list; also true once the stream failed or
  // ran out (which fails it), so that every loop over a list ends.
  bool EndOfList() { return !Need(1) || m_bytes[m_pos] == 0; }
  // Reads the 0 byte and closes the innermost open list, set, collection, collection item,
  // property list or child list.
  bool ReadListEnd();
  // A short string (1-byte length, bytes).
  bool ReadStr(std::string &text);
  bool ReadStrView(std::string_view &text);
  // A property name; an empty one (the end of the list) fails the stream.
  bool ReadPropName(std::string &name);
  bool ReadPropNameView(std::string_view &name);

  // Values.
  // The kind of the next value without reading it; vaNull once the stream failed. A byte
  // that is no kind fails the stream. Other filers' Unicode string kind is given as vaWString.
  TValueType NextValue() {
    if (!Need(1))
      return TValueType::vaNull;
    const uint8_t kind = m_bytes[m_pos];
    if (kind > kLastValueType)
      return kind == kForeignWideStringKind ? TValueType::vaWString : UnknownValueKind(kind);
    return static_cast<TValueType>(kind);
  }
  // Reads one whole value, except that for vaList, vaSet and vaCollection only the kind is
  // read and the list is opened: read its elements (values, set member names via ReadStr,
  // collection items) up to EndOfList(), then ReadListEnd().
  bool ReadRawValue(TRawValue &value);
  // Skips one value of any kind, lists and collections included.
  bool SkipValue();
  // Skips a property (name and value) or a whole component record (with its children).
  bool SkipProperty();
  bool SkipComponent();

  // Typed reads: false, with nothing consumed, when the next value has another kind.
  bool ReadInteger(int32_t &value); // vaInt8/16/32, or vaInt64 within range
  bool ReadInt64(int64_t &value);   // any integer kind
  bool ReadBoolean(bool &value);    // vaFalse, vaTrue
  // Any number: extended, single, date, currency and integers (integers exactly).
  bool ReadExtended(TExtended80 &value);
  bool ReadFloat(double &value);     // rounded to nearest from the extended form
  bool ReadSingle(float &value);     // rounded once, directly from the extended form
  bool ReadCurrency(int64_t &value); // scaled by 10000; other numbers rounded, range-checked
  bool ReadDate(double &value);
  // vaString, vaLString, vaUTF8String and vaWString. 8-bit payloads are UTF-8; one that is
  // not valid UTF-8 is taken as Latin-1 (texts from older code-page streams).
  bool ReadString(std::string &value);
  bool ReadWideString(WideString &value);
  // vaIdent, and the names of vaFalse, vaTrue, vaNil and vaNull ("False", "True", "nil",
  // "Null").
  bool ReadIdent(std::string &value);
  bool ReadSet(std::vector<std::string> &members);
  bool ReadBinary(TBytes &value);
  bool ReadBinaryView(std::span<const uint8_t> &value);
  bool ReadListBegin();
  bool ReadSetBegin();
  bool ReadCollectionBegin();
  // A collection item: its optional index, then the byte 1; opens the item's property list.
  bool ReadCollectionItemBegin(std::optional<int32_t> &index);

private:
  enum class Scope : uint8_t { Properties, Children, List, Set, Collection, Item };
  // False (failing the stream) when fewer than Count bytes remain.
  bool Need(size_t count) {
    if (m_failed)
      return false;
    if (count > Remaining())
      return RanOut();
    return true;
  }
  bool RanOut();
  TValueType UnknownValueKind(uint8_t kind);
  bool Take(void *out, size_t count);
  bool TakeByte(uint8_t &out) {
    if (!Need(1))
      return false;
    out = m_bytes[m_pos++];
    return true;
  }
  bool ReadPayload(TValueType kind, TRawValue &value);
  // The next value when it is one of the string kinds.
  bool ReadTextValue(TRawValue &raw);
  bool Open(Scope scope);
  bool SkipValueAt(int depth);
  bool SkipComponentAt(int depth);
  // Decodes the next numeric value into an extended without consuming it (End: the position
  // after it); false for other kinds.
  bool PeekNumber(TExtended80 &value, TRawValue &raw, size_t &end);

  std::span<const uint8_t> m_bytes;
  size_t m_pos = 0;
  TBytes m_owned;
  TStream *m_stream = nullptr;
  int64_t m_stream_start = 0;
  std::vector<Scope> m_scopes;
  int m_component_depth = 0;
  int m_value_depth = 0;
  TStreamError m_error;
  bool m_failed = false;
};

// UTF-16 little-endian bytes (as in a vaWString payload) as a wide text; an odd last byte is
// ignored.
WideString DecodeUtf16LE(std::string_view bytes);
// 8-bit text as UTF-8: valid UTF-8 as it is, anything else read as Latin-1.
std::string Text8ToUtf8(std::string_view bytes);
