/*
 * Decodes a component stream held in memory while keeping a read position, m_pos, in step with
 * m_scopes, the stack of open lists, and its two depth counters. NextValue looks at a kind byte
 * without consuming it; ReadRawValue steps over it and lets ReadPayload decode the rest, and the
 * typed reads either build on that pair or decode in place after the same bounds check by Need.
 * What Open pushes must be closed by ReadListEnd, which decides from the top of the stack what has
 * ended. After the first Fail, Need refuses further reads, so the position stays where the error
 * was recorded.
 */
#include "rtl/stream_format_reader.h"

#include "rtl/numbers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A stream read through a buffer is refused beyond this size rather than attempted.
constexpr int64_t kMaxBufferedStream = int64_t{1} << 30;

// Builds the number from the highest byte down, so the result does not depend on the host's byte
// order. The shifting is done unsigned and the sign appears only in the final cast: bytes FE FF
// give 0xFFFE, which as int16_t is -2.
template <typename T> T LoadLE(const uint8_t *p) {
  std::make_unsigned_t<T> v = 0;
  for (size_t i = sizeof(T); i-- > 0;)
    v = static_cast<decltype(v)>((v << 8) | p[i]);
  return static_cast<T>(v);
}

// Strict check: besides the bit patterns it rejects overlong forms, surrogates and code points
// above 0x10FFFF. Text8ToUtf8 relies on this to choose between UTF-8 and Latin-1.
bool IsValidUtf8(std::string_view text) {
  const auto *p = reinterpret_cast<const unsigned char *>(text.data());
  const auto *end = p + text.size();
  while (p < end) {
    const unsigned char c = *p;
    if (c < 0x80) {
      ++p;
      continue;
    }
    int extra;
    char32_t cp, min;
    if ((c & 0xE0) == 0xC0)
      extra = 1, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0)
      extra = 2, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0)
      extra = 3, cp = c & 0x07, min = 0x10000;
    else
      return false;
    // end - p includes the lead byte, so a three-byte sequence (extra = 2) with only two bytes
    // left is refused before p[2] is touched.
    if (end - p <= extra)
      return false;
    for (int i = 1; i <= extra; ++i) {
      if ((p[i] & 0xC0) != 0x80)
        return false;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    // min catches overlong forms: C0 80 decodes to 0, which is below 0x80 and so had to be written
    // as one byte.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    p += 1 + extra;
  }
  return true;
}

} // namespace

// Units are copied one by one, so surrogate pairs and even lone surrogates come through unchanged.
// Bytes 41 00 give the single unit 0x0041.
WideString DecodeUtf16LE(std::string_view bytes) {
  WideString out(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<WideChar>(static_cast<uint8_t>(bytes[2 * i]) |
                                   (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return out;
}

// The choice is made for the whole text: one bad sequence makes all of it Latin-1, including parts
// that would have been valid UTF-8.
std::string Text8ToUtf8(std::string_view bytes) {
  if (IsValidUtf8(bytes))
    return std::string(bytes);
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char c : bytes) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      // Latin-1 codes equal the first 256 code points, so two bytes are enough: E9 becomes C3 (C0
      // | 3) and A9 (80 | 29).
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

TStreamFormatReader::TStreamFormatReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

TStreamFormatReader::TStreamFormatReader(TStream &stream) : m_stream(&stream) {
  m_stream_start = std::max<int64_t>(stream.Position(), 0);
  if (auto *memory = dynamic_cast<TMemoryStream *>(&stream)) {
    const std::span<const uint8_t> all = memory->Bytes();
    // A position past the end leaves m_bytes empty, so the first read fails as truncated instead
    // of forming a bad span.
    if (static_cast<uint64_t>(m_stream_start) <= all.size())
      m_bytes = all.subspan(static_cast<size_t>(m_stream_start));
    // m_bytes now views the memory stream's own storage, so that storage must not be resized or
    // freed while the reader or its views are in use.
    return;
  }
  const int64_t left = stream.Size() - m_stream_start;
  if (left > kMaxBufferedStream) {
    Fail("Stream too large");
    return;
  }
  // Failure is reported through Ok() like any malformed stream; the constructor still completes
  // and later reads simply return false.
  try {
    m_owned.resize(static_cast<size_t>(std::max<int64_t>(left, 0)));
  } catch (...) {
    Fail("Out of memory");
    return;
  }
  const int64_t got = stream.Read(m_owned.data(), static_cast<int64_t>(m_owned.size()));
  m_owned.resize(static_cast<size_t>(std::max<int64_t>(got, 0)));
  // The view is taken after the last resize, so it covers exactly the bytes that were delivered,
  // which may be fewer than requested.
  m_bytes = m_owned;
}

// Buffering has moved the stream on to its end, so the position is set back to the start plus what
// was consumed. After a failure this is the offset of the error. A reader made from a span has no
// stream to move.
TStreamFormatReader::~TStreamFormatReader() {
  if (m_stream)
    m_stream->SetPosition(m_stream_start + static_cast<int64_t>(m_pos));
}

// The offset is m_pos at the time of the call, counted from the reader's first byte. That is why
// callers that have already consumed the offending byte step back before failing.
void TStreamFormatReader::Fail(std::string_view message) {
  if (!Ok())
    return;
  m_failed = true;
  m_error.Offset = m_pos;
  m_error.Message = message.empty() ? "Invalid stream format" : std::string(message);
}

bool TStreamFormatReader::RanOut() {
  Fail("Stream read error: the data ends early");
  return false;
}

// Reached for kinds 22 to 255. The vaNull it returns is also a legal kind, so callers that accept
// vaNull have to check Ok() as well.
TValueType TStreamFormatReader::UnknownValueKind(uint8_t kind) {
  Fail("Invalid stream format: unknown value kind " + std::to_string(kind));
  return TValueType::vaNull;
}

// Nothing is copied or consumed unless all count bytes are there.
bool TStreamFormatReader::Take(void *out, size_t count) {
  if (!Need(count))
    return false;
  std::memcpy(out, m_bytes.data() + m_pos, count);
  m_pos += count;
  return true;
}

bool TStreamFormatReader::ReadSignature() {
  char signature[4];
  if (!Take(signature, 4))
    return false;
  if (std::memcmp(signature, kComponentSignature, 4) != 0) {
    m_pos -= 4;
    Fail("Invalid stream format: no component signature");
    return false;
  }
  return true;
}

bool TStreamFormatReader::ReadPrefix(TFilerFlags &flags, int32_t &child_pos) {
  flags = 0;
  child_pos = 0;
  if (!Need(1))
    return false;
  // A byte without the high nibble F is the length of the class name and is left for ReadStr. It
  // follows that a record without a prefix cannot start with a class name of 240 bytes or more,
  // since that length would be taken for a prefix.
  if ((m_bytes[m_pos] & 0xF0) != 0xF0)
    return true;
  // For example F2 gives flags 2, ffChildPos, so an integer value must come next.
  flags = m_bytes[m_pos++] & 0x0F;
  if (flags & ffChildPos) {
    if (!IsIntegerValue(NextValue())) {
      Fail("Invalid stream format: the child position is not an integer");
      return false;
    }
    // ReadInteger merely returns false for a vaInt64 outside the int32_t range. Here that has to
    // fail the stream, because the record cannot be read on without its position.
    if (!ReadInteger(child_pos)) {
      Fail("Invalid stream format: the child position is out of range");
      return false;
    }
  }
  return true;
}

// Counts the nesting before pushing the scope; the 65th level of either kind fails. Sets and items
// are not counted: a set holds only strings, and an item sits inside a collection that has been
// counted already.
bool TStreamFormatReader::Open(Scope scope) {
  if (scope == Scope::Properties) {
    if (m_component_depth >= kMaxComponentDepth) {
      Fail("Components nested too deeply");
      return false;
    }
    ++m_component_depth;
  } else if (scope == Scope::List || scope == Scope::Collection) {
    if (m_value_depth >= kMaxValueDepth) {
      Fail("Values nested too deeply");
      return false;
    }
    ++m_value_depth;
  }
  m_scopes.push_back(scope);
  return true;
}

bool TStreamFormatReader::ReadComponentHeader(TComponentHeader &header) {
  if (!ReadPrefix(header.Flags, header.ChildPos) || !ReadStr(header.ClassName))
    return false;
  // Without a class a record means nothing, and written again it would read as the end of
  // its list.
  if (header.ClassName.empty()) {
    Fail("Invalid stream format: a component without a class name");
    return false;
  }
  // The component is opened last, after both names, so a record that breaks off earlier leaves the
  // scope stack and depth untouched.
  return ReadStr(header.Name) && Open(Scope::Properties);
}

// The zero byte is the same for all lists, so its meaning comes from the innermost scope. A
// component needs two calls: the first ends its properties, the second its children.
bool TStreamFormatReader::ReadListEnd() {
  uint8_t byte;
  if (!TakeByte(byte))
    return false;
  if (byte != 0) {
    --m_pos;
    Fail("Invalid stream format: a list does not end here");
    return false;
  }
  // With nothing open the zero is just consumed, which lets a caller read a bare list that it did
  // not open through this reader.
  if (m_scopes.empty())
    return true;
  const Scope scope = m_scopes.back();
  m_scopes.pop_back();
  switch (scope) {
  case Scope::Properties:
    // The depth stays as it is, because the component remains open until its child list ends. A
    // record without children therefore finishes with two zero bytes.
    m_scopes.push_back(Scope::Children); // the same component, now its children
    break;
  case Scope::Children:
    --m_component_depth;
    break;
  case Scope::List:
  case Scope::Collection:
    --m_value_depth;
    break;
  case Scope::Set:
  case Scope::Item:
    break;
  }
  return true;
}

// The view points into m_bytes and nothing is copied. Length 0 is accepted and gives an empty
// text; callers that need a name check for that themselves.
bool TStreamFormatReader::ReadStrView(std::string_view &text) {
  uint8_t length;
  if (!TakeByte(length) || !Need(length))
    return false;
  text = std::string_view(reinterpret_cast<const char *>(m_bytes.data() + m_pos), length);
  m_pos += length;
  return true;
}

bool TStreamFormatReader::ReadStr(std::string &text) {
  std::string_view view;
  if (!ReadStrView(view))
    return false;
  text.assign(view);
  return true;
}

bool TStreamFormatReader::ReadPropNameView(std::string_view &name) {
  if (!ReadStrView(name))
    return false;
  if (name.empty()) {
    // An empty name consumed only its length byte, so one step back puts the error offset on it.
    --m_pos;
    Fail("Invalid stream format: empty property name");
    return false;
  }
  return true;
}

bool TStreamFormatReader::ReadPropName(std::string &name) {
  std::string_view view;
  if (!ReadPropNameView(view))
    return false;
  name.assign(view);
  return true;
}

// Expects the kind byte to be consumed already. The value is reset first, so fields that do not
// belong to this kind hold their defaults and not data from an earlier read.
bool TStreamFormatReader::ReadPayload(TValueType kind, TRawValue &value) {
  value = TRawValue();
  value.Kind = kind;
  // Stays at the start of the payload while the helpers below advance m_pos, so the cases can
  // check and consume first and decode from p afterwards.
  const uint8_t *p = m_bytes.data() + m_pos;
  auto fixed = [&](size_t size) {
    if (!Need(size))
      return false;
    m_pos += size;
    return true;
  };
  // For payloads with a 4-byte count of units: a vaWString count of 3 covers 6 bytes.
  auto counted = [&](size_t unit) {
    if (!Need(4))
      return false;
    const uint64_t count = LoadLE<uint32_t>(p);
    m_pos += 4;
    // The product is 64-bit, so even the largest count times 2 cannot wrap around and pass the
    // check.
    if (count * unit > Remaining()) {
      m_pos -= 4;
      Fail("Invalid stream format: a length runs past the end of the data");
      return false;
    }
    value.Bytes = std::string_view(reinterpret_cast<const char *>(p + 4), count * unit);
    m_pos += count * unit;
    return true;
  };
  switch (kind) {
  case TValueType::vaNull:
  case TValueType::vaFalse:
  case TValueType::vaTrue:
  case TValueType::vaNil:
    return true;
  case TValueType::vaList:
    return Open(Scope::List);
  case TValueType::vaSet:
    return Open(Scope::Set);
  case TValueType::vaCollection:
    return Open(Scope::Collection);
  case TValueType::vaInt8:
    // The && keeps the load behind the bounds check, and the comma expression makes the result
    // true whatever number was stored, zero included.
    return fixed(1) && ((value.Integer = static_cast<int8_t>(p[0])), true);
  case TValueType::vaInt16:
    return fixed(2) && ((value.Integer = LoadLE<int16_t>(p)), true);
  case TValueType::vaInt32:
    return fixed(4) && ((value.Integer = LoadLE<int32_t>(p)), true);
  case TValueType::vaInt64:
  case TValueType::vaCurrency:
    return fixed(8) && ((value.Integer = LoadLE<int64_t>(p)), true);
  case TValueType::vaExtended:
    return fixed(10) && ((value.Extended = LoadExtended(p)), true);
  case TValueType::vaSingle:
    return fixed(4) && ((value.Single = std::bit_cast<float>(LoadLE<uint32_t>(p))), true);
  case TValueType::vaDate:
    return fixed(8) && ((value.Double = std::bit_cast<double>(LoadLE<uint64_t>(p))), true);
  case TValueType::vaString:
  case TValueType::vaIdent: {
    // The first check makes the length byte p[0] readable; the second covers that byte and the
    // text together.
    if (!Need(1) || !Need(1 + static_cast<size_t>(p[0])))
      return false;
    value.Bytes = std::string_view(reinterpret_cast<const char *>(p + 1), p[0]);
    m_pos += 1 + p[0];
    return true;
  }
  case TValueType::vaBinary:
  case TValueType::vaLString:
  case TValueType::vaUTF8String:
    return counted(1);
  case TValueType::vaWString:
    return counted(2);
  }
  return false;
}

bool TStreamFormatReader::ReadRawValue(TRawValue &value) {
  const TValueType kind = NextValue();
  // vaNull is both a real value and the answer after a failure, so only Ok() tells them apart.
  if (!Ok())
    return false;
  ++m_pos;
  if (!ReadPayload(kind, value)) {
    if (Ok())
      --m_pos;
    return false;
  }
  return true;
}

// Recurses only for elements of lists and for property values in collection items; ReadRawValue
// opens the scope and the matching ReadListEnd closes it, so a successful skip leaves the stack as
// it was.
bool TStreamFormatReader::SkipValueAt(int depth) {
  if (depth > kMaxValueDepth) {
    Fail("Values nested too deeply");
    return false;
  }
  TRawValue value;
  if (!ReadRawValue(value))
    return false;
  switch (value.Kind) {
  case TValueType::vaList:
    // A failed stream also ends this loop. ReadListEnd then returns false, so the failure still
    // reaches the caller.
    while (!EndOfList())
      if (!SkipValueAt(depth + 1))
        return false;
    return ReadListEnd();
  case TValueType::vaSet: {
    std::string_view member;
    while (!EndOfList())
      if (!ReadStrView(member))
        return false;
    return ReadListEnd();
  }
  case TValueType::vaCollection:
    while (!EndOfList()) {
      std::optional<int32_t> index;
      if (!ReadCollectionItemBegin(index))
        return false;
      while (!EndOfList()) {
        std::string_view name;
        if (!ReadPropNameView(name) || !SkipValueAt(depth + 1))
          return false;
      }
      if (!ReadListEnd())
        return false;
    }
    return ReadListEnd();
  default:
    return true;
  }
}

// Starts from the lists already open, so skipping inside a nested list does not get a fresh depth
// allowance.
bool TStreamFormatReader::SkipValue() { return SkipValueAt(m_value_depth); }

bool TStreamFormatReader::SkipProperty() {
  std::string_view name;
  return ReadPropNameView(name) && SkipValue();
}

// Follows the record's layout: header, properties, zero, children, zero. The recursion is bounded
// by Open, which ReadComponentHeader calls for each record.
bool TStreamFormatReader::SkipComponentAt(int depth) {
  TComponentHeader header;
  if (!ReadComponentHeader(header))
    return false;
  while (!EndOfList())
    if (!SkipProperty())
      return false;
  if (!ReadListEnd())
    return false;
  while (!EndOfList())
    if (!SkipComponentAt(depth + 1))
      return false;
  return ReadListEnd();
}

bool TStreamFormatReader::SkipComponent() { return SkipComponentAt(m_component_depth); }

bool TStreamFormatReader::ReadInt64(int64_t &value) {
  const TValueType kind = NextValue();
  const uint8_t *p = m_bytes.data() + m_pos + 1;
  size_t size;
  switch (kind) {
  case TValueType::vaInt8:
    size = 1;
    break;
  case TValueType::vaInt16:
    size = 2;
    break;
  case TValueType::vaInt32:
    size = 4;
    break;
  case TValueType::vaInt64:
    size = 8;
    break;
  default:
    return false;
  }
  // The kind byte is still unread here, hence the 1; on success both are consumed together.
  if (!Need(1 + size))
    return false;
  value = size == 1   ? static_cast<int8_t>(p[0])
          : size == 2 ? LoadLE<int16_t>(p)
          : size == 4 ? LoadLE<int32_t>(p)
                      : LoadLE<int64_t>(p);
  m_pos += 1 + size;
  return true;
}

bool TStreamFormatReader::ReadInteger(int32_t &value) {
  const TValueType kind = NextValue();
  if (!IsIntegerValue(kind))
    return false;
  // The wide value is examined before anything is consumed. 3000000000 exceeds 2147483647, so the
  // call returns false with Ok() still true, and the caller can go on with ReadInt64.
  if (kind == TValueType::vaInt64) {
    if (!Need(9))
      return false;
    const int64_t wide = LoadLE<int64_t>(m_bytes.data() + m_pos + 1);
    if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max())
      return false;
  }
  int64_t wide;
  if (!ReadInt64(wide))
    return false;
  value = static_cast<int32_t>(wide);
  return true;
}

bool TStreamFormatReader::ReadBoolean(bool &value) {
  const TValueType kind = NextValue();
  if (kind != TValueType::vaFalse && kind != TValueType::vaTrue)
    return false;
  ++m_pos;
  value = kind == TValueType::vaTrue;
  return true;
}

// Reads the value normally and then rewinds. Restoring m_pos is enough, since none of the accepted
// kinds opens a scope. A caller that accepts the number moves to end itself.
bool TStreamFormatReader::PeekNumber(TExtended80 &value, TRawValue &raw, size_t &end) {
  const TValueType kind = NextValue();
  switch (kind) {
  case TValueType::vaInt8:
  case TValueType::vaInt16:
  case TValueType::vaInt32:
  case TValueType::vaInt64:
  case TValueType::vaExtended:
  case TValueType::vaSingle:
  case TValueType::vaCurrency:
  case TValueType::vaDate:
    break;
  default:
    return false;
  }
  const size_t start = m_pos;
  if (!ReadRawValue(raw))
    return false;
  end = m_pos;
  m_pos = start;
  switch (kind) {
  case TValueType::vaExtended:
    value = raw.Extended;
    break;
  case TValueType::vaSingle:
    value = DoubleToExtended(raw.Single);
    break;
  case TValueType::vaDate:
    value = DoubleToExtended(raw.Double);
    break;
  case TValueType::vaCurrency:
    // A stored 12345 becomes 1.2345. Going through a double can round very large amounts, which is
    // why ReadCurrency uses raw.Integer for this kind.
    value = DoubleToExtended(static_cast<double>(raw.Integer) / 10000.0);
    break;
  default:
    value = Int64ToExtended(raw.Integer);
    break;
  }
  return true;
}

bool TStreamFormatReader::ReadExtended(TExtended80 &value) {
  if (NextValue() == TValueType::vaExtended) { // what writers write for every float
    // 11 is the kind byte plus the 10-byte float.
    if (!Need(11))
      return false;
    value = LoadExtended(m_bytes.data() + m_pos + 1);
    m_pos += 11;
    return true;
  }
  TRawValue raw;
  size_t end;
  if (!PeekNumber(value, raw, end))
    return false;
  m_pos = end;
  return true;
}

bool TStreamFormatReader::ReadFloat(double &value) {
  TExtended80 number;
  if (!ReadExtended(number))
    return false;
  value = ExtendedToDouble(number);
  return true;
}

bool TStreamFormatReader::ReadSingle(float &value) {
  // A stored single is taken bit for bit, with no detour through the extended form.
  if (NextValue() == TValueType::vaSingle) {
    if (!Need(5))
      return false;
    value = std::bit_cast<float>(LoadLE<uint32_t>(m_bytes.data() + m_pos + 1));
    m_pos += 5;
    return true;
  }
  if (NextValue() == TValueType::vaExtended) { // what writers write for every float
    if (!Need(11))
      return false;
    value = ExtendedToSingle(LoadExtended(m_bytes.data() + m_pos + 1));
    m_pos += 11;
    return true;
  }
  TExtended80 number;
  if (!ReadExtended(number))
    return false;
  value = ExtendedToSingle(number);
  return true;
}

bool TStreamFormatReader::ReadCurrency(int64_t &value) {
  TRawValue raw;
  TExtended80 number;
  size_t end;
  if (!PeekNumber(number, raw, end))
    return false;
  int64_t scaled;
  if (raw.Kind == TValueType::vaCurrency) {
    scaled = raw.Integer;
  } else {
    const double d = ExtendedToDouble(number) * 10000.0;
    if (!(std::fabs(d) < 9.2e18)) // NaN, infinities and values past the currency range
      return false;
    // The stored scale is applied before rounding, so 1.5 gives 15000.
    scaled = Round(d);
  }
  // Consumed only after the range check, so a refused number is still there to be skipped or read
  // as another type.
  m_pos = end;
  value = scaled;
  return true;
}

bool TStreamFormatReader::ReadDate(double &value) { return ReadFloat(value); }

// Checking the kind first is what keeps a mismatch from consuming anything. vaIdent is
// deliberately not matched: ReadIdent handles it.
bool TStreamFormatReader::ReadTextValue(TRawValue &raw) {
  const TValueType kind = NextValue();
  return (kind == TValueType::vaString || kind == TValueType::vaLString ||
          kind == TValueType::vaUTF8String || kind == TValueType::vaWString) &&
         ReadRawValue(raw);
}

bool TStreamFormatReader::ReadString(std::string &value) {
  TRawValue raw;
  if (!ReadTextValue(raw))
    return false;
  value = raw.Kind == TValueType::vaWString ? WideToUtf8(DecodeUtf16LE(raw.Bytes))
                                            : Text8ToUtf8(raw.Bytes);
  return true;
}

bool TStreamFormatReader::ReadWideString(WideString &value) {
  TRawValue raw;
  if (!ReadTextValue(raw))
    return false;
  if (raw.Kind == TValueType::vaWString) {
    value = DecodeUtf16LE(raw.Bytes);
    return true;
  }
  // ASCII, the usual caption or name, widens unit by unit without the two passes through UTF-8.
  if (std::all_of(raw.Bytes.begin(), raw.Bytes.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    // The check above leaves only values below 0x80, so widening cannot sign-extend a char into a
    // wrong unit.
    value.assign(raw.Bytes.begin(), raw.Bytes.end());
    return true;
  }
  value = Utf8ToWide(Text8ToUtf8(raw.Bytes));
  return true;
}

bool TStreamFormatReader::ReadIdent(std::string &value) {
  const TValueType kind = NextValue();
  const char *name = nullptr;
  switch (kind) {
  case TValueType::vaIdent: {
    TRawValue raw;
    if (!ReadRawValue(raw))
      return false;
    value.assign(raw.Bytes);
    return true;
  }
  case TValueType::vaFalse:
    name = "False";
    break;
  case TValueType::vaTrue:
    name = "True";
    break;
  case TValueType::vaNil:
    name = "nil";
    break;
  case TValueType::vaNull:
    name = "Null";
    break;
  default:
    return false;
  }
  // After a failure NextValue also answers vaNull, and without this check the call would return
  // "Null" and move past the error.
  if (!Ok())
    return false;
  ++m_pos;
  value = name;
  return true;
}

// Members are gathered in a local list and swapped in only once the closing zero is read, so a
// failure leaves the caller's list unchanged.
bool TStreamFormatReader::ReadSet(std::vector<std::string> &members) {
  if (!ReadSetBegin())
    return false;
  std::vector<std::string> out;
  std::string_view member;
  while (!EndOfList()) {
    if (!ReadStrView(member))
      return false;
    out.emplace_back(member);
  }
  if (!ReadListEnd())
    return false;
  members.swap(out);
  return true;
}

// The span aliases the reader's bytes; ReadBinary makes the copy for callers that keep the data
// longer.
bool TStreamFormatReader::ReadBinaryView(std::span<const uint8_t> &value) {
  if (NextValue() != TValueType::vaBinary)
    return false;
  TRawValue raw;
  if (!ReadRawValue(raw))
    return false;
  value = {reinterpret_cast<const uint8_t *>(raw.Bytes.data()), raw.Bytes.size()};
  return true;
}

bool TStreamFormatReader::ReadBinary(TBytes &value) {
  std::span<const uint8_t> view;
  if (!ReadBinaryView(view))
    return false;
  value.assign(view.begin(), view.end());
  return true;
}

// ReadRawValue does the opening, and raw is discarded because a list has no payload of its own. On
// success the caller owes a ReadListEnd.
bool TStreamFormatReader::ReadListBegin() {
  TRawValue raw;
  return NextValue() == TValueType::vaList && ReadRawValue(raw);
}

bool TStreamFormatReader::ReadSetBegin() {
  TRawValue raw;
  return NextValue() == TValueType::vaSet && ReadRawValue(raw);
}

bool TStreamFormatReader::ReadCollectionBegin() {
  TRawValue raw;
  return NextValue() == TValueType::vaCollection && ReadRawValue(raw);
}

// Bytes 02 05 01 give index 5 and open the item; a lone 01 opens an item without an index.
bool TStreamFormatReader::ReadCollectionItemBegin(std::optional<int32_t> &index) {
  index.reset();
  if (IsIntegerValue(NextValue())) {
    int32_t value;
    if (!ReadInteger(value)) {
      Fail("Invalid stream format: a collection index is out of range");
      return false;
    }
    index = value;
  }
  if (NextValue() != TValueType::vaList) {
    Fail("Invalid stream format: a collection item does not start with a list");
    return false;
  }
  // The list byte is consumed by hand because the item holds named properties, not plain values.
  // It is therefore opened as an Item, which adds nothing to the value depth.
  ++m_pos;
  return Open(Scope::Item);
}
