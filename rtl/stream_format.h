#pragma once
// The binary component stream: the signature "TPF0", then one component record (optional
// prefix byte, class name, object name, properties up to a 0 byte, child records up to a 0
// byte). Every value is one kind byte and its payload, little-endian.

#include <cstddef>
#include <cstdint>
#include <string>

enum class TValueType : uint8_t {
  vaNull = 0,        // no payload
  vaList = 1,        // values up to a 0 byte
  vaInt8 = 2,        // 1 byte, signed
  vaInt16 = 3,       // 2 bytes, signed
  vaInt32 = 4,       // 4 bytes, signed
  vaExtended = 5,    // 10-byte x87 extended float
  vaString = 6,      // 1-byte length, bytes
  vaIdent = 7,       // 1-byte length, bytes (enumeration value or method name)
  vaFalse = 8,       // no payload
  vaTrue = 9,        // no payload
  vaBinary = 10,     // 4-byte length, bytes
  vaSet = 11,        // short strings up to an empty one
  vaLString = 12,    // 4-byte length, bytes
  vaNil = 13,        // no payload
  vaCollection = 14, // items up to a 0 byte: [integer index] 1, properties, 0
  vaSingle = 15,     // 4-byte float
  vaCurrency = 16,   // 8-byte integer, value x 10000
  vaDate = 17,       // 8-byte double
  vaWString = 18,    // 4-byte count of UTF-16 units, the units
  vaInt64 = 19,      // 8 bytes, signed
  vaUTF8String = 20, // 4-byte length, UTF-8 bytes
};
constexpr uint8_t kLastValueType = 20;
// The kind other filers of this format write for their Unicode strings: the payload of vaWString
// (4-byte count of UTF-16 units, the units). Readers give it as vaWString, so it is written back
// as our own wide kind.
constexpr uint8_t kForeignWideStringKind = 21;

inline bool IsIntegerValue(TValueType kind) {
  return kind == TValueType::vaInt8 || kind == TValueType::vaInt16 || kind == TValueType::vaInt32 ||
         kind == TValueType::vaInt64;
}

// Filer flags in the low four bits of the prefix byte (0xF0 | flags).
using TFilerFlags = uint8_t;
constexpr TFilerFlags ffInherited = 1; // the component comes from an ancestor form
constexpr TFilerFlags ffChildPos = 2;  // a child position (integer value) follows the prefix
constexpr TFilerFlags ffInline = 4;    // an inline component (a frame)

constexpr char kComponentSignature[4] = {'T', 'P', 'F', '0'};

// Nesting limits, so that hostile input cannot exhaust the stack: components inside
// components, and lists/collections inside values.
constexpr int kMaxComponentDepth = 64;
constexpr int kMaxValueDepth = 64;

// What opens a component record.
struct TComponentHeader {
  TFilerFlags Flags = 0; // ffChildPos is set exactly when ChildPos is meaningful
  int32_t ChildPos = 0;
  std::string ClassName; // bytes of the short string as stored
  std::string Name;
};

// Where and why reading or converting failed. Offset counts bytes of the input; Line and
// Column (1-based) are set for text input only.
struct TStreamError {
  size_t Offset = 0;
  int Line = 0;
  int Column = 0;
  std::string Message;
};
