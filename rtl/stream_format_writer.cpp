/*
 * Encodes component records and typed values into a byte buffer, as a rule a kind byte followed by
 * a little-endian payload. The public Write methods funnel into a few private Put helpers that
 * append to m_buffer; with a target, the buffer is handed over once a block append brings it to 64
 * KiB, on Flush() and at destruction. Failures do not interrupt the calls: they clear m_ok, which
 * nothing here sets back, so a caller can write a whole record and test once after the final
 * Flush(). Callers keep the nesting right themselves, since list ends are not matched against
 * openings.
 */
#include "rtl/stream_format_writer.h"

#include "rtl/text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// A soft limit: one large append can take the buffer well past it before the hand-over.
constexpr size_t kFlushThreshold = 64 * 1024;

} // namespace

// The result of this last hand-over is lost, so a caller that needs it calls Flush() first. The
// target must still be alive here.
TStreamFormatWriter::~TStreamFormatWriter() { Flush(); }

bool TStreamFormatWriter::Flush() {
  if (m_target && !m_buffer.empty()) {
    // After a failure nothing more goes to the target, yet the buffer is still emptied, so later
    // writes do not pile up in memory.
    if (m_ok && !m_target->WriteBuffer(m_buffer.data(), static_cast<int64_t>(m_buffer.size())))
      m_ok = false;
    m_buffer.clear();
  }
  return m_ok;
}

TBytes TStreamFormatWriter::TakeBytes() {
  TBytes out;
  // The swap moves the bytes out without a copy and leaves the writer empty. With a target, bytes
  // taken this way no longer reach it.
  out.swap(m_buffer);
  return out;
}

void TStreamFormatWriter::FlushIfLarge() {
  if (m_target && m_buffer.size() >= kFlushThreshold)
    Flush();
}

// Does not look at the threshold; single bytes wait for the next block append or for Flush().
void TStreamFormatWriter::Put(uint8_t byte) {
  try {
    m_buffer.push_back(byte);
  } catch (...) {
    m_ok = false;
  }
}

void TStreamFormatWriter::Put(const void *data, size_t size) {
  const auto *p = static_cast<const uint8_t *>(data);
  try {
    m_buffer.insert(m_buffer.end(), p, p + size);
  } catch (...) {
    m_ok = false;
    return;
  }
  FlushIfLarge();
}

// Shifting the unsigned image makes the byte order independent of the machine: int16_t -2 becomes
// 0xFFFE and goes out as FE FF.
template <typename T> void TStreamFormatWriter::PutLE(T value) {
  uint8_t bytes[sizeof(T)];
  auto v = static_cast<std::make_unsigned_t<T>>(value);
  for (size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<uint8_t>(v >> (8 * i));
  Put(bytes, sizeof(T));
}

// The stored length counts units, not bytes: three units of size 2 give length 3 and 6 payload
// bytes. The limit is tested before the kind byte goes out, so a refused value leaves nothing half
// written.
void TStreamFormatWriter::PutCounted(TValueType kind, const void *data, size_t count, size_t unit) {
  if (count > std::numeric_limits<uint32_t>::max()) {
    m_ok = false; // the format has 4-byte lengths
    return;
  }
  WriteValueType(kind);
  PutLE(static_cast<uint32_t>(count));
  Put(data, count * unit);
}

void TStreamFormatWriter::WriteSignature() { Put(kComponentSignature, 4); }

void TStreamFormatWriter::WritePrefix(TFilerFlags flags, int32_t child_pos) {
  // Only the low four bits fit beside the 0xF0 marker; flags of 2 give the byte 0xF2.
  flags &= 0x0F;
  if (flags == 0)
    return;
  Put(static_cast<uint8_t>(0xF0 | flags));
  if (flags & ffChildPos)
    WriteInteger(child_pos);
}

void TStreamFormatWriter::WriteComponentHeader(const TComponentHeader &header) {
  WritePrefix(header.Flags, header.ChildPos);
  // A first byte from 0xF0 up is a prefix, so a class name that long needs one to be read back.
  if ((header.Flags & 0x0F) == 0 && header.ClassName.size() >= 0xF0)
    Put(0xF0);
  WriteStr(header.ClassName);
  WriteStr(header.Name);
}

void TStreamFormatWriter::WriteListEnd() { Put(0); }

void TStreamFormatWriter::WriteStr(std::string_view text) {
  if (text.size() > 255) {
    size_t cut = 255;
    // text[cut] is the first byte to be dropped. If a 3-byte character occupies bytes 254 to 256,
    // text[255] is a continuation byte, so cut moves to 254 and the whole character is left out.
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80)
      --cut; // text[cut] continues a sequence that started before the cut
    text = text.substr(0, cut);
  }
  Put(static_cast<uint8_t>(text.size()));
  Put(text.data(), text.size());
}

// The ranges are tried from the narrowest up: 127 takes one payload byte, while 128 needs vaInt16
// and goes out as 80 00.
void TStreamFormatWriter::WriteInteger(int64_t value) {
  if (value >= INT8_MIN && value <= INT8_MAX) {
    WriteValueType(TValueType::vaInt8);
    Put(static_cast<uint8_t>(value));
  } else if (value >= INT16_MIN && value <= INT16_MAX) {
    WriteValueType(TValueType::vaInt16);
    PutLE(static_cast<int16_t>(value));
  } else if (value >= INT32_MIN && value <= INT32_MAX) {
    WriteValueType(TValueType::vaInt32);
    PutLE(static_cast<int32_t>(value));
  } else {
    WriteValueType(TValueType::vaInt64);
    PutLE(value);
  }
}

void TStreamFormatWriter::WriteBoolean(bool value) {
  WriteValueType(value ? TValueType::vaTrue : TValueType::vaFalse);
}

void TStreamFormatWriter::WriteFloat(double value) { WriteExtended(DoubleToExtended(value)); }

void TStreamFormatWriter::WriteExtended(const TExtended80 &value) {
  uint8_t bytes[10];
  // The value is made canonical here, whereas WriteRawValue stores an extended value as given.
  StoreExtended(CanonicalExtended(value), bytes);
  WriteValueType(TValueType::vaExtended);
  Put(bytes, 10);
}

void TStreamFormatWriter::WriteSingle(float value) {
  if (std::isnan(value))
    value = std::signbit(value) ? -std::numeric_limits<float>::quiet_NaN()
                                : std::numeric_limits<float>::quiet_NaN();
  WriteValueType(TValueType::vaSingle);
  PutLE(std::bit_cast<uint32_t>(value));
}

// The caller has already scaled the value: 1.25 arrives as 12500 and is stored as that 64-bit
// integer.
void TStreamFormatWriter::WriteCurrency(int64_t scaled) {
  WriteValueType(TValueType::vaCurrency);
  PutLE(scaled);
}

void TStreamFormatWriter::WriteDate(double value) {
  if (std::isnan(value))
    value = std::signbit(value) ? -std::numeric_limits<double>::quiet_NaN()
                                : std::numeric_limits<double>::quiet_NaN();
  WriteValueType(TValueType::vaDate);
  PutLE(std::bit_cast<uint64_t>(value));
}

void TStreamFormatWriter::WriteString(std::string_view text) {
  // 255 is the largest length one byte can hold, so WriteStr does not cut anything here; 256 bytes
  // take the 4-byte length.
  if (text.size() <= 255) {
    WriteValueType(TValueType::vaString);
    WriteStr(text);
  } else {
    PutCounted(TValueType::vaLString, text.data(), text.size(), 1);
  }
}

void TStreamFormatWriter::WriteUTF8String(std::string_view text) {
  PutCounted(TValueType::vaUTF8String, text.data(), text.size(), 1);
}

void TStreamFormatWriter::WriteWideString(WideStringView text) {
  if (text.size() > std::numeric_limits<uint32_t>::max()) {
    m_ok = false;
    return;
  }
  WriteValueType(TValueType::vaWString);
  PutLE(static_cast<uint32_t>(text.size()));
  // Where memory already has the stored byte order the units go out as one block; otherwise PutLE
  // orders each one.
  if constexpr (std::endian::native == std::endian::little) {
    Put(text.data(), text.size() * 2);
  } else {
    for (WideChar c : text)
      PutLE(static_cast<uint16_t>(c));
  }
}

void TStreamFormatWriter::WriteIdent(std::string_view name) {
  if (SameText(name, "False"))
    WriteValueType(TValueType::vaFalse);
  else if (SameText(name, "True"))
    WriteValueType(TValueType::vaTrue);
  else if (SameText(name, "nil"))
    WriteValueType(TValueType::vaNil);
  else if (SameText(name, "Null"))
    WriteValueType(TValueType::vaNull);
  else {
    // An identifier longer than 255 bytes is cut by WriteStr.
    WriteValueType(TValueType::vaIdent);
    WriteStr(name);
  }
}

void TStreamFormatWriter::WriteBinary(std::span<const uint8_t> bytes) {
  PutCounted(TValueType::vaBinary, bytes.data(), bytes.size(), 1);
}

void TStreamFormatWriter::WriteCollectionItemBegin(std::optional<int32_t> index) {
  if (index)
    WriteInteger(*index);
  WriteListBegin();
}

// Keeps the given kind instead of choosing one: a 5 of kind vaInt32 takes five bytes here, where
// WriteInteger would use two. Integers are narrowed by a plain cast, so the value has to fit its
// Kind.
void TStreamFormatWriter::WriteRawValue(const TRawValue &value) {
  const TValueType kind = value.Kind;
  switch (kind) {
  case TValueType::vaInt8:
    WriteValueType(kind);
    Put(static_cast<uint8_t>(value.Integer));
    break;
  case TValueType::vaInt16:
    WriteValueType(kind);
    PutLE(static_cast<int16_t>(value.Integer));
    break;
  case TValueType::vaInt32:
    WriteValueType(kind);
    PutLE(static_cast<int32_t>(value.Integer));
    break;
  case TValueType::vaInt64:
    WriteValueType(kind);
    PutLE(value.Integer);
    break;
  case TValueType::vaCurrency:
    WriteCurrency(value.Integer);
    break;
  case TValueType::vaExtended: {
    uint8_t bytes[10];
    StoreExtended(value.Extended, bytes);
    WriteValueType(kind);
    Put(bytes, 10);
    break;
  }
  case TValueType::vaSingle:
    WriteValueType(kind);
    PutLE(std::bit_cast<uint32_t>(value.Single));
    break;
  case TValueType::vaDate:
    WriteValueType(kind);
    PutLE(std::bit_cast<uint64_t>(value.Double));
    break;
  case TValueType::vaString:
  case TValueType::vaIdent:
    // WriteStr would shorten a longer text and the payload would no longer be the same, so it is
    // refused before the kind byte.
    if (value.Bytes.size() > 255) {
      m_ok = false;
      return;
    }
    WriteValueType(kind);
    WriteStr(value.Bytes);
    break;
  case TValueType::vaBinary:
  case TValueType::vaLString:
  case TValueType::vaUTF8String:
    PutCounted(kind, value.Bytes.data(), value.Bytes.size(), 1);
    break;
  case TValueType::vaWString:
    // The wide text is held as raw bytes that go out unchanged; 6 bytes are stored with length 3.
    PutCounted(kind, value.Bytes.data(), value.Bytes.size() / 2, 2);
    break;
  default: // no payload, or the opening byte of a list
    WriteValueType(kind);
    break;
  }
}
