#pragma once
// A component stream as a plain tree of records, for tools and tests that look at a stream
// without the classes it names. Reading and writing a tree keeps every value's kind and
// payload, so a stream read into a tree and written again gives the same bytes (only a
// prefix byte without flags is dropped, and a child position is written in its smallest
// integer kind).

#include "rtl/extended_float.h"
#include "rtl/stream_format.h"
#include "rtl/stream_format_reader.h"
#include "rtl/stream_format_writer.h"
#include "rtl/wide_string.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct TStreamProperty;
struct TStreamCollectionItem;

struct TStreamValue {
  TValueType Kind = TValueType::vaNull;
  int64_t Integer = 0;                      // integer kinds; vaCurrency scaled by 10000
  TExtended80 Extended;                     // vaExtended
  float Single = 0;                         // vaSingle
  double Double = 0;                        // vaDate
  std::string Bytes;                        // vaString, vaLString, vaUTF8String, vaIdent, vaBinary
  WideString Wide;                          // vaWString
  std::vector<std::string> Set;             // vaSet member names
  std::vector<TStreamValue> List;           // vaList
  std::vector<TStreamCollectionItem> Items; // vaCollection
};

struct TStreamProperty {
  std::string Name;
  TStreamValue Value;
};

struct TStreamCollectionItem {
  std::optional<int32_t> Index;
  std::vector<TStreamProperty> Properties;
};

struct TStreamComponent : TComponentHeader {
  std::vector<TStreamProperty> Properties;
  std::vector<TStreamComponent> Children;
};

// One value, or one component record (with its children), at the reader's position.
bool ReadStreamValue(TStreamFormatReader &reader, TStreamValue &value);
bool ReadStreamComponent(TStreamFormatReader &reader, TStreamComponent &component);
// A whole stream: signature and root component. False (with Error filled when given) when
// the stream is malformed.
bool LoadStreamTree(std::span<const uint8_t> bytes, TStreamComponent &root,
                    TStreamError *error = nullptr);

void WriteStreamValue(TStreamFormatWriter &writer, const TStreamValue &value);
void WriteStreamComponent(TStreamFormatWriter &writer, const TStreamComponent &component);
// Signature and root component.
TBytes SaveStreamTree(const TStreamComponent &root);

// The property of that name (ignoring case), or nullptr.
const TStreamProperty *FindStreamProperty(const std::vector<TStreamProperty> &properties,
                                          std::string_view name);
