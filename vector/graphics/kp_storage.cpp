/*
 * Keeps named items in a string list whose object slots own them, and turns the set into a
 * component stream and back. Saving writes each item in the form its kind calls for; loading goes
 * by the kind found in the stream and gets the item to fill from Values. The file functions wrap a
 * text conversion around the same stream code.
 */
#include "vector/graphics/kp_storage.h"

#include "rtl/class_builder.h"
#include "rtl/file_stream.h"
#include "rtl/object_text.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_writer.h"

// --- items ---------------------------------------------------------------------------------------

void TkpStorageItem::SetAsString(const WideString &value) {
  // Only the kind says which field is current. The setters leave the other fields alone, so an
  // older value of another type stays readable.
  m_text = value;
  m_kind = TValueType::vaWString;
}

void TkpStorageItem::SetAsFloat(float value) {
  m_float = value;
  m_kind = TValueType::vaSingle;
}

void TkpStorageItem::SetAsInteger(int32_t value) {
  m_integer = value;
  m_kind = TValueType::vaInt32;
}

void TkpStorageItem::SetAsBool(bool value) {
  // A boolean is stored in the kind alone; AsBool compares against vaTrue.
  m_kind = value ? TValueType::vaTrue : TValueType::vaFalse;
}

TMemoryStream *TkpStorageItem::AsStream() {
  // Asking for the stream is enough to change the kind, even if nothing is written. A stream from
  // earlier use comes back with its contents and position, and the item keeps ownership.
  m_kind = TValueType::vaBinary;
  if (!m_binary)
    m_binary = MakeOwned<TMemoryStream>();
  return m_binary.get();
}

TAMSEL_PUBLISH(TkpStorageItem, b) {}

// --- the store -----------------------------------------------------------------------------------

TkpStorage::TkpStorage() = default;

TkpStorage::~TkpStorage() {
  // The list holds the items as plain object pointers, so they are freed here.
  for (int i = 0; i < m_items.Count(); ++i)
    TObject::Free(m_items.GetObject(i));
}

TkpStorageItem *TkpStorage::Values(const WideString &name) {
  const int index = m_items.IndexOf(name);
  // Objects enter the list only through the AddObject call below, which makes the static_cast
  // valid.
  if (index >= 0)
    return static_cast<TkpStorageItem *>(m_items.GetObject(index));
  // A lookup also creates: an unknown name adds an item of kind vaNull, which Count includes but
  // SaveToStream leaves out.
  auto *item = new TkpStorageItem;
  m_items.AddObject(name, item);
  return item;
}

bool TkpStorage::SaveToStream(TStream &stream) const {
  TStreamFormatWriter writer(stream);
  writer.WriteSignature();
  writer.WriteComponentHeader({0, 0, "Root", ""});
  for (int i = 0; i < m_items.Count(); ++i) {
    const auto *item = static_cast<const TkpStorageItem *>(m_items.GetObject(i));
    if (!item || item->m_kind == TValueType::vaNull)
      continue;
    writer.WritePropName(WideToUtf8(m_items.Get(i))); // cut at 255 bytes
    // A loaded item keeps the kind found in its stream, so kinds that no setter produces, such as
    // vaInt8 or vaExtended, also arrive here.
    switch (item->m_kind) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
      writer.WriteInteger(item->m_integer);
      break;
    case TValueType::vaExtended:
    case TValueType::vaSingle:
      writer.WriteFloat(item->m_float);
      break;
    case TValueType::vaString:
    case TValueType::vaLString:
      writer.WriteString(WideToUtf8(item->m_text));
      break;
    case TValueType::vaFalse:
    case TValueType::vaTrue:
      writer.WriteBoolean(item->m_kind == TValueType::vaTrue);
      break;
    case TValueType::vaBinary:
      writer.WriteBinary(item->m_binary ? item->m_binary->Bytes() : std::span<const uint8_t>());
      break;
    default: // vaWString, and anything else that holds text
      writer.WriteWideString(item->m_text);
      break;
    }
  }
  // The first end marker closes the root's properties, the second its empty list of children.
  writer.WriteListEnd();
  writer.WriteListEnd();
  return writer.Flush();
}

bool TkpStorage::LoadFromStream(TStream &stream) {
  uint8_t signature[4]; // read but not checked
  if (!stream.ReadBuffer(signature, 4))
    return false;
  TStreamFormatReader reader(stream);
  TComponentHeader header;
  if (!reader.ReadComponentHeader(header))
    return false;
  while (!reader.EndOfList()) {
    std::string name;
    if (!reader.ReadPropName(name))
      return false;
    // The item exists before its value is read, so after a failed read or a skipped kind a new
    // name remains with kind vaNull.
    TkpStorageItem *item = Values(Utf8ToWide(name));
    const TValueType kind = reader.NextValue();
    bool read = true;
    switch (kind) {
    case TValueType::vaInt8:
    case TValueType::vaInt16:
    case TValueType::vaInt32:
      read = reader.ReadInteger(item->m_integer);
      break;
    case TValueType::vaExtended:
    case TValueType::vaSingle:
      read = reader.ReadSingle(item->m_float);
      break;
    case TValueType::vaString:
    case TValueType::vaLString: {
      std::string text;
      read = reader.ReadString(text);
      item->m_text = Utf8ToWide(text);
      break;
    }
    case TValueType::vaFalse:
    case TValueType::vaTrue: {
      bool value;
      // The value is read only to move past it; the kind already tells true from false and is
      // stored below.
      read = reader.ReadBoolean(value);
      break;
    }
    case TValueType::vaBinary: {
      std::span<const uint8_t> bytes;
      read = reader.ReadBinaryView(bytes);
      if (read) {
        // An existing stream is reused, so its old contents are cleared first, and the rewind lets
        // the next read start at the first byte.
        TMemoryStream *binary = item->AsStream();
        binary->Clear();
        binary->WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
        binary->SetPosition(0);
      }
      break;
    }
    case TValueType::vaWString:
      read = reader.ReadWideString(item->m_text);
      break;
    default: // a kind the store does not hold: passed over, the item stays as it was
      // Without the skip, the loop would take the value's bytes for the next property name.
      if (!reader.SkipValue())
        return false;
      continue;
    }
    if (!read)
      return false;
    // Set only after a successful read; a failed one leaves the earlier kind in place.
    item->m_kind = kind;
  }
  return reader.Ok();
}

bool TkpStorage::SaveToFile(const WideString &file_name) const {
  // Both conversions finish in memory before the file is touched, so a failure in either leaves an
  // existing file as it was.
  TMemoryStream binary;
  if (!SaveToStream(binary))
    return false;
  std::string text;
  if (!ObjectBinaryToText(binary.Bytes(), text))
    return false;
  return WriteFileAtomic(WideToUtf8(file_name),
                         std::span(reinterpret_cast<const uint8_t *>(text.data()), text.size()));
}

bool TkpStorage::LoadFromFile(const WideString &file_name) {
  TBytes text;
  TBytes binary;
  if (!ReadFileBytes(WideToUtf8(file_name), text) ||
      !ObjectTextToBinary(
          std::string_view(reinterpret_cast<const char *>(text.data()), text.size()), binary))
    return false;
  TBytesStream stream(binary);
  return LoadFromStream(stream);
}

TAMSEL_PUBLISH(TkpStorage, b) {}
