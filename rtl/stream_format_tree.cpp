/*
 * Converts between the binary stream and a tree of components, properties and values that owns its
 * data. Loading runs from LoadStreamTree through ReadStreamComponent to ReadProperties and
 * ReadStreamValue, which call each other for collections; saving walks the same shape in the same
 * order. The reader carries the position, open scopes and nesting limits, so these functions must
 * consume each list to its end and close it before going on.
 */
#include "rtl/stream_format_tree.h"

#include "rtl/text.h"

namespace {

// Entries are appended before they are filled, so a failure leaves a partial last one. The closing
// ReadListEnd serves both uses: it moves a component on to its children, or closes a collection
// item.
bool ReadProperties(TStreamFormatReader &reader, std::vector<TStreamProperty> &properties) {
  while (!reader.EndOfList()) {
    TStreamProperty &property = properties.emplace_back();
    if (!reader.ReadPropName(property.Name) || !ReadStreamValue(reader, property.Value))
      return false;
  }
  return reader.ReadListEnd();
}

void WriteProperties(TStreamFormatWriter &writer, const std::vector<TStreamProperty> &properties) {
  for (const TStreamProperty &property : properties) {
    writer.WritePropName(property.Name);
    WriteStreamValue(writer, property.Value);
  }
  // Written for an empty list too, since the reader finds the end only by this zero.
  writer.WriteListEnd();
}

} // namespace

// Copies what it keeps, because the raw views die with the reader's bytes. Elements are read
// straight into their place in the parent.
bool ReadStreamValue(TStreamFormatReader &reader, TStreamValue &value) {
  TRawValue raw;
  if (!reader.ReadRawValue(raw))
    return false;
  value = TStreamValue();
  value.Kind = raw.Kind;
  switch (raw.Kind) {
  case TValueType::vaList:
    while (!reader.EndOfList())
      if (!ReadStreamValue(reader, value.List.emplace_back()))
        return false;
    return reader.ReadListEnd();
  case TValueType::vaSet: {
    std::string_view member;
    while (!reader.EndOfList()) {
      if (!reader.ReadStrView(member))
        return false;
      value.Set.emplace_back(member);
    }
    return reader.ReadListEnd();
  }
  case TValueType::vaCollection:
    while (!reader.EndOfList()) {
      TStreamCollectionItem &item = value.Items.emplace_back();
      if (!reader.ReadCollectionItemBegin(item.Index) || !ReadProperties(reader, item.Properties))
        return false;
    }
    return reader.ReadListEnd();
  // Wide text is kept as units in Wide, and Bytes stays empty; WriteStreamValue has to pick the
  // same field.
  case TValueType::vaWString:
    value.Wide = DecodeUtf16LE(raw.Bytes);
    return true;
  default:
    // Only the field that belongs to the kind carries data; the others are copied as defaults,
    // which spares a case per kind.
    value.Integer = raw.Integer;
    value.Extended = raw.Extended;
    value.Single = raw.Single;
    value.Double = raw.Double;
    value.Bytes.assign(raw.Bytes);
    return true;
  }
}

// The component itself is filled as the header. The final ReadListEnd closes its child list and
// gives back one level of depth.
bool ReadStreamComponent(TStreamFormatReader &reader, TStreamComponent &component) {
  if (!reader.ReadComponentHeader(component) || !ReadProperties(reader, component.Properties))
    return false;
  while (!reader.EndOfList())
    if (!ReadStreamComponent(reader, component.Children.emplace_back()))
      return false;
  return reader.ReadListEnd();
}

// Builds into a local tree, so root is replaced only on success. Bytes after the root record are
// not examined.
bool LoadStreamTree(std::span<const uint8_t> bytes, TStreamComponent &root, TStreamError *error) {
  TStreamFormatReader reader(bytes);
  TStreamComponent tree;
  bool ok = false;
  try {
    ok = reader.ReadSignature() && ReadStreamComponent(reader, tree);
  } catch (...) { // allocation failure on a huge tree
    // Fail keeps an earlier error if there is one, so the first cause is what gets reported.
    reader.Fail("Out of memory");
  }
  if (!ok) {
    if (error)
      *error = reader.Error();
    return false;
  }
  root = std::move(tree);
  return true;
}

void WriteStreamValue(TStreamFormatWriter &writer, const TStreamValue &value) {
  TRawValue raw;
  raw.Kind = value.Kind;
  raw.Integer = value.Integer;
  raw.Extended = value.Extended;
  raw.Single = value.Single;
  raw.Double = value.Double;
  // A view of the value's own bytes, good for the duration of this call.
  raw.Bytes = value.Bytes;
  switch (value.Kind) {
  case TValueType::vaWString:
    writer.WriteWideString(value.Wide);
    return;
  case TValueType::vaList:
    writer.WriteRawValue(raw);
    for (const TStreamValue &element : value.List)
      WriteStreamValue(writer, element);
    writer.WriteListEnd();
    return;
  // Members that came from ReadStreamValue are never empty, since a zero length byte is what ends
  // a set.
  case TValueType::vaSet:
    writer.WriteRawValue(raw);
    for (const std::string &member : value.Set)
      writer.WriteStr(member);
    writer.WriteListEnd();
    return;
  case TValueType::vaCollection:
    writer.WriteRawValue(raw);
    for (const TStreamCollectionItem &item : value.Items) {
      writer.WriteCollectionItemBegin(item.Index);
      WriteProperties(writer, item.Properties);
    }
    writer.WriteListEnd();
    return;
  default:
    writer.WriteRawValue(raw);
    return;
  }
}

// Properties and children are each closed by a zero, so a component with neither still gets two.
void WriteStreamComponent(TStreamFormatWriter &writer, const TStreamComponent &component) {
  writer.WriteComponentHeader(component);
  WriteProperties(writer, component.Properties);
  for (const TStreamComponent &child : component.Children)
    WriteStreamComponent(writer, child);
  writer.WriteListEnd();
}

TBytes SaveStreamTree(const TStreamComponent &root) {
  TStreamFormatWriter writer;
  writer.WriteSignature();
  WriteStreamComponent(writer, root);
  return writer.TakeBytes();
}

// Returns the first match, or null. The pointer refers into the vector and becomes invalid when
// that reallocates.
const TStreamProperty *FindStreamProperty(const std::vector<TStreamProperty> &properties,
                                          std::string_view name) {
  for (const TStreamProperty &property : properties)
    if (SameText(property.Name, name))
      return &property;
  return nullptr;
}
